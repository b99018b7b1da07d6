// Reads arbitrary bytes as the design extras of an object ("LOCK", "LNUM",
// "ELGT", "ESLC"), as a layer record and as a "TRAC" body: every read ends
// with a result and leaves the objects usable.
#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/stream.h"
#include "design/design_object.h"
#include "design/layer.h"
#include "world/light.h"
#include "world/plane.h"
#include "design/trace_layer.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

O_Stream* Reader(const uint8_t* data, size_t size) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (size) s->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    O_DesignWorld* world = new O_DesignWorld;
    if (world->Init(nullptr) != 0) return 0;
    O_DesignObject* box = O_DesignObject::New();
    box->Init(world);
    O_Array* outline = new O_Array;
    outline->Init(0, sizeof(Vec2), 4);
    const Vec2 corners[4] = {{0, 0}, {0, 0x40000}, {0x40000, 0x40000}, {0x40000, 0}};
    for (const Vec2& c : corners) outline->Append(&c);
    box->MakePrism(3, 1, outline, 0, 0x20000);
    outline->Destroy();
    O_Object3D::AttachChild(world->root, box);
    O_Light* light = new O_Light;
    light->Init();
    box->EnsureLights()->Append(light);
    O_Slice* slice = static_cast<O_Slice*>(box->NewPlane());
    slice->Init(0, 0, 0x10000, 0);
    box->AddSlice(slice);

    // The design extras, one chunk after another.
    O_Stream* s = Reader(data, size);
    for (int guard = 0; guard < 64; ++guard) {
        uint32_t tag = s->ReadChunkHeader();
        if (!tag) break;
        box->ReadExtraChunk(s, tag);
        s->EndChunk();
    }
    Check((box->OwnLockHide() & ~1) == 0);
    Check(box->GetLayer() == nullptr);
    s->Destroy();

    // A layer record.
    s = Reader(data, size);
    O_Layer* layer = new O_Layer;
    layer->Init("");
    layer->Serialize(s);
    Check((layer->GetFlags() & ~0x1F) == 0);
    layer->Destroy();
    s->Destroy();

    // A trace body (no file objects without the framework: never kept).
    s = Reader(data, size);
    TraceLayer* trace = TraceLayer::New();
    trace->SetGroup(box);
    Check(trace->Serialize(s) != 0);
    trace->Destroy();
    s->Destroy();

    world->Delete();
    return 0;
}
