#include "world_builder.h"

#include "core/array.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/world.h"

namespace world_builder {

O_World* NewWorld() {
    O_World* world = new O_World;
    world->Init(nullptr);
    return world;
}

void FreeWorld(O_World* world) { world->Delete(); }

O_Array* Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    O_Array* points = new O_Array;
    points->Init(0, sizeof(Vec2), 4);
    const Vec2 corners[4] = {{x0 << 16, y0 << 16}, {x0 << 16, y1 << 16}, {x1 << 16, y1 << 16}, {x1 << 16, y0 << 16}};
    for (const Vec2& c : corners) points->Append(&c);
    return points;
}

O_Object3D* NewBox(O_World* world, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) {
    O_Object3D* box = world->CreateObject();
    box->Init(world);
    O_Array* outline = Rectangle(x0, y0, x1, y1);
    box->MakePrism(3, SHAPE_SLAB, outline, z0 << 16, z1 << 16);
    outline->Destroy();
    return box;
}

O_Object3D* AddBox(O_Object3D* parent, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) {
    O_Object3D* box = NewBox(parent->world, x0, y0, z0, x1, y1, z1);
    O_Object3D::AttachChild(parent, box);
    return box;
}

O_Object3D* NewGroup(O_World* world) {
    O_Object3D* group = world->CreateObject();
    group->Init(world);
    group->MakeGroup();
    return group;
}

O_Object3D* AddRoom(O_World* world) { return AddBox(world->root, 0, 0, 0, 20, 20, 10); }

BoxInRoom MakeBoxInRoom() {
    BoxInRoom w{};
    w.world = NewWorld();
    w.room = AddRoom(w.world);
    w.box = AddBox(w.room, 5, 5, 0, 7, 7, 2);
    return w;
}

GroupInRoom MakeGroupInRoom() {
    GroupInRoom w{};
    w.world = NewWorld();
    w.room = AddRoom(w.world);
    w.group = NewGroup(w.world);
    O_Object3D::AttachChild(w.room, w.group);
    w.a = AddBox(w.group, 2, 2, 0, 4, 4, 2);
    w.b = AddBox(w.group, 8, 8, 0, 9, 12, 3);
    return w;
}

O_Light* AddWhiteLight(O_Object3D* object, int16_t x, int16_t y, int16_t z) {
    if (!object->lights) {
        O_LightList* list = new O_LightList;
        list->Init();
        object->SetLights(list);
    }
    O_Light* light = new O_Light;
    light->Init();
    light->SetDirection(x, y, z);
    light->SetGray(0xFFFF);
    object->lights->Append(light);
    object->RefreshShading();
    return light;
}

}  // namespace world_builder
