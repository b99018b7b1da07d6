#include "world/light.h"

#include "core/fields.h"
#include "core/stream.h"

namespace {

// A saved 16.16 value back to 8.8, halves rounding up. Computed in 64 bits and
// saturated, because a file can hold any 32-bit value.
int16_t FixedTo88(int32_t v) {
    int64_t r = (int64_t(v) + 128) >> 8;
    if (r > INT16_MAX) return INT16_MAX;
    if (r < INT16_MIN) return INT16_MIN;
    return int16_t(r);
}

int32_t From88(int16_t v) { return int32_t(uint32_t(int32_t(v)) << 8); }

// A word count, then every light of list each written by write.
int16_t WriteCountedLights(const O_LightList* list, O_Stream* stream,
                           int16_t (O_Light::*write)(O_Stream*)) {
    int16_t n = int16_t(list->Count());
    int16_t result = stream->TransferValue(&n, VALUE_WORD);
    for (int32_t i = 0; result == 0 && i < list->Count(); ++i)
        result = (list->Get(i)->*write)(stream);
    return result;
}

// A word count, then that many lights each read by read, appended to list.
// The count comes from the file: each light must actually be read, so a
// large count ends at the chunk's end, never in a large allocation.
int16_t ReadCountedLights(O_LightList* list, O_Stream* stream,
                          int16_t (O_Light::*read)(O_Stream*)) {
    uint16_t n = 0;
    int16_t result = stream->TransferValue(&n, VALUE_WORD);
    for (uint32_t i = 0; result == 0 && i < n; ++i) {
        O_Light* light = new O_Light;
        if (!light) return STREAM_NO_MEMORY;
        light->Init();
        result = (light->*read)(stream);
        if (result == 0 && list->Append(light) < 0) result = STREAM_NO_MEMORY;
        if (result != 0) light->Delete();
    }
    return result;
}

}  // namespace

void O_Light::Init() {
    dx = 0;
    dy = 0;
    dz = 256;
    red = green = blue = 0x8000;
    brightness = 256;
    on = 1;
}

O_Light* O_Light::Clone() const {
    O_Light* light = new O_Light;
    if (!light) return nullptr;
    light->dx = dx;
    light->dy = dy;
    light->dz = dz;
    light->red = red;
    light->green = green;
    light->blue = blue;
    light->brightness = brightness;
    light->on = on;
    return light;
}

void O_Light::SetDirection(int16_t x, int16_t y, int16_t z) {
    dx = x;
    dy = y;
    dz = z;
}

void O_Light::SetColor(uint16_t r, uint16_t g, uint16_t b) {
    red = r;
    green = g;
    blue = b;
}

int16_t O_Light::Serialize(O_Stream* stream) {
    bool writing = stream->GetMode() != STREAM_READ;
    int16_t kind = IsAmbient() ? LIGHT_KIND_AMBIENT : LIGHT_KIND_DIRECTIONAL;
    int16_t result = stream->TransferValue(&kind, VALUE_WORD);
    if (result != 0) return result;

    int32_t direction[3] = {From88(dx), From88(dy), From88(dz)};
    uint16_t colour[3] = {red, green, blue};
    int32_t bright = From88(brightness);
    // The field results after the kind word are not reported.
    TransferField(stream, direction, FIELD_POSITION);
    TransferField(stream, colour, FIELD_COLOR);
    TransferField(stream, &bright, FIELD_LONG);
    if (!writing) {
        dx = FixedTo88(direction[0]);
        dy = FixedTo88(direction[1]);
        dz = FixedTo88(direction[2]);
        red = colour[0];
        green = colour[1];
        blue = colour[2];
        brightness = FixedTo88(bright);
    }
    return result;
}

int16_t O_Light::SerializeOnFlag(O_Stream* stream) {
    uint16_t word = on ? 1 : 0;
    int16_t result = stream->TransferValue(&word, VALUE_WORD);
    if (result == 0 && stream->GetMode() == STREAM_READ) on = int16_t(word & 1);
    return result;
}

int16_t O_Light::ReadPlain(O_Stream* stream) {
    int16_t direction[3] = {dx, dy, dz};
    uint16_t colour[3] = {red, green, blue};
    int16_t result = TransferField(stream, direction, FIELD_SHORT3);
    if (result == 0) result = TransferField(stream, colour, FIELD_COLOR);
    if (result == 0) result = stream->TransferValue(&brightness, VALUE_WORD);
    if (result == 0) result = stream->TransferValue(&on, VALUE_WORD);
    dx = direction[0];
    dy = direction[1];
    dz = direction[2];
    red = colour[0];
    green = colour[1];
    blue = colour[2];
    return result;
}

