/*
 * Holds the editing side of a polygon placed on a surface: texts, outline, placement, colour and
 * texture. An edit changes the outline or the placement and then calls Rebuild to re-derive the
 * vertices, except where points are added or dropped at the end or everything is rescaled; there
 * the caller must rebuild. Colour changes lead to Shade, which reaches the lights through owner
 * and leaves a lit colour and a shade row per side for drawing. Surfaces call features through a
 * table of operations that is filled during static initialization.
 */
#include "world/feature.h"

#include <cstring>
#include <initializer_list>

#include "core/placement.h"
#include "core/services.h"
#include "world/face.h"
#include "world/feature_texture.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/surface.h"

namespace {

// A byte text made (grow step 16) or replaced, holding length bytes.
void StoreText(O_Array*& text, const uint8_t* bytes, int32_t length) {
    // A negative length leaves the old text as it was, while a length of 0 makes or keeps an array
    // with no bytes, so the text then exists but is empty.
    if (length < 0) return;
    if (!text) text = NewArray(0, 1, 16);
    if (!text || text->SetCount(length) != ARRAY_OK) return;
    if (length > 0 && bytes) std::memcpy(text->Data(), bytes, size_t(length));
}

// Copies all or nothing: 12 bytes into a capacity of 10 answer -1 and leave the buffer untouched.
// An existing but empty text answers 0.
int16_t CopyText(const O_Array* text, uint8_t* buffer, int32_t capacity) {
    if (!text || text->Count() > capacity) return -1;
    if (text->Count() > 0) std::memcpy(buffer, text->Data(), size_t(text->Count()));
    return int16_t(text->Count());
}

}  // namespace

O_Face* SurfaceFaceRecord(const O_Surface* surface) { return surface ? surface->FirstFaceRecord() : nullptr; }

// ---- lifecycle

void O_Feature::Init() {
    owner = nullptr;
    // The texts stay null until first stored or read, and Serialize writes a chunk only for a text
    // that exists.
    name = data = nullptr;
    hidden = 0;
    // The kind stays blank until MakePolygon or a read outline sets it, so IsPolygon is false
    // before that.
    kind = FEATURE_BLANK;
    mode = 0;
    colour = Colour{0, 0, 0};
    material = 0;
    shadedColour[0] = shadedColour[1] = Colour{0, 0, 0};
    texCoords = NewArray(0, sizeof(Vec2), 8);
    frameTexCoords = NewArray(0, sizeof(Vec2), 8);
    texture = nullptr;
    shadeRow[0] = shadeRow[1] = nullptr;
    screenVertices = NewArray(0, PROJECTED_VERTEX_BYTES, 8);
    outline = NewArray(0, sizeof(Vec2), 4);
    placement = new O_Placement;
    if (placement) placement->Init();
    localVertices = NewArray(0, sizeof(Vec3), 8);
    worldVertices = NewArray(0, sizeof(Vec3), 8);
    drawStamp = 0;
    // PrepareDraw answers this value when its stamp matches, so a new feature without a world
    // (stamp 0) counts as not visible.
    drawVisible = 0;
    viewVertices = NewArray(0, CAMERA_VERTEX_BYTES, 8);
}

void O_Feature::Destroy() {
    DestroyArray(name);
    DestroyArray(data);
    DestroyArray(outline);
    DestroyArray(localVertices);
    DestroyArray(worldVertices);
    DestroyArray(viewVertices);
    if (placement) placement->Free();
    placement = nullptr;
    DestroyArray(screenVertices);
    DestroyArray(texCoords);
    DestroyArray(frameTexCoords);
    // The texture is not owned, but its user entry points at this feature and must go before the
    // feature does.
    if (texture) FeatureTextures.removeFeatureUser(texture, this);
    texture = nullptr;
    DestroyArray(pieces[0]);
    DestroyArray(pieces[1]);
    // The base class comes last because the steps above still read the fields of this object.
    O_Object::Destroy();
}

uint16_t O_Feature::SetMode(uint16_t value) { return mode = value; }

// ---- texts

void O_Feature::SetName(const uint8_t* text, int32_t length) { StoreText(name, text, length); }
void O_Feature::SetData(const uint8_t* text, int32_t length) { StoreText(data, text, length); }
int16_t O_Feature::CopyName(uint8_t* buffer, int32_t capacity) const {
    return CopyText(name, buffer, capacity);
}
int16_t O_Feature::CopyData(uint8_t* buffer, int32_t capacity) const {
    return CopyText(data, buffer, capacity);
}

// ---- shape

void O_Feature::MakePolygon(const O_Array* points, Fixed x, Fixed y) {
    kind = FEATURE_POLYGON;
    mode = FEATURE_MODE_POLYGON;
    // With null points the present outline stays, and only kind, mode, position and colour are set
    // anew.
    if (points && outline) points->CopyTo(outline);
    if (placement) placement->SetPosition2D(x, y);
    colour = Colour{0, 0, 0};
    material = MATERIAL_DEFAULT;
    Rebuild();
}

