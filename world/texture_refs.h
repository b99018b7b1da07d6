// Texture references of objects and surfaces in files: the bodies of "PLTX"
// (object) and "SUTX" (surface); features write their own "SFTX" through the
// texture services the texture library installs. A reference is a signed
// 32-bit file id naming an entry of the texture table that follows the tree;
// -2 stands for no texture. The texture library must be bound.
//
// The object's own texture operations (SetTexture, GetTexture, RemapTextures,
// TextureExtents) are members of O_Object3D, defined with these.
#pragma once

#include <cstdint>

class O_Object3D;
class O_Stream;
class O_Surface;

// "PLTX": "TXID" when side 0 has a texture, "TXOD" when side 2 has one, then
// "TATR". Writing answers the first stream failure; reading is tolerant.
int16_t SerializeObjectTextures(O_Object3D* object, O_Stream* stream);

// "SUTX": "TXID" when the own inside texture bit (0x0200) is set, "TXOD" when
// the own outside one (0x0800) is; an own empty slot is -2. Then "TATR".
int16_t SerializeSurfaceTextures(O_Surface* surface, O_Stream* stream);