int16_t O_LightList::Init() { return O_Array::Init(0, sizeof(O_Light*), 4); }

void O_LightList::Delete() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        O_Light* light = Get(i);
        O_Array::Delete(i);
        if (light) light->Delete();
    }
    Destroy();
}

void O_LightList::CopyTo(O_LightList* other) const {
    for (int32_t i = 0; i < Count(); ++i) {
        O_Light* copy = Get(i)->Clone();
        if (!copy) return;
        if (other->Append(copy) < 0) {
            copy->Delete();
            return;
        }
    }
}

int16_t O_LightList::Remove(O_Light* light) {
    int32_t index = Find(&light);
    if (index < 0) return int16_t(index);
    return O_Array::Delete(index);
}

O_Light* O_LightList::Get(int32_t index) const {
    O_Light** slot = At<O_Light*>(index);
    return slot ? *slot : nullptr;
}

int16_t O_LightList::Serialize(O_Stream* stream) {
    if (stream->GetMode() != STREAM_READ)
        return WriteCountedLights(this, stream, &O_Light::Serialize);
    return ReadCountedLights(this, stream, &O_Light::Serialize);
}

int16_t O_LightList::SerializeOnFlags(O_Stream* stream) {
    if (stream->GetMode() != STREAM_READ)
        return WriteCountedLights(this, stream, &O_Light::SerializeOnFlag);
    uint16_t n = 0;
    int16_t result = stream->TransferValue(&n, VALUE_WORD);
    // Words beyond the list's lights are left unread; the chunk end skips them.
    for (int32_t i = 0; result == 0 && i < int32_t(n) && i < Count(); ++i)
        result = Get(i)->SerializeOnFlag(stream);
    return result;
}

int16_t O_LightList::ReadPlain(O_Stream* stream) {
    return ReadCountedLights(this, stream, &O_Light::ReadPlain);
}

namespace {

// The Lambert sum per channel, in 64 bits: directions read from a file need
// not have length 256, and their products would overflow 32 bits.
struct LitSums {
    uint64_t r = 0, g = 0, b = 0;
};

LitSums SumLights(const O_LightList* lights, Colour c, int16_t nx, int16_t ny, int16_t nz) {
    LitSums s;
    if (!lights) return s;
    for (int32_t i = 0; i < lights->Count(); ++i) {
        const O_Light* l = lights->Get(i);
        if (!l || !l->on) continue;
        int64_t d = int64_t(l->dx) * nx + int64_t(l->dy) * ny + int64_t(l->dz) * nz;
        if (l->IsAmbient()) d = 0x10000;
        if (d < 0) d = 0;
        uint64_t ud = uint64_t(d);
        s.r += ((uint64_t(c.red) * l->red) >> 16) * ud >> 16;
        s.g += ((uint64_t(c.green) * l->green) >> 16) * ud >> 16;
        s.b += ((uint64_t(c.blue) * l->blue) >> 16) * ud >> 16;
    }
    return s;
}

uint16_t Saturate(uint64_t v) { return v >= 0x10000 ? 0xFFFF : uint16_t(v); }

}  // namespace

Colour ShadeFace(const O_LightList* lights, Colour colour, int16_t nx, int16_t ny, int16_t nz) {
    LitSums s = SumLights(lights, colour, nx, ny, nz);
    return Colour{Saturate(s.r), Saturate(s.g), Saturate(s.b)};
}

int16_t ShadeIndex(const O_LightList* lights, int16_t levels, int16_t nx, int16_t ny, int16_t nz) {
    int32_t top = levels - 1;
    if (top <= 0) return 0;
    Colour lit = ShadeFace(lights, Colour{0xFFFF, 0xFFFF, 0xFFFF}, nx, ny, nz);
    // The luminance in thousandths, exactly: floating point would make the
    // row of two saturating lights depend on the target's long double (a
    // plain double gives 65534.999... and so row 1 instead of row 0).
    uint64_t y1000 = 299u * uint64_t(lit.red) + 587u * uint64_t(lit.green) + 114u * uint64_t(lit.blue);
    return int16_t(top - int32_t(uint64_t(top) * y1000 / (65535u * 1000u)));
}
