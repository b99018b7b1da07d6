// The integer textured filler: a polygon of 16-bit screen points with a
// texture coordinate at every vertex, mapped affinely (no perspective) into
// the render target's pixel memory through the textured span routines,
// clipped only to the target's clip rectangle. The 2-D views fill textured
// feature and surface outlines with it.
#pragma once

#include <cstdint>

#include "render/texture_span_context.h"

class O_Array;
class O_Offscreen;
struct ShadeLevel;

// Draws the polygon: points is a list of Point in the target's coordinates,
// coords a parallel list of (u, v) Vec2 in texels. 1 when the polygon was set
// up for drawing (even if no pixel showed), 0 when it was refused: a target
// of 1 or 2 bits per pixel or without pixel memory, a mapping without
// texture or colour tables, fewer than 3 points (or fewer coordinates than
// points), every point on one row, or a polygon wholly left or right of the
// clip rectangle. A texture level narrower or lower than one texel is refused
// too.
int16_t DrawTexturedPolygonAffine(const TextureMapping& mapping, O_Offscreen* target, const O_Array* coords,
                                  const O_Array* points);

// The full-brightness level of the render shade tables, the colour table of
// unlit textures; null while there are no tables.
const ShadeLevel* FullBrightnessColourTable();
