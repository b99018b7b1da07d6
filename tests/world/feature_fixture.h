// Small scenes for the feature and connection tests: boxes from the world
// builder with their surfaces bound to their faces, and rectangle features.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/feature_texture.h"
#include "world/surface.h"
#include "world/texture.h"
#include "world/texture_library.h"
#include "world_builder.h"

namespace feature_fixture {

inline Fixed F(int32_t v) { return Fixed(v * 65536); }

// The index of the surface whose face's world normal points along the given
// axis (0 x, 1 y, 2 z) with the given sign; -1 when none does.
inline int32_t FaceIndex(const O_Object3D* object, int axis, int sign) {
    for (int32_t i = 0; i < object->SurfaceCount(); ++i) {
        const O_Face* face = object->FindFaceRecord(i);
        if (face && face->worldNormal[axis] * sign > 200) return i;
    }
    return -1;
}

// The surface of that face, made and bound to its plane.
inline O_Surface* BoundSurface(O_Object3D* object, int axis, int sign) {
    int32_t i = FaceIndex(object, axis, sign);
    O_Surface* s = i >= 0 ? object->GetSurface(i) : nullptr;
    O_Face* face = i >= 0 ? object->FindFaceRecord(i) : nullptr;
    if (s && face) s->BindFace(face->objectNormal, face->vertexIndices, object->localVertices);
    return s;
}

// A rectangle feature x0..x1 by y0..y1 in its own coordinates, at (x, y).
inline O_Feature* NewRectFeature(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x = 0, int32_t y = 0) {
    O_Feature* f = new O_Feature;
    f->Init();
    O_Array* points = world_builder::Rectangle(x0, y0, x1, y1);
    f->MakePolygon(points, F(x), F(y));
    points->Destroy();
    return f;
}

// The texture services as the texture library serves them: counted users
// (which load the images) and file ids of the bound library.
class LibraryTextures {
public:
    LibraryTextures() {
        FeatureTextureServices t = FeatureTextures;
        t.addFeatureUser = [](Texture* x, O_Feature* f) { return x->AddFeatureUser(f); };
        t.removeFeatureUser = [](Texture* x, O_Feature* f) { return x->RemoveFeatureUser(f); };
        t.idFor = [](Texture* x) { return TheTextureLibrary ? TheTextureLibrary->IdFor(x) : int32_t(-2); };
        t.byId = [](int32_t id) { return TheTextureLibrary ? TheTextureLibrary->ById(id) : nullptr; };
        previous_ = InstallFeatureTextures(t);
    }
    ~LibraryTextures() { InstallFeatureTextures(previous_); }

private:
    FeatureTextureServices previous_;
};

// The surface loses its face (cut away): the face records let go of it too.
inline void DropFaces(O_Surface* s) {
    for (int32_t i = s->FaceRecordCount() - 1; i >= 0; --i)
        if (O_Face* face = s->FaceRecordAt(i)) face->surface = nullptr;
    s->DropFaceRecords();
}

inline Vec2 Point2(const O_Array* list, int32_t i) { return *list->At<Vec2>(i); }
inline Vec3 Point3(const O_Array* list, int32_t i) { return *list->At<Vec3>(i); }

}  // namespace feature_fixture
