// Cutting planes of objects, the richer slices of design objects, and the
// length unit in which an object's coordinates are counted.
//
// A plane a·x + b·y + c·z + d = 0 keeps the side where the sum is >= 0; the
// surface the slice adds to its object faces (−a, −b, −c).
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/object.h"

class O_Stream;

class O_Plane : public O_Object {
public:
    // Writes or reads the four coefficients ("SLIC" element, 16 bytes); 0.
    virtual int16_t Serialize(O_Stream* stream);
    virtual void Init(Fixed a, Fixed b, Fixed c, Fixed d);
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }

    void Delete() { Destroy(); }
    // The plane after the space has been scaled by the factor.
    void Rescale(Fixed factor);
    // The outward normal of the slice surface: (−a, −b, −c).
    Vec3 Opposite() const;

    Fixed a = 0, b = 0, c = 0, d = 0;
};

class O_Slice : public O_Plane {
public:
    // View angles (0, 0, 0), then the plane.
    void Init(Fixed a, Fixed b, Fixed c, Fixed d) override;

    void SetPlane(Fixed a, Fixed b, Fixed c, Fixed d);
    void SetViewAngles(const Vec3& angles) { viewAngles = angles; }
    Vec3 ViewAngles() const { return viewAngles; }
    // The names the undo records and the editor use for the view angles.
    void SetPoint(const Vec3& angles) { SetViewAngles(angles); }
    Vec3 Point() const { return ViewAngles(); }
    void SetLine(const Vec2& start, const Vec2& end);
    void Line(Vec2* start, Vec2* end) const;

    // Keeps the other side: swaps the line's ends and negates the plane.
    void Reverse();
    // Scales the drawn line and the plane; the view angles stay.
    void Rescale(Fixed factor);
    // The "ESLC" element (40 bytes); 0.
    int16_t SerializeLine(O_Stream* stream);

    Vec3 viewAngles = {};
    Vec2 lineStart = {};
    Vec2 lineEnd = {};
};

class O_Unit : public O_Object {
public:
    // The "UNIT" body: the scale as a big-endian double; 0.
    virtual int16_t Serialize(O_Stream* stream);
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }

    void Init() { scale = 1.0; }
    void Delete() { Destroy(); }
    void SetScale(double value) { scale = value; }
    double GetScale() const { return scale; }
    static void CopyFrom(const O_Unit* source, O_Unit* target) { target->scale = source->scale; }
    // a's scale / b's, and b's / a's.
    static double Ratio(const O_Unit* a, const O_Unit* b) { return a->scale / b->scale; }
    static double InverseRatio(const O_Unit* a, const O_Unit* b) { return b->scale / a->scale; }

    double scale = 0.0;
};
