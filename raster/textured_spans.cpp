#include "raster/textured_spans.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

int16_t SpanFirstPixel = 0;
int16_t SpanPixelType = 0;

namespace {

// Integer part of a 16.16 coordinate: its high 16 bits, signed.
inline int32_t IntegerPart(uint32_t c) { return int16_t(c >> 16); }

// Any size: a coordinate outside one period is brought back into it (the
// fraction kept), so following pixels start from the adjusted value. One
// modulo gives what repeated adds or subtracts of the period would. Indices
// are unsigned so that they address without a sign extension.
template <bool Mirror>
inline uint32_t AnySizeIndex(uint32_t& c, int32_t n) {
    int32_t period = Mirror ? 2 * n : n;
    int32_t t = IntegerPart(c);
    if (uint32_t(t) >= uint32_t(period)) {
        t %= period;
        if (t < 0) t += period;
        c = (c & 0xFFFFu) | (uint32_t(t) << 16);
    }
    if constexpr (Mirror) return uint32_t(t < n ? t : 2 * n - 1 - t);
    return uint32_t(t);
}

// Power of two: the coordinate is left alone and masked. A mask of 16 bits
// keeps the same bits of the coordinate's integer part signed or not.
template <bool Mirror>
inline uint32_t Pow2Index(uint32_t c, int32_t mask) {
    if constexpr (!Mirror) return (c >> 16) & uint32_t(uint16_t(mask));
    // Within a period of 2n the second half runs back: 2n - 1 - s is s with
    // its low bits inverted, so the half's bit picks the inversion.
    const uint32_t t = uint32_t(IntegerPart(c)), m = uint32_t(mask);
    return (t ^ ((t & (m + 1)) ? m : 0u)) & m;
}

template <bool Mirror, bool Pow2>
inline uint32_t AxisIndex(uint32_t& c, int32_t n, int32_t mask) {
    if constexpr (Pow2) return Pow2Index<Mirror>(c, mask);
    return AnySizeIndex<Mirror>(c, n);
}

// The record's fields live in locals for the whole span: the spans store
// through byte pointers, which may alias anything, so a field read inside the
// loop would be fetched again after every pixel.
template <int Mode>
struct Sampler {
    static constexpr bool mirrorV = Mode & SPAN_MIRROR_V;
    static constexpr bool mirrorU = Mode & SPAN_MIRROR_U;
    static constexpr bool pow2 = Mode & SPAN_POW2;
    uint32_t u, v;
    const uint32_t du, dv;
    const int32_t w, h, uMask, vMask;
    const uint8_t* const* __restrict rows;

    explicit Sampler(const TextureSpanRecord* r)
        : u(uint32_t(r->u)), v(uint32_t(r->v)), du(uint32_t(r->du)), dv(uint32_t(r->dv)),
          w(r->width), h(r->height), uMask(r->uMask), vMask(r->vMask), rows(r->textureRows) {}
    uint8_t Texel() {
        uint32_t x = AxisIndex<mirrorU, pow2>(u, w, uMask);
        uint32_t y = AxisIndex<mirrorV, pow2>(v, h, vMask);
        return rows[y][x];
    }
    void Step() {
        u += du;  // wrapping adds
        v += dv;
    }
};

// One pixel store of the 8, 16, 24 and 32-bit formats, with its tables held
// for the span.
template <PixelFormat F>
struct DirectWriter {
    static constexpr int bytes = F == PixelFormat::Bits8 ? 1 : F == PixelFormat::Bits16 ? 2
                                 : F == PixelFormat::Bits24 ? 3 : 4;
    using Entry = std::conditional_t<bytes == 1, uint8_t, std::conditional_t<bytes == 2, uint16_t, uint32_t>>;
    const Entry* __restrict tableA;
    const Entry* __restrict tableB;

