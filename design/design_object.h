// O_DesignObject: the world object of a design document. It adds to the
// object what the orthographic design views and the editing tools need: one
// outline record per design view, the layer it belongs to, its own lock and
// hide flags and the hit state of the last press; and the design extras of
// the object-tree chunks ("LOCK", "LNUM" before the object's chunks, "ELGT",
// "ESLC" after them).
//
// Drawing and picking in the views, containment and grouping, surface
// contact and the shape edits are all operations of this class; their code
// lives in design_object.cpp, design_containment.cpp and design_shape_edit.cpp.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "design/view_outline.h"
#include "world/object3d.h"
#include "world/world.h"

class O_Array;
class O_Layer;
class O_Feature;
class O_Stream;
struct OrthoView;
class O_ExportWriter;
class O_Offscreen;

constexpr uint32_t TAG_LOCK = 0x4C4F434B;  // "LOCK"
constexpr uint32_t TAG_LNUM = 0x4C4E554D;  // "LNUM"
constexpr uint32_t TAG_ELGT = 0x454C4754;  // "ELGT"
constexpr uint32_t TAG_ESLC = 0x45534C43;  // "ESLC"

// Own lock and hide flags, and the bits of LockHideState.
constexpr uint8_t DESIGN_LOCKED = 0x01;
constexpr uint8_t DESIGN_HIDDEN = 0x02;

// Hit kinds of the last press.
constexpr uint16_t HIT_NOTHING = 0;
constexpr uint16_t HIT_VERTEX = 1;
constexpr uint16_t HIT_EDGE = 2;
constexpr uint16_t HIT_SIDE = 4;
constexpr uint16_t HIT_BODY = 8;

// Pick filters.
constexpr int16_t PICK_LOCKED = 1;
constexpr int16_t PICK_HIDDEN = 2;
constexpr int16_t PICK_PLAIN = 4;
constexpr int16_t PICK_ALL = 7;

// "LNUM" of an object without a layer: reads back as no layer.
constexpr uint16_t NO_LAYER_INDEX = 0xFFFF;

// The Ctrl mouse flag: drags act on the object alone, without constraints.
constexpr int16_t DRAG_FLAG_CTRL = 0x0008;

// What the design objects need of the document that owns their world: its
// layer list and its change notices to the windows. The defaults know no
// document: no layer has any index and nobody is told.
struct DesignDocumentTable {
    // The layer at the index in the owner's layer list; null when the owner is
    // no design document or the list has no such index.
    O_Layer* (*layerAt)(O_Object* owner, int32_t index);
    // O_DesignDocument::NotifyWindows (object, reason).
    void (*notifyWindows)(O_Object* owner, O_Object3D* object, int16_t reason);
};
extern DesignDocumentTable DesignDocument;
DesignDocumentTable InstallDesignDocument(const DesignDocumentTable& table);

// What the design objects need of their surfaces' design features; the
// design features install these. The defaults do nothing.
struct DesignFeatureHooks {
    void (*ensureOutline)(O_Feature* feature, OrthoView* view);
    void (*dropOutline)(O_Feature* feature, OrthoView* view);
    void (*refreshOutlines)(O_Feature* feature, int16_t mode);
    void (*drawInView)(O_Feature* feature, OutlineItem* item);
    // FitOutlineToFeatures: the feature's bounds in its surface's plane, and
    // a move of the feature in that plane.
    void (*surfaceBounds)(O_Feature* feature, Vec2* min, Vec2* max);
    void (*translate)(O_Feature* feature, Fixed dx, Fixed dy);
};
extern DesignFeatureHooks DesignFeatures;
DesignFeatureHooks InstallDesignFeatureHooks(const DesignFeatureHooks& hooks);

class O_DesignObject : public O_Object3D {
public:
    // ---- virtual operations, in the design's order (after Serialize)
    void Init(O_World* world) override;
    void Destroy() override;
    void Rebuild() override;
    void UpdatePlacement() override;
    O_Plane* NewPlane() override;
    O_Surface* NewSurface() override;
    int16_t ReadExtraChunk(O_Stream* stream, uint32_t tag) override;
    int16_t WriteExtraHead(O_Stream* stream) override;
    int16_t WriteExtraTail(O_Stream* stream) override;

    // A zero-filled object with its class; the caller calls Init. Null when
    // the pool is exhausted.
    static O_DesignObject* New();

    // ---- per-view outline records
    int16_t NeedsBoxOutline() const;
    void EnsureOutlines(OrthoView* view);
    void DropOutlines(OrthoView* view);
    uint16_t ProjectOutlines(int16_t all);
    void RefreshOutlines(int16_t mode);
    int16_t RefreshAll();
    // The view's record, or null when the object has none for it.
    ViewOutline* RecordFor(const OrthoView* view) const;

    // ---- layer, lock and hide
    void SetLayer(O_Layer* layer, int16_t deep);
    O_Layer* GetLayer() const { return layer; }
    void ApplyLayerRender(const O_Layer* which);
    void ApplyLayerFlags(uint8_t bits, int16_t on);
    uint16_t LockHideState() const;
    void SetLockHide(uint8_t value);
    uint8_t OwnLockHide() const { return lockHide; }

    // ---- removal
    int16_t NotifyRemoved();
    void Delete();
    int16_t DetachForEdit();

    // ---- extra chunks
    int16_t SerializeSlices(O_Stream* stream);

    // ---- drawing
    void FillItem(OutlineItem* item, OrthoView* view);
    void DrawInView(OrthoView* view);
    void DrawSelection(OrthoView* view);
    void DrawHandles(OrthoView* view, int16_t state);
    int16_t OutlineKind(const OrthoView* view) const;

