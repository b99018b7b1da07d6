// The object-tree chunks of an object, in the small form of a tree that is
// not yet saved: nothing is written or read.
#include "world/object3d.h"

int16_t O_Object3D::Serialize(O_Stream*) { return 0; }

int16_t O_Object3D::ReadExtraChunk(O_Stream*, uint32_t) { return 0; }

int16_t O_Object3D::WriteExtraHead(O_Stream*) { return 0; }

int16_t O_Object3D::WriteExtraTail(O_Stream*) { return 0; }
