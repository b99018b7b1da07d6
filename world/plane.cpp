#include "world/plane.h"

#include <cmath>

#include "core/fields.h"
#include "core/stream.h"

namespace {

// |v| in 64 bits: the magnitude of 0x80000000 does not fit 32 signed bits.
uint32_t Magnitude(int32_t v) { return uint32_t(v < 0 ? -int64_t(v) : int64_t(v)); }

}  // namespace

int16_t O_Plane::Serialize(O_Stream* stream) {
    // Field errors are not reported; the chunk end repairs the position.
    TransferField(stream, &a, FIELD_LONG);
    TransferField(stream, &b, FIELD_LONG);
    TransferField(stream, &c, FIELD_LONG);
    TransferField(stream, &d, FIELD_LONG);
    return 0;
}

void O_Plane::Init(Fixed pa, Fixed pb, Fixed pc, Fixed pd) {
    a = pa;
    b = pb;
    c = pc;
    d = pd;
}

void O_Plane::Rescale(Fixed factor) {
    // Keep f·d within 32 bits: drop low bits of all four coefficients, which
    // leaves the plane itself unchanged.
    int32_t k = SignificantBits(Magnitude(d)) + SignificantBits(Magnitude(factor)) - 47;
    if (k > 0) {
        a >>= k;
        b >>= k;
        c >>= k;
        d >>= k;
    }
    d = FixedMul(d, factor);
}

Vec3 O_Plane::Opposite() const { return Vec3{FixedNegate(a), FixedNegate(b), FixedNegate(c)}; }

void O_Slice::Init(Fixed pa, Fixed pb, Fixed pc, Fixed pd) {
    viewAngles = Vec3{0, 0, 0};
    O_Plane::Init(pa, pb, pc, pd);
}

void O_Slice::SetPlane(Fixed pa, Fixed pb, Fixed pc, Fixed pd) { O_Plane::Init(pa, pb, pc, pd); }

void O_Slice::SetLine(const Vec2& start, const Vec2& end) {
    lineStart = start;
    lineEnd = end;
}

void O_Slice::Line(Vec2* start, Vec2* end) const {
    *start = lineStart;
    *end = lineEnd;
}

void O_Slice::Reverse() {
    Vec2 t = lineStart;
    lineStart = lineEnd;
    lineEnd = t;
    a = FixedNegate(a);
    b = FixedNegate(b);
    c = FixedNegate(c);
    d = FixedNegate(d);
}

void O_Slice::Rescale(Fixed factor) {
    lineStart.x = FixedMul(lineStart.x, factor);
    lineStart.y = FixedMul(lineStart.y, factor);
    lineEnd.x = FixedMul(lineEnd.x, factor);
    lineEnd.y = FixedMul(lineEnd.y, factor);
    O_Plane::Rescale(factor);
}

int16_t O_Slice::SerializeLine(O_Stream* stream) {
    // The first field is written as zeros and ignored when read; the plane
    // itself travels in "SLIC".
    Fixed unused[3] = {0, 0, 0};
    TransferField(stream, unused, FIELD_POSITION);
    TransferField(stream, &viewAngles, FIELD_ROTATION);
    TransferField(stream, &lineStart, FIELD_POINT2);
    TransferField(stream, &lineEnd, FIELD_POINT2);
    return 0;
}

int16_t O_Unit::Serialize(O_Stream* stream) {
    double value = scale;
    int16_t result = stream->TransferValue(&value, VALUE_DOUBLE);
    if (stream->GetMode() == STREAM_READ) {
        // Every ratio of units divides by a scale: only a finite, positive one
        // is taken from a file.
        scale = (result == 0 && std::isfinite(value) && value > 0.0) ? value : 1.0;
    }
    return 0;
}