    // ---- hit tests and picking (points are pixels relative to the view origin)
    int16_t HitEdges(Point point, OrthoView* view);
    int16_t HitTest(Point point, OrthoView* view);
    O_DesignObject* Pick(Point point, OrthoView* view, int16_t filter);
    // handle: in the press point in view units; out the handle's point.
    uint16_t BeginEdit(Point point, Vec2* handle, OrthoView* view);
    void SetHitKind(uint16_t kind) { hitKind = kind; }
    uint16_t GetHitKind() const { return hitKind; }
    int16_t GetHitFace() const { return hitFace; }
    int16_t GetHitIndex() const { return hitIndex; }
    int16_t OutlineIndex(const OrthoView* view) const;
    uint32_t ViewSide(const OrthoView* view) const;
    PixelPair HandleOffset(OrthoView* view, int16_t force);

    // ---- containers and marquee
    int16_t CompareExtent(const O_DesignObject* other, int16_t axis) const;
    O_DesignObject* FindContainerAt(O_DesignObject* dragged, OrthoView* view, Point point,
                                    const O_Array* exclusion);
    // rect in view units, v up; container in/out (null at the start).
    void MarqueeSelect(O_Array* result, const Rect& rect, O_DesignObject** container, OrthoView* view,
                       int16_t filter);

    // ---- drag feedback (pixels relative to the view origin)
    void RotateFeedback(PixelPair offset, int32_t angle, OrthoView* view);
    int16_t VertexFeedback(Point point, OrthoView* view);
    int16_t ScaleFeedback(Point centre, Fixed fx, Fixed fy, OrthoView* view);
    int16_t ResizeFeedback(Point current, Point start, Point centre, int16_t flags, OrthoView* view);
    int16_t DragFeedback(Point current, Point start, Point centre, int16_t flags, OrthoView* view);

    // ---- tree moves, containment and contact (design_containment.cpp)
    void MoveToParent(O_Object3D* newParent);
    O_Array* ParentChildren() const;
    void Flatten();
    int16_t GroupObjects(const O_Array* list);
    void DeleteLayerObjects(const O_Layer* which);
    int16_t Relation(O_DesignObject* other);
    O_DesignObject* FindContainer();
    void ReparentContained();
    void Nest();
    int16_t BoundsMeet(const O_DesignObject* other) const;
    int16_t FacesTouch(O_DesignObject* other, int32_t otherSurface, int32_t ownSurface);
    int16_t ConnectTouching();
    // One kept connection; the caller frees it with FreeCopyRecord.
    static ConnectionRecord* InitCopyRecord(O_Object3D* peer, int32_t peerSurface, int32_t ownSurface);
    static void FreeCopyRecord(ConnectionRecord* record);
    uint16_t RecordConnections(O_Array* lists[3]);
    int16_t RestoreConnections(O_Array* lists[3]);
    void ReconnectAll();
    void GetBounds(Vec3* min, Vec3* max) const;
    int16_t GrowRootBounds(Vec3* min, Vec3* max) const;

    // ---- shape edits (design_shape_edit.cpp)
    int16_t DragTranslate(const Vec3& vector);
    int16_t DragRangeAndApex(const Vec3& a, const Vec3& b);
    int16_t DragRangeEnd(Vec3* a, Vec3* b);
    int16_t DragMoveOrigin(const Vec3& vector);
    int16_t DragMovePoint(const Vec3& vector, int16_t index);
    int16_t DragEdge(const Vec3& vector, int16_t index);
    int16_t DragAddPoint(const Vec3& point, int16_t index);
    int16_t DragDeletePoint(Vec3* point, int16_t index);
    int16_t EditPoint(Vec2 offset, int16_t index);
    Vec2* PointInPlane(Vec2* out, Fixed x, Fixed y, Fixed z, Fixed* depth) const;
    Vec3* FaceNormal(Vec3* out, int32_t surface) const;
    Vec3* ProjectOntoFace(Vec3* out, const Vec3& point, int32_t surface) const;
    static Vec3* PerpendicularOffset(Vec3* out, const Vec3& point, Fixed a, Fixed b, Fixed c, Fixed d);
    int16_t TestOrientation(int16_t kind) const;
    int16_t FitOutlineToFeatures();
    // Trace-layer contents: a polyline feature (mode 11 open, 12 closed) of the
    // points, or a picture feature of the drawable's bounds, on the cap that
    // the point's depth picks.
    O_Feature* AddPolygonFeature(const O_Array* points, const Vec3& point, Colour colour, uint16_t mode);
    O_Feature* AddPictureFeature(O_Offscreen* picture, const Vec3& point, uint16_t mode);
    void ExportTo(O_ExportWriter* writer);
    void ExportFace(O_ExportWriter* writer, O_Face* face);

    // The local direction of a world vector and the local point of a world point.
    Vec3 LocalDirection(const Vec3& v) const;
    Vec3 LocalPoint(const Vec3& p) const;

    O_Array* outlines = nullptr;  // ViewOutline*, by view index; null holes
    O_Layer* layer = nullptr;
    uint8_t lockHide = 0;
    uint16_t hitKind = 0;
    int16_t hitIndex = -1;
    int16_t hitFace = -1;

private:
    bool IsSolid() const { return kind == KIND_PRISM || kind == KIND_MESH; }
    O_DesignObject* ChildAt(int32_t i) const { return static_cast<O_DesignObject*>(Child(i)); }
    void BuildRecord(ViewOutline* record);
    template <class F>
    void ForEachFeature(F f);
    int16_t Rejected(int16_t filter) const;
    int16_t DragMoveAll(Point current, Point start, Point centre, int16_t flags, OrthoView* view);
};

// The design document's world: every object of its tree is a design object.
class O_DesignWorld : public O_World {
public:
    O_Object3D* CreateObject() override;
};
