// Reads arbitrary bytes as the body of a "ROOT" chunk and of a single "PRSM"
// object, then writes what was read and reads that again: every read ends,
// stays in bounds, allocates no more than the bytes justify, and what it
// keeps can be written and read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/stream.h"
#include "world/object3d.h"
#include "world/object_tree_chunks.h"
#include "world/world.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

O_Stream* ReaderOf(const uint8_t* data, size_t size) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (size > 0) s->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

// Levels of objects below `o`.
int32_t Depth(const O_Object3D* o) {
    int32_t deepest = 0;
    for (int32_t i = 0; i < o->ChildCount(); ++i) deepest = std::max(deepest, 1 + Depth(o->Child(i)));
    return deepest;
}

// Writes the root's body, then reads it into a fresh world: the second read
// keeps every object the first one did. A tree deeper than the readers take
// (a single object read at the limit, then put under the root) is not
// written.
void RoundTrip(O_World* world) {
    if (Depth(world->root) > TREE_NESTING_LIMIT) return;
    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    Check(world->root->SerializeRoot(out) == 0);
    int32_t length = 0;
    out->GetLength(&length);
    O_World* copy = new O_World;
    copy->Init(nullptr);
    out->SetMode(STREAM_READ);
    out->SetPosition(0);
    Check(copy->root->SerializeRoot(out) == 0);
    Check(copy->root->CountObjects(true) == world->root->CountObjects(true));
    out->Destroy();
    copy->Delete();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    O_World* world = new O_World;
    world->Init(nullptr);
    O_Stream* in = ReaderOf(data, size);
    int16_t result = world->root->SerializeRoot(in);
    (void)result;
    RoundTrip(world);
    world->Delete();

    // The same bytes as one object's body, as the clipboard and galleries read it.
    world = new O_World;
    world->Init(nullptr);
    in->SetPosition(0);
    O_Object3D* object = world->CreateObject();
    object->Init(world);
    object->Serialize(in);
    if (object->IsValid()) {
        O_Object3D::AttachChild(world->root, object);
        RoundTrip(world);
    } else {
        object->Destroy();
    }
    in->Destroy();
    world->Delete();
    return 0;
}