// An index equal to the count is allowed and adds at the end: with 4 points, 0 to 4 are accepted.
void O_Feature::InsertPoint(int32_t index, const Vec2& point) {
    if (!outline || index < 0 || index > outline->Count()) return;
    outline->Insert(index, &point);
    Rebuild();
}

// A triangle refuses to lose a point, since IsPolygon needs at least three.
void O_Feature::DeletePoint(int32_t index) {
    if (!outline || index < 0 || index >= outline->Count() || outline->Count() <= 3) return;
    outline->Delete(index);
    Rebuild();
}

void O_Feature::AddPoints(int32_t n) {
    if (!outline || n < 0 || outline->Count() == 0) return;
    // The last point is copied out first, because Append may move the storage a pointer from At
    // refers to.
    Vec2 last = *outline->At<Vec2>(outline->Count() - 1);
    for (int32_t i = 0; i < n; ++i) outline->Append(&last);
}

// A request that would leave fewer than three points is refused whole, not trimmed: with 5 points,
// 2 can go, but asking for 3 changes nothing.
void O_Feature::RemovePoints(int32_t n) {
    if (!outline || n < 0 || n > outline->Count() - 3) return;
    outline->SetCount(outline->Count() - n);
}

void O_Feature::MovePoint(int32_t index, Fixed dx, Fixed dy) {
    if (!outline || index < 0 || index >= outline->Count()) return;
    Vec2* p = outline->At<Vec2>(index);
    p->x = FixedAdd(p->x, dx);
    p->y = FixedAdd(p->y, dy);
    Rebuild();
}

// Edge i joins point i to the next one, and the remainder closes the ring: with 4 points, edge 3
// moves points 3 and 0.
void O_Feature::MoveEdge(int32_t index, Fixed dx, Fixed dy) {
    if (!outline || index < 0 || index >= outline->Count()) return;
    for (int32_t i : {index, (index + 1) % outline->Count()}) {
        Vec2* p = outline->At<Vec2>(i);
        p->x = FixedAdd(p->x, dx);
        p->y = FixedAdd(p->y, dy);
    }
    Rebuild();
}

// Scales the outline about its own origin and the position about the plane's origin, so both keep
// their proportions. With factor 2, a point (1, 3) becomes (2, 6) and a position (10, 4) becomes
// (20, 8). The vertices are stale until the caller rebuilds.
void O_Feature::Rescale(Fixed factor) {
    for (int32_t i = 0; outline && i < outline->Count(); ++i) {
        Vec2* p = outline->At<Vec2>(i);
        p->x = FixedMul(p->x, factor);
        p->y = FixedMul(p->y, factor);
    }
    if (!placement) return;
    Vec2 at = placement->GetPosition2D();
    // The full position is read so that its z goes back unchanged.
    Vec3 position = placement->GetPosition();
    position.x = FixedMul(at.x, factor);
    position.y = FixedMul(at.y, factor);
    placement->SetPosition(position);
}

// ---- placement

void O_Feature::Translate(Fixed dx, Fixed dy) {
    // Only the placement moves; the outline keeps its own coordinates, and Rebuild carries the
    // change into the derived vertices.
    if (placement) placement->Translate2D(dx, dy);
    Rebuild();
}

void O_Feature::SetPosition(Fixed x, Fixed y) {
    if (placement) placement->SetPosition2D(x, y);
    Rebuild();
}

void O_Feature::RotateAbout(Fixed angle, const Vec2& centre) {
    if (placement) placement->RotateAbout2D(angle, centre);
    Rebuild();
}

void O_Feature::SetAngle(Fixed angle) {
    if (placement) placement->SetAngle2D(angle);
    Rebuild();
}

void O_Feature::ScaleAbout(Fixed sx, Fixed sy, const Vec2& centre) {
    if (placement) placement->ScaleAbout2D(Vec2{sx, sy}, centre);
    Rebuild();
}

void O_Feature::SetScale(Fixed sx, Fixed sy) {
    if (placement) placement->SetScale2D(sx, sy);
    Rebuild();
}

// ---- appearance

void O_Feature::SetColor(Colour value, uint16_t materialCode) {
    colour = value;
    material = materialCode;
    // An opaque material keeps stale pieces until the next rebuild; drawing
    // ignores the pieces of opaque features.
    if (material < MATERIAL_OPAQUE) UpdateShared();
    // The lit colours are computed from colour, so this has to follow the assignment above.
    Shade();
}

void O_Feature::ChangeTexture(Texture* value) {
    // Leaving early for the same texture keeps the feature from being taken off and entered again
    // as its user.
    if (value == texture) return;
    if (texture) FeatureTextures.removeFeatureUser(texture, this);
    if (value) FeatureTextures.addFeatureUser(value, this);
    // RemapTexture takes no texture argument, so the field must be set before the call. A null
    // value just detaches the old texture.
    texture = value;
    RemapTexture();
}

