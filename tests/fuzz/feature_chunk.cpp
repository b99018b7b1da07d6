// Reads arbitrary bytes as a feature body, then puts what was read on a
// surface of a small world and takes it off again: every read must end, stay
// in bounds and leave a feature that rebuilds and draws its pieces safely.
#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/stream.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/world.h"

namespace {

O_Object3D* Box(O_World* world, O_Object3D* parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z1) {
    O_Array* outline = new O_Array;
    outline->Init(0, sizeof(Vec2), 4);
    const Vec2 corners[4] = {{x0 << 16, y0 << 16}, {x0 << 16, y1 << 16}, {x1 << 16, y1 << 16}, {x1 << 16, y0 << 16}};
    for (const Vec2& c : corners) outline->Append(&c);
    O_Object3D* box = world->CreateObject();
    box->Init(world);
    box->MakePrism(3, SHAPE_SLAB, outline, 0, z1 << 16);
    outline->Destroy();
    O_Object3D::AttachChild(parent, box);
    return box;
}

O_Surface* Bound(O_Object3D* object, int32_t i) {
    O_Surface* s = object->GetSurface(i);
    O_Face* face = object->FindFaceRecord(i);
    if (s && face) s->BindFace(face->objectNormal, face->vertexIndices, object->localVertices);
    return s;
}

// Two touching sibling walls in a room, connected along their shared face.
struct Scene {
    O_World* world;
    O_Surface* wall;
    Scene() {
        world = new O_World;
        world->Init(nullptr);
        O_Object3D* room = Box(world, world->root, 0, 0, 20, 20, 10);
        O_Object3D* a = Box(world, room, 2, 2, 6, 3, 4);
        O_Object3D* b = Box(world, room, 2, 3, 6, 4, 4);
        for (int32_t i = 0; i < a->SurfaceCount(); ++i) {
            O_Face* fa = a->FindFaceRecord(i);
            if (!fa || fa->worldNormal[1] < 200) continue;
            for (int32_t k = 0; k < b->SurfaceCount(); ++k) {
                O_Face* fb = b->FindFaceRecord(k);
                if (!fb || fb->worldNormal[1] > -200) continue;
                wall = Bound(a, i);
                Bound(b, k)->Connect(a, wall);
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    O_Stream stream;
    if (stream.Init(STREAM_WRITE) != 0) return 0;
    if (size > 0) stream.Transfer(const_cast<uint8_t*>(data), int32_t(size));
    stream.SetMode(STREAM_READ);
    stream.SetPosition(0);
    O_Feature* feature = new O_Feature;
    feature->Init();
    int16_t result = feature->Serialize(&stream);
    if (result == 0 && feature->IsPolygon() && scene.wall) {
        int16_t side = int16_t(size % 3);
        scene.wall->AddFeature(feature, side);
        feature->SetColor(Colour{0x8000, 0x8000, 0x8000}, 0x0800);
        scene.wall->RemoveFeature(feature, side);
    }
    feature->Destroy();
    return 0;
}
