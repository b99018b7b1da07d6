// Texture references of objects and surfaces in files: the bodies of "PLTX"
// (object) and "SUTX" (surface); features write their "SFTX" themselves
// through the texture services the texture library installs. A reference is a
// signed 32-bit file id naming an entry of the texture table that follows
// the tree; -2 stands for no texture. The texture library must be bound.
//
// The object's own texture operations (SetTexture, GetTexture, RemapTextures,
// TextureExtents) are members of O_Object3D, defined with these.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_Array;
class O_Object3D;
class O_Stream;
class O_Surface;

// The texture coordinates of an outline: the renderer's mapping, installed
// by the face code; without it RemapTextures changes nothing.
struct OutlineTextureMapping {
    const Rect* reference;  // the texture's level-0 rectangle
    const Rect* texture;    // the image's source rectangle
    int16_t enable[2];      // realSizeU, realSizeV
    int16_t units[2];       // widthUnit, heightUnit
    Fixed sizes[2];         // realWidth, realHeight
    Fixed scales[2];        // scaleU, scaleV
    double factor;          // the object's unit scale
};
using ComputeTextureCoordsFn = void (*)(const O_Array* points, O_Array* out, const OutlineTextureMapping& mapping);
extern ComputeTextureCoordsFn ComputeTextureCoordsHook;

// The same mapping from plain values, for callers that keep their own
// mapping record: the list is made when *out is null. False without a hook.
bool MapOutlineCoords(const O_Array* points, O_Array** out, const Rect& reference, const Rect& texture,
                      const int16_t enable[2], const int16_t units[2], const Fixed sizes[2],
                      const Fixed scales[2], double factor);

// "PLTX": "TXID" when side 0 has a texture, "TXOD" when side 2 has one, then
// "TATR". Writing answers the first stream failure; reading is tolerant.
int16_t SerializeObjectTextures(O_Object3D* object, O_Stream* stream);

// "SUTX": "TXID" when the own inside texture bit (0x0200) is set, "TXOD" when
// the own outside one (0x0800) is; an own empty slot is -2. Then "TATR".
int16_t SerializeSurfaceTextures(O_Surface* surface, O_Stream* stream);