void O_Feature::SetTexture(Texture* value) {
    if (value == texture) return;
    ChangeTexture(value);
    RemapTexture();
}

// Lights the feature as its face is lit, once per side. When the owner, its object or the face
// record cannot be found, the previous colours and rows stay.
void O_Feature::Shade() {
    SetCursorShape(CURSOR_BUSY);
    O_Object3D* object = owner ? owner->owner : nullptr;
    if (!object) return;
    // The position of the owner in the object's surface list is also the number its face record is
    // looked up by.
    int32_t index = object->surfaces ? object->surfaces->Find(&owner) : -1;
    O_Face* face = index >= 0 ? object->FindFaceRecord(index) : nullptr;
    if (!face) return;
    const int16_t* n = face->worldNormal;
    // The inside faces the other way, so a normal (0, 0, 100) is lit as (0, 0, -100) there.
    int16_t in[3] = {int16_t(-n[0]), int16_t(-n[1]), int16_t(-n[2])};
    const O_LightList* inside = object->GetLights();
    // The outside is lit by the space around the object, which is the parent; an object without
    // one uses its own lights for both sides.
    const O_LightList* outside = object->parent ? object->parent->GetLights() : inside;
    shadedColour[0] = inside ? ShadeFace(inside, colour, in[0], in[1], in[2]) : Colour{0, 0, 0};
    shadedColour[1] = outside ? ShadeFace(outside, colour, n[0], n[1], n[2]) : Colour{0, 0, 0};
    // Without a light list the last level is taken, to go with the black colour above.
    int16_t level0 = inside ? ShadeIndex(inside, SHADE_LEVELS, in[0], in[1], in[2]) : SHADE_LEVELS - 1;
    int16_t level2 = outside ? ShadeIndex(outside, SHADE_LEVELS, n[0], n[1], n[2]) : SHADE_LEVELS - 1;
    // Rows lie one after another, so level 3 starts 3 * SHADE_ROW_BYTES into the table. Without a
    // table the row is null.
    shadeRow[0] = ShadeTableBase ? ShadeTableBase + int32_t(level0) * SHADE_ROW_BYTES : nullptr;
    shadeRow[1] = ShadeTableBase ? ShadeTableBase + int32_t(level2) * SHADE_ROW_BYTES : nullptr;
}

// ---- predicates

bool O_Feature::IsPolygon() const {
    return kind == FEATURE_POLYGON && outline && outline->Count() >= 3;
}

// The comparison is exact, so the smallest departure from 1 on one axis counts as scaled. A
// missing placement counts as unscaled.
bool O_Feature::IsScaled() const {
    if (!placement) return false;
    Vec3 s = placement->GetScale();
    return s.x != FIXED_ONE || s.y != FIXED_ONE || s.z != FIXED_ONE;
}

bool O_Feature::IsRotated() const {
    if (!placement) return false;
    Vec3 a = placement->GetRotation();
    return a.x != 0 || a.y != 0 || a.z != 0;
}

// ---- what the surfaces call of their features and of their plane

void InstallFeatureClassOps() {
    SurfaceFeatureOps& f = O_Surface::featureOps;
    f.kind = [](const O_Feature* x) { return x->kind; };
    f.setOwner = [](O_Feature* x, O_Surface* s) { x->owner = s; };
    f.rebuild = [](O_Feature* x) { x->Rebuild(); };
    f.shade = [](O_Feature* x) { x->Shade(); };
    f.rescale = [](O_Feature* x, Fixed factor) { x->Rescale(factor); };
    // Features start on no surface; AddFeature gives them their owner.
    f.init = [](O_Feature* x, O_Surface*) { x->Init(); };
    f.serialize = [](O_Feature* x, O_Stream* stream) { return x->Serialize(stream); };
    f.isPolygon = [](const O_Feature* x) { return int16_t(x->IsPolygon() ? 1 : 0); };
    f.destroy = [](O_Feature* x) { x->Destroy(); };
    f.make = []() { return new O_Feature; };
    SurfacePlaneOps& p = O_Surface::planeOps;
    p.bindFace = [](O_Surface* s, O_Face* face) {
        // The local vertices come from the owner object, so a surface not yet on an object is left
        // unbound.
        if (s && face && s->owner) s->BindFace(face->objectNormal, face->vertexIndices, s->owner->localVertices);
    };
    p.remapTexture = [](O_Surface* s) { s->RemapTexture(); };
}

namespace {

// Initializing this constant runs the installation. Static initializers in other source files must
// not rely on the tables being filled yet, as the order between files is not fixed.
const int installed = (InstallFeatureClassOps(), 0);

}  // namespace
