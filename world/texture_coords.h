// Texture coordinates of a face or feature outline: the outline mapped onto
// a texture level's rectangle, then scaled per axis, either by a given
// factor or so that the texture shows at its real size.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Array;
struct OutlineTextureMapping;

// Per axis (0 u, 1 v) of ComputeTextureCoords.
struct TextureAxes {
    uint8_t realSize[2];  // scale from the texture's real size, else by `scale`
    int16_t unit[2];      // length-unit codes of the real sizes
    double size[2];       // real width and height of the texture, in those units
    Fixed scale[2];       // the factors used when realSize is 0
};

// Makes *holder when null (8-byte (u, v) pairs, grow step 4) and fills it with
// one pair per point of the outline (2-D Fixed points): each point mapped
// linearly from the outline's bounding box onto the reference rectangle (u
// from left to right - 1, v from top to bottom - 1), then multiplied by the
// axis scale. A real-size axis scales by (range x factor) / ((texture
// rectangle extent / size) x metres per unit), or by the numerator alone when
// that divisor is 0 or the size is 0 or not finite; scales are clamped to the
// Fixed range.
void ComputeTextureCoords(const O_Array* outline, O_Array** holder, const Rect& reference, const Rect& texture,
                          const TextureAxes& axes, double factor);

// The same for a texture's mapping record (world/texture_refs.h), filling
// `out`: what the objects' texture remapping calls.
void ComputeTextureCoordsForMapping(const O_Array* outline, O_Array* out, const OutlineTextureMapping& mapping);
