#include "core/ruler_units.h"

#include <cstdio>
#include <cstring>

#include "platform/pool.h"

namespace {

// Index -4 to 4: p, n, micro, m, none, k, M, G, T.
const char* const SI_PREFIXES[9] = {"p", "n", "\xB5", "m", "", "k", "M", "G", "T"};

const char* PrefixFor(int32_t index) {
    // The index can run past the table with extreme exponents or scales.
    if (index < -4) index = -4;
    if (index > 4) index = 4;
    return SI_PREFIXES[index + 4];
}

std::string SuffixFor(const RulerUnit& unit, int16_t type) {
    static const char* const SUFFIXES[12] = {"\"", "'",  "yd",   "mi", "", "p",
                                             "cm", "m",  "\x8F", "pc", "\xB0", ""};
    if (type >= 0 && type < 12) return SUFFIXES[type];
    if (type == RULER_NAMED) return std::string(unit.name, strnlen(unit.name, 7));
    return "";
}

// A non-negative amount: whole units and a 16-bit fraction. 64 bits, because
// value - offset and the scale products do not fit 32.
struct Amount {
    uint64_t whole;
    uint32_t fraction;

    void Times(uint64_t n) {
        uint64_t f = uint64_t(fraction) * n;
        whole = whole * n + (f >> 16);
        fraction = uint32_t(f & 0xFFFF);
    }
};

// Next decimal digit of a 16-bit fraction, consuming it.
char NextDigit(uint32_t& fraction) {
    fraction *= 10;
    char digit = char('0' + (fraction >> 16));
    fraction &= 0xFFFF;
    return digit;
}

// intDigits "." decimals (exactly four, truncated); a last decimal 9 rounds
// the text up in that place, which repairs truncation artefacts such as
// 1.9999; then trailing zeros and the point go.
std::string FourDecimals(std::string intDigits, std::string decimals) {
    std::string text = intDigits + "." + decimals;
    if (text.back() == '9') {
        int i = int(text.size()) - 1;
        for (; i >= 0; --i) {
            if (text[i] == '.') continue;
            if (text[i] != '9') {
                ++text[i];
                break;
            }
            text[i] = '0';
        }
        if (i < 0) text.insert(text.begin(), '1');
    }
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string FractionDecimals(uint32_t fraction, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += NextDigit(fraction);
    return digits;
}

std::string DecimalForm(const RulerUnit& unit, Amount a) {
    int16_t type = unit.type;
    bool prefixed = type >= RULER_METRES && type <= RULER_NAMED;
    bool flag = unit.grouping != 0;
    int32_t p = prefixed ? unit.exponent : 0;

    if (type == RULER_CENTIMETRES && flag && (a.whole == 0 || a.whole >= 100)) {
        a.Times(10);  // millimetres, shown as metres with a prefix
        type = RULER_METRES;
        prefixed = true;
        p = -1;
    }
    if (prefixed && flag) {
        while (a.whole == 0 && a.fraction != 0) {
            a.Times(1000);
            --p;
        }
    }

    std::string digits = std::to_string(a.whole);
    size_t shifted = flag ? 3 * ((digits.size() - 1) / 3) : 0;
    p += int32_t(shifted / 3);
    std::string intDigits = digits.substr(0, digits.size() - shifted);
    std::string decimals = digits.substr(digits.size() - shifted);
    if (decimals.size() > 3)
        decimals.resize(4);
    else
        decimals += FractionDecimals(a.fraction, 4 - int(decimals.size()));

    std::string text = FourDecimals(intDigits, decimals);
    if (flag && text[0] == '0') return text;  // zero: no prefix, no suffix
    if (p != 0) text += PrefixFor(p);
    return text + SuffixFor(unit, type);
}

// Feet and inches (types 0 to 3) or type-5 units and type-4 units, each
// larger unit as a whole number with its suffix, the last with its fraction.
std::string CompoundForm(const RulerUnit& unit, Amount a) {
    int16_t type = unit.type;
    bool haveSaved = false;
    uint64_t saved = 0;
    if (type == RULER_INCHES && a.whole >= 12) {
        saved = a.whole % 12;
        a.whole /= 12;
        haveSaved = true;
        type = RULER_FEET;
    } else if (type == 4 && a.whole >= 6) {
        saved = a.whole % 6;
        a.whole /= 6;
        haveSaved = true;
        type = 5;
    }

    std::string out;
    bool pending = false;  // a space goes before the next number
    for (;;) {
        if (type == RULER_INCHES || type == 4) break;
        if (a.whole != 0) {
            if (pending) out += ' ';
            out += std::to_string(a.whole) + SuffixFor(unit, type);
            pending = true;
        }
        uint64_t factor = type == 3 ? 5280 : type == 2 ? 36 : type == 1 ? 12 : 6;
        int16_t next = type == 3 ? RULER_FEET : type == 5 ? 4 : RULER_INCHES;
        if ((type == RULER_FEET || type == 5) && haveSaved) {
            a.whole = saved;
        } else {
            a.whole = 0;
            a.Times(factor);
        }
        if (type == RULER_FEET || type == 5) pending = false;
        type = next;
    }

    // The last unit.
    bool thirtySeconds = type == RULER_INCHES && a.fraction != 0 && (a.fraction & 0x7FF) == 0;
    bool wrote = false;
    if (thirtySeconds) {
        if (a.whole != 0) {
            if (pending) out += ' ';
            out += std::to_string(a.whole);
        }
        if (pending || a.whole != 0) out += ' ';
        int numerator = int(a.fraction >> 11), denominator = 32;
        while (numerator % 2 == 0) {
            numerator /= 2;
            denominator /= 2;
        }
        char buffer[16];
        snprintf(buffer, sizeof buffer, "%d/%d", numerator, denominator);
        out += buffer;
        wrote = true;
    } else if (a.whole != 0 || a.fraction != 0) {
        if (pending) out += ' ';
        out += FourDecimals(std::to_string(a.whole), FractionDecimals(a.fraction, 4));
        wrote = true;
    }
    if (wrote) out += SuffixFor(unit, type);
    return out.empty() ? "0" : out;
}

}  // namespace

void RulerUnit::SetDefaults() {
    type = RULER_METRES;
    grouping = 1;
    exponent = 0;
    scale = FIXED_ONE;
    offset = 0;
    memset(name, 0, sizeof name);
}

void RulerUnit::Free() { PoolFree(this); }

void RulerUnit::CopyFrom(const RulerUnit& other) {
    type = other.type;
    grouping = other.grouping;
    exponent = other.exponent;
    scale = other.scale;
    offset = other.offset;
    memcpy(name, other.name, sizeof name);
}

void RulerUnit::SetName(const char* text) {
    memset(name, 0, sizeof name);
    if (text) memcpy(name, text, strnlen(text, sizeof name - 1));
}

void RulerUnit::GetName(char* buffer, int32_t size) const {
    if (!buffer || size <= 0) return;
    size_t n = strnlen(name, sizeof name - 1);
    if (n > size_t(size) - 1) n = size_t(size) - 1;
    memset(buffer, 0, size_t(size));
    memcpy(buffer, name, n);
}

std::string RulerUnit::Format(Fixed value) const {
    int64_t v = int64_t(value) - int64_t(offset);
    bool negative = v < 0;
    uint64_t magnitude = uint64_t(negative ? -v : v);
    int64_t s = scale;
    if (s < 0) {
        s = -s;
        negative = !negative;
    }
    magnitude = (magnitude * uint64_t(s)) >> 16;  // below 2^63: exact
    Amount a{magnitude >> 16, uint32_t(magnitude & 0xFFFF)};

    std::string text = negative ? "-" : " ";
    bool compound = grouping != 0 && type >= RULER_INCHES && type <= 5;
    return text + (compound ? CompoundForm(*this, a) : DecimalForm(*this, a));
}
