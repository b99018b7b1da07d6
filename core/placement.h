// O_Placement: the transform of world objects, surface texture mappings,
// surface features and trace layers. A point of the owner's frame maps into
// the parent frame by scale, shear (x gains y s0 + z s1, y gains z s2),
// rotation by a2 in the x-y plane, a1 in y-z and a0 in z-x, then translation.
// Sines, cosines and reciprocals are cached so that mapping a point costs only
// fixed-point products and sums; every write goes through the setters, which
// refresh the caches.
//
// The same object serves as a 2-D placement (position (x, y, 0), rotation
// (0, 0, angle), shear (s, 0, 0), scale (sx, sy, 1.0)) and as a 1-D one
// (position (x, 0, 0), scale (s, 1.0, 1.0)). On disk it is the body of a
// "POSN" chunk: 48 bytes in the 3-D form, 24 in the 2-D form; the caller
// knows which.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/object.h"

class O_Stream;

constexpr uint32_t POSITION_CHUNK_TAG = 0x504F534E;  // "POSN"

// Made zero-filled from the pool (new), set up by Init and released by Free.
// A temporary may also live on the stack: Init it and let it go out of scope
// (never Free one that was not made by new).
class O_Placement : public O_Object {
public:
    int16_t Init();
    void Free() { Destroy(); }
    void SetDefaults();

    void SetPosition(const Vec3& v);
    void SetRotation(const Vec3& angles);  // refreshes sines and cosines
    void SetShear(const Vec3& v);
    void SetScale(const Vec3& factors);    // refreshes the reciprocals
    Vec3 GetPosition() const { return position; }
    Vec3 GetRotation() const { return rotation; }
    Vec3 GetShear() const { return shear; }
    Vec3 GetScale() const { return scale; }

    // The stores behind the setters and the copies behind the getters.
    void StorePosition(const Vec3& v) { SetPosition(v); }
    void StoreRotation(const Vec3& v) { SetRotation(v); }
    void StoreShear(const Vec3& v) { SetShear(v); }
    void StoreScale(const Vec3& v) { SetScale(v); }
    void CopyPosition(Vec3* out) const { *out = position; }
    void CopyRotation(Vec3* out) const { *out = rotation; }
    void CopyShear(Vec3* out) const { *out = shear; }
    void CopyScale(Vec3* out) const { *out = scale; }

    // this takes the source's four vectors through the setters.
    void CopyFrom(const O_Placement& source);

    void Translate(const Vec3& d);
    void TranslateBack(const Vec3& d);

    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& q) const;

    // Edits about a centre: the position moves about the centre and the
    // parts are recomposed through a transform matrix. RotateAbout replaces
    // only the rotation; the others replace rotation, shear and scale.
    void RotateAbout(const Vec3& angles, const Vec3& centre);
    void ShearAbout(const Vec3& coefficients, const Vec3& centre);
    void ScaleAbout(const Vec3& factors, const Vec3& centre);
    // The same undone about the origin.
    void Unrotate(const Vec3& angles);
    void Unshear(const Vec3& coefficients);
    void Unscale(const Vec3& factors);

    // Afterwards a point passes through this placement as it was, then
    // through the parent; RemoveParent is the inverse.
    void ApplyParent(const O_Placement& parent);
    void RemoveParent(const O_Placement& parent);

    // Reads or writes the 48-byte "POSN" body: position, rotation, shear,
    // scale. Read results are ignored (a short body leaves defaults); 0.
    int16_t Transfer(O_Stream* stream);

    // ---- 2-D form: the setters zero the components the form does not use.
    void SetPosition2D(Fixed x, Fixed y);
    void SetAngle2D(Fixed angle);
    void SetShear2D(Fixed s);
    void SetScale2D(Fixed sx, Fixed sy);
    Vec2 GetPosition2D() const { return {position.x, position.y}; }
    Fixed GetAngle2D() const { return rotation.z; }
    Fixed GetShear2D() const { return shear.x; }
    Vec2 GetScale2D() const { return {scale.x, scale.y}; }
    void Translate2D(Fixed dx, Fixed dy);
    void TranslateBack2D(Fixed dx, Fixed dy);
    Vec2 TransformPoint2D(const Vec2& p) const;
    Vec2 InverseTransformPoint2D(const Vec2& q) const;
    // The angle becomes old + angle, unreduced; no matrix is involved.
    void RotateAbout2D(Fixed angle, const Vec2& centre);
    // Recomposes scale, shear and angle in the plane: a mirror (one negative
    // factor overall) stays a negative sy.
    void ScaleAbout2D(const Vec2& factors, const Vec2& centre);
    void ShearAbout2D(Fixed s, const Vec2& centre);
    void Unrotate2D(Fixed angle);
    void Unshear2D(Fixed s);
    void Unscale2D(const Vec2& factors);
    // The 24-byte body: position, angle, shear, scale. Always 0.
    int16_t Transfer2D(O_Stream* stream);

    // ---- 1-D form.
    void SetPosition1D(Fixed x);
    void SetScale1D(Fixed s);
    Fixed GetPosition1D() const { return position.x; }
    Fixed GetScale1D() const { return scale.x; }
    void Translate1D(Fixed d);
    void TranslateBack1D(Fixed d);
    void ScaleAbout1D(Fixed factor, Fixed centre);
    void Unscale1D(Fixed factor);
    Fixed TransformValue1D(Fixed v) const;         // v s + x
    Fixed InverseTransformValue1D(Fixed v) const;  // (v - x) / s by the reciprocal
    // Position and scale as two longs (8 bytes). Always 0.
    int16_t Transfer1D(O_Stream* stream);

    // The caches, for callers that map many points themselves.
    Vec3 Sines() const { return sine; }
    Vec3 Cosines() const { return cosine; }
    Vec3 Reciprocals() const { return reciprocal; }

private:
    Vec3 position = {};
    Vec3 rotation = {};  // a0, a1, a2
    Vec3 shear = {};
    Vec3 scale = {};
    Vec3 sine = {};
    Vec3 cosine = {};
    Vec3 reciprocal = {};
};
