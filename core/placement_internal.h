// Helpers shared by the 3-D, 2-D and 1-D forms of O_Placement.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_Stream;

namespace placement_detail {

bool AllEqual(const Vec3& v, Fixed value);
Vec3 Add(const Vec3& a, const Vec3& b);
// u <- u cos - v sin, v <- u sin + v cos, both from the old values.
void Turn(Fixed& u, Fixed& v, Fixed sine, Fixed cosine);
// Sine and cosine caches of one angle: exact for 0, else truncated.
void CacheSinCos(Fixed angle, Fixed* sine, Fixed* cosine);
// 1.0 / factor with FixedDiv (0 gives 0x7FFFFFFF).
Fixed Reciprocal(Fixed factor);
int16_t TransferVector(O_Stream* stream, Vec3* v, int16_t kind);
int16_t TransferPair(O_Stream* stream, Vec2* v);

}  // namespace placement_detail
