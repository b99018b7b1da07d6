// The light model: light sources, lists of them that objects own and their
// descendants inherit, and the Lambert sum that turns a surface colour and a
// normal into a lit colour and a shade-table row.
//
// Directions and normals are 8.8 fixed point (256 = 1.0). A light list is the
// body of the "LGHT" chunk; the on/off flags of its lights travel separately
// in "ELGT".
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object.h"
#include "core/types.h"

class O_Stream;

// Kind word of an "LGHT" element; ignored when read.
constexpr int16_t LIGHT_KIND_AMBIENT = 1;
constexpr int16_t LIGHT_KIND_DIRECTIONAL = 2;

class O_Light : public O_Object {
public:
    // One "LGHT" element in the stream's direction; the result of the kind
    // word's transfer.
    virtual int16_t Serialize(O_Stream* stream);
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }

    // Direction (0, 0, 256), colour 0x8000 on every channel, brightness 256, on.
    void Init();
    // A new light with the same settings, or null when memory ran out.
    O_Light* Clone() const;
    void Delete() { Destroy(); }

    void SetDirection(int16_t x, int16_t y, int16_t z);
    void ClearDirection() { SetDirection(0, 0, 0); }
    void SetColor(uint16_t red, uint16_t green, uint16_t blue);
    void SetGray(uint16_t value) { SetColor(value, value, value); }
    void SetBrightness(int16_t value) { brightness = value; }
    void SetOn(int16_t flag) { on = flag; }
    int16_t IsAmbient() const { return dx == 0 && dy == 0 && dz == 0; }

    // One "ELGT" word; the transfer's result.
    int16_t SerializeOnFlag(O_Stream* stream);
    // The older plain form: direction as three 8.8 words, colour, brightness
    // and on flag as words.
    int16_t ReadPlain(O_Stream* stream);

    int16_t dx = 0, dy = 0, dz = 0;  // where the light comes from, length 256
    uint16_t red = 0, green = 0, blue = 0;
    int16_t brightness = 0;  // kept and saved; shading ignores it
    int16_t on = 0;
};

// A list of light references (element size 4 in the file's terms: here a
// pointer); it owns its lights.
class O_LightList : public O_Array {
public:
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    // The "LGHT" body in the stream's direction.
    virtual int16_t Serialize(O_Stream* stream);

    // Empty list, grow step 4: 0 or -4.
    int16_t Init();
    // Frees every light, then the list.
    void Delete();
    // Appends a clone of every light to the other list.
    void CopyTo(O_LightList* other) const;
    int32_t Append(O_Light* light) { return O_Array::Append(&light); }
    // Finds the light by reference and takes it out of the list (not freed):
    // 0, or -3 when it is not in the list.
    int16_t Remove(O_Light* light);
    // The light at index, or null when out of range.
    O_Light* Get(int32_t index) const;

    // The "ELGT" body in the stream's direction.
    int16_t SerializeOnFlags(O_Stream* stream);
    // The older plain form of a list.
    int16_t ReadPlain(O_Stream* stream);

private:
    using O_Array::Append;
    using O_Array::Init;
};

// Lit colour of a surface colour under the lights that are on, for a normal of
// length 256. No lights (or none on) give black.
Colour ShadeFace(const O_LightList* lights, Colour colour, int16_t nx, int16_t ny, int16_t nz);

// Shade row 0 (brightest) to levels - 1 of the white lit by the lights.
int16_t ShadeIndex(const O_LightList* lights, int16_t levels, int16_t nx, int16_t ny, int16_t nz);
