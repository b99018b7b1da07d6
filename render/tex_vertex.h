// TexVertex: a vertex of a perspective textured polygon, in the render
// target's window coordinates (16.16) with its depth value, the projection
// reciprocal of its distance (larger is nearer). Reciprocal distances are
// linear on the screen, which is what lets the clipper and the strip cutter
// interpolate them, and the texture corrected through them, exactly.
// Texture coordinates (u, v in texels, 16.16) travel in a parallel list of Vec2.
#pragma once

#include "core/types.h"

struct TexVertex {
    Fixed x;
    Fixed y;
    Fixed z;
    bool operator==(const TexVertex&) const = default;
};

static_assert(sizeof(TexVertex) == 12);
