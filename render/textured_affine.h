// The integer textured filler: a polygon of 16-bit screen points with a
// texture coordinate at every vertex, mapped affinely (no perspective) into
// the render target's pixel memory through the textured span routines,
// clipped only to the target's clip rectangle. The 2-D views fill textured
// feature and surface outlines with it.
#pragma once

#include <cstdint>

class O_Array;
class O_Offscreen;
class O_Pixmap;
struct ShadeLevel;

// How a texture is laid onto a polygon, filled by the face and feature
// drawing; shared with the perspective filler.
struct TextureMapping {
    int16_t transparent;  // texel 0 is not drawn
    int16_t unused;
    int16_t flipU;        // u becomes (width - 1) - u
    int16_t flipV;        // v becomes (height - 1) - v
    int16_t mirrorU;      // the mirrored span routines
    int16_t mirrorV;
    const ShadeLevel* colourTable;  // the shade level that turns texels into pixels
    O_Pixmap* texture;              // 8-bit texels
};

// Draws the polygon: points is a list of Point in the target's coordinates,
// coords a parallel list of (u, v) Vec2 in texels. 1 when the polygon was set
// up for drawing (even if no pixel showed), 0 when it was refused: a target
// of 1 or 2 bits per pixel or without pixel memory, a mapping without
// texture or colour tables, fewer than 3 points (or fewer coordinates than
// points), every point on one row, or a polygon wholly left or right of the
// clip rectangle.
int16_t DrawTexturedPolygonAffine(const TextureMapping& mapping, O_Offscreen* target, const O_Array* coords,
                                  const O_Array* points);

// The full-brightness level of the render shade tables, the colour table of
// unlit textures; null while there are no tables.
const ShadeLevel* FullBrightnessColourTable();
