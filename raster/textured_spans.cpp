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

// Four pixels' coordinates side by side, in one register of the base
// instruction set. The lanes wrap as the scalar adds do.
constexpr int32_t LANES = 4;
using Lanes = uint32_t __attribute__((vector_size(16)));
using LanePairs = uint64_t __attribute__((vector_size(16)));

// Pow2Index on every lane.
template <bool Mirror>
inline Lanes Pow2Lanes(Lanes c, uint32_t mask) {
    Lanes t = c >> 16;
    if constexpr (Mirror) {
        const Lanes half = (Lanes)((t & (mask + 1)) != 0);  // all ones where the half runs back
        t ^= half & mask;
    }
    return t & mask;
}

// One fetched texel stored, or left out where transparent.
template <bool Transparent, class Writer>
inline void PutTexel(const Writer& writer, uint8_t* d, const uint8_t* texels, uint32_t offset) {
    const uint8_t t = texels[offset];
    if (!(Transparent && t == 0)) writer.Put(d, t);
}

// Power-of-two textures with evenly pitched rows: the texel offsets of
// pixels are worked out four at a time and taken out two at a time, and
// only the fetches and stores go pixel by pixel. Leaves the sampler after
// the last whole block and answers the pixels done.
template <int Mode, class Writer>
int32_t DirectBlocks(const TextureSpanRecord* r, const Writer& writer, Sampler<Mode>& s, uint8_t* d) {
    constexpr bool transparent = Mode & SPAN_TRANSPARENT;
    constexpr int32_t BLOCK = 2 * LANES;
    constexpr int32_t bytes = Writer::bytes;
    const int32_t count = r->count;
    const uint32_t uMask = uint32_t(s.uMask), vMask = uint32_t(s.vMask);
    const uint32_t pitch = uint32_t(r->rowPitch);
    // Masks of 16 bits would see the coordinate's sign in the mirror's half bit.
    if (count < BLOCK || pitch == 0 || uMask >= pitch || vMask >= uint32_t(s.h) || uMask > 0x7FFF || vMask > 0x7FFF)
        return 0;
    const int rowShift = __builtin_ctz(pitch);
    const uint8_t* __restrict texels = s.rows[0];
    Lanes u, v;
    for (int32_t k = 0; k < LANES; ++k) {
        u[k] = s.u + uint32_t(k) * s.du;
        v[k] = s.v + uint32_t(k) * s.dv;
    }
    const uint32_t laneU = uint32_t(LANES) * s.du, laneV = uint32_t(LANES) * s.dv;
    int32_t i = 0;
    for (; i + BLOCK <= count; i += BLOCK, d += BLOCK * bytes) {
        for (int32_t half = 0; half < BLOCK; half += LANES) {
            const Lanes at = Pow2Lanes<Sampler<Mode>::mirrorU>(u, uMask) |
                             (Pow2Lanes<Sampler<Mode>::mirrorV>(v, vMask) << rowShift);
            const LanePairs pairs = (LanePairs)at;
            const uint64_t low = pairs[0], high = pairs[1];
            uint8_t* q = d + half * bytes;
            PutTexel<transparent>(writer, q, texels, uint32_t(low));
            PutTexel<transparent>(writer, q + bytes, texels, uint32_t(low >> 32));
            PutTexel<transparent>(writer, q + 2 * bytes, texels, uint32_t(high));
            PutTexel<transparent>(writer, q + 3 * bytes, texels, uint32_t(high >> 32));
            u += laneU;
            v += laneV;
        }
    }
    s.u = u[0];
    s.v = v[0];
    return i;
}

// 8, 16, 24 and 32 bits: sample, store, then step.
template <PixelFormat F, int Mode>
void DirectSpan(const TextureSpanRecord* r) {
    constexpr bool transparent = Mode & SPAN_TRANSPARENT;
    using Writer = DirectWriter<F>;
    const Writer writer(r);
    Sampler<Mode> s(r);
    const int32_t count = r->count;
    uint8_t* __restrict d = r->destination;
    int32_t i = 0;
    if constexpr (Sampler<Mode>::pow2) {
        i = DirectBlocks(r, writer, s, d);
        d += i * Writer::bytes;
    }
#pragma GCC unroll 4
    for (; i < count; ++i, d += Writer::bytes, s.Step()) {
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

int32_t EvenRowPitch(uint8_t* const* rows, int32_t height) {
    if (!rows || height < 1) return 0;
    // A single row lies at any pitch: the largest leaves every column to it.
    if (height == 1) return 0x40000000;
    const intptr_t pitch = rows[1] - rows[0];
    if (pitch <= 0 || pitch > 0x40000000 || (pitch & (pitch - 1)) != 0) return 0;
    for (int32_t y = 1; y < height; ++y)
        if (rows[y] != rows[0] + intptr_t(y) * pitch) return 0;
    return int32_t(pitch);
}

int32_t TexelIndex(uint32_t* c, int32_t n, bool mirror, bool pow2) {
    if (pow2) return int32_t(mirror ? Pow2Index<true>(*c, n - 1) : Pow2Index<false>(*c, n - 1));
    return int32_t(mirror ? AnySizeIndex<true>(*c, n) : AnySizeIndex<false>(*c, n));
}

Fixed SpanCoordinateAfter(Fixed c, Fixed d, int32_t k, int32_t n, bool mirror, bool pow2, bool stepFirst) {
    if (pow2) return Fixed(uint32_t(c) + uint32_t(k) * uint32_t(d));
    uint32_t x = uint32_t(c);
    for (int32_t i = 0; i < k; ++i) {
        if (stepFirst) x += uint32_t(d);
        TexelIndex(&x, n, mirror, false);
        if (!stepFirst) x += uint32_t(d);
    }
    return Fixed(x);
}