    explicit DirectWriter(const TextureSpanRecord* r)
        : tableA(static_cast<const Entry*>(r->tableA)), tableB(static_cast<const Entry*>(r->tableB)) {}
    void Put(uint8_t* d, uint8_t t) const {
        if constexpr (bytes == 1) {
            // The dither cell's column follows the address, not the pixel count.
            *d = ((reinterpret_cast<uintptr_t>(d) & 1) ? tableB : tableA)[t];
        } else {
            Entry e = tableA[t];
            std::memcpy(d, &e, bytes);  // 24 bits: the low three bytes, lowest first
        }
    }
};

// 8, 16, 24 and 32 bits: sample, store, then step.
template <PixelFormat F, int Mode>
void DirectSpan(const TextureSpanRecord* r) {
    constexpr bool transparent = Mode & SPAN_TRANSPARENT;
    using Writer = DirectWriter<F>;
    const Writer writer(r);
    Sampler<Mode> s(r);
    const int32_t count = r->count;
    uint8_t* __restrict d = r->destination;
#pragma GCC unroll 4
    for (int32_t i = 0; i < count; ++i, d += Writer::bytes, s.Step()) {
        uint8_t t = s.Texel();
        if (transparent && t == 0) continue;
        writer.Put(d, t);
    }
}

// Packed 4 bits: step, sample, and assemble each byte before storing it.
template <int Mode>
void Packed4Span(const TextureSpanRecord* r) {
    constexpr bool transparent = Mode & SPAN_TRANSPARENT;
    Sampler<Mode> s(r);
    const auto* tableA = static_cast<const uint8_t*>(r->tableA);
    const auto* tableB = static_cast<const uint8_t*>(r->tableB);
    uint8_t* d = r->destination;
    int32_t left = r->count;
    int pos = SpanFirstPixel & 1;
    while (left > 0) {
        bool partial = pos != 0 || left < 2;
        uint8_t byte = (partial || transparent) ? *d : 0;
        for (; pos < 2 && left > 0; ++pos, --left) {
            s.Step();
            uint8_t t = s.Texel();
            if (transparent && t == 0) continue;
            uint8_t mask = pos ? 0x0F : 0xF0;
            uint8_t e = (pos ? tableB : tableA)[t];
            byte = uint8_t((byte & ~mask) | (e & mask));
        }
        *d++ = byte;
        pos = 0;
    }
}

// Planar: eight pixels per byte position, four plane bytes per position,
// kept in one word laid out like the table entries (plane 0 in bits 24 to 31).
template <int Mode>
void Planar4Span(const TextureSpanRecord* r) {
    constexpr bool transparent = Mode & SPAN_TRANSPARENT;
    Sampler<Mode> s(r);
    const auto* table = static_cast<const uint32_t*>(r->tableA);
    const int32_t step = r->planeStep;
    uint8_t* d = r->planarDestination;
    int32_t left = r->count;
    int pos = SpanFirstPixel & 7;
    while (left > 0) {
        bool partial = pos != 0 || left < 8;
        uint32_t planes = 0;
        if (partial || transparent)
            for (int k = 0; k < 4; ++k) planes |= uint32_t(d[k * step]) << (24 - 8 * k);
        for (; pos < 8 && left > 0; ++pos, --left) {
            s.Step();
            uint8_t t = s.Texel();
            if (transparent && t == 0) continue;
            uint32_t bit = 0x80808080u >> pos;
            planes = (planes & ~bit) | (table[t] & bit);
        }
        for (int k = 0; k < 4; ++k) d[k * step] = uint8_t(planes >> (24 - 8 * k));
        ++d;
        pos = 0;
    }
}

template <int Mode>
constexpr std::array<TextureSpanFn, 6> Row() {
    return {&TextureSpan<PixelFormat::Packed4, Mode>, &TextureSpan<PixelFormat::Bits8, Mode>,
            &TextureSpan<PixelFormat::Bits16, Mode>,  &TextureSpan<PixelFormat::Bits24, Mode>,
            &TextureSpan<PixelFormat::Bits32, Mode>,  &TextureSpan<PixelFormat::Planar4, Mode>};
}

}  // namespace

template <PixelFormat F, int Mode>
void TextureSpan(const TextureSpanRecord* r) {
    if constexpr (F == PixelFormat::Packed4) Packed4Span<Mode>(r);
    else if constexpr (F == PixelFormat::Planar4) Planar4Span<Mode>(r);
    else DirectSpan<F, Mode>(r);
}

#define ZS_SPAN_INSTANCES(F)                                                                        \
    template void TextureSpan<F, 0>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 1>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 2>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 3>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 4>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 5>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 6>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 7>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 8>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 9>(const TextureSpanRecord*);                                      \
    template void TextureSpan<F, 10>(const TextureSpanRecord*);                                     \
    template void TextureSpan<F, 11>(const TextureSpanRecord*);                                     \
    template void TextureSpan<F, 12>(const TextureSpanRecord*);                                     \
    template void TextureSpan<F, 13>(const TextureSpanRecord*);                                     \
    template void TextureSpan<F, 14>(const TextureSpanRecord*);                                     \
    template void TextureSpan<F, 15>(const TextureSpanRecord*);
ZS_SPAN_INSTANCES(PixelFormat::Packed4)
ZS_SPAN_INSTANCES(PixelFormat::Planar4)
ZS_SPAN_INSTANCES(PixelFormat::Bits8)
ZS_SPAN_INSTANCES(PixelFormat::Bits16)
ZS_SPAN_INSTANCES(PixelFormat::Bits24)
ZS_SPAN_INSTANCES(PixelFormat::Bits32)
#undef ZS_SPAN_INSTANCES

namespace {

template <std::size_t... M>
constexpr std::array<std::array<TextureSpanFn, 6>, 16> MakeTable(std::index_sequence<M...>) {
    return {Row<int(M)>()...};
}
}  // namespace

const std::array<std::array<TextureSpanFn, 6>, 16> TextureSpanTable =
    MakeTable(std::make_index_sequence<16>{});

int32_t TexelIndex(uint32_t* c, int32_t n, bool mirror, bool pow2) {
    if (pow2) return int32_t(mirror ? Pow2Index<true>(*c, n - 1) : Pow2Index<false>(*c, n - 1));
    return int32_t(mirror ? AnySizeIndex<true>(*c, n) : AnySizeIndex<false>(*c, n));
}
