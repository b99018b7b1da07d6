// O_DesignPane::CreateFromShape: a finished rectangle, polygon or regular
// polygon becomes a new prism, extruded through the document's depth range
// along the view's line of sight, inserted into the container under the
// point where the shape was finished; one undo group makes all of it.
#include "design/create_from_shape.h"

#include "core/array.h"
#include "design/design_object.h"
#include "design/design_pane.h"
#include "design/layer.h"
#include "design/object_undo.h"
#include "world/world.h"

PrismChoice PrismChoiceFor(int16_t kind, int16_t ends) {
    // The shape stored: kinds 2 and 4 with both ends are their own codes.
    if (kind == 2) return {SHAPE_POINTED, ends, uint8_t(ends == 3 ? SHAPE_DOUBLE_POINTED : SHAPE_POINTED)};
    if (kind == 4) return {SHAPE_ROUNDED, ends, uint8_t(ends == 3 ? SHAPE_DOUBLE_ROUNDED : SHAPE_ROUNDED)};
    // Any other kind, straight included, is stored as a slab, whatever the end mode is.
    return {SHAPE_SLAB, ends, SHAPE_SLAB};
}

// The difference may not fit a Fixed, but its half does: 20000 and -20000 lie 40000 apart, and
// 20000 comes back.
Fixed HalfDepth(Fixed maximum, Fixed minimum) {
    // In 64 bits: a range wider than 32767.99 overflows 16.16.
    return Fixed((int64_t(maximum) - int64_t(minimum)) / 2);
}

namespace {

// The outline mode a drawing tool gives its prism.
uint16_t OutlineModeFor(int16_t tool) {
    switch (tool) {
    case TOOL_POLYGON: return OUTLINE_FREE;
    case TOOL_RECTANGLE: return OUTLINE_RECTANGLE;
    case TOOL_REGULAR_POLYGON: return OUTLINE_REGULAR;
    default: return 0;
    }
}

// Adds a record of the given type to the group and gives it the outline index. The cast is
// unchecked, so R has to be the class that AddRecord makes for that type. A null result means
// there is no record, which is why each caller tests it before filling in values.
template <class R>
R* Add(O_UndoGroup* group, int16_t type, int16_t index) {
    auto* r = static_cast<R*>(group->AddRecord(type));
    if (r) r->SetIndex(index);
    return r;
}

}  // namespace

void O_DesignPane::CreateFromShape(Point point, int32_t) {
    if (!worldRoot || !worldRoot->world || !view) return;
    // Where the frame allows no new objects, the drawn points are dropped and the pane is updated,
    // so the shape does not stay behind as an unfinished drawing.
    if (frame && !frame->CanCreateObjects()) {
        pixelPoints->SetCount(0);
        worldPoints->SetCount(0);
        Update(3);
        return;
    }
    ToggleSelect(nullptr, 1);
    O_UndoGroup* group = BeginUndoGroup(UNDO_MODE_OBJECTS, frame ? frame->UndoOwner() : nullptr);
    O_Array* outline = NewArray(0, sizeof(Vec2), 8);
    auto* object = static_cast<O_DesignObject*>(worldRoot->world->CreateObject());
    if (!group || !outline || !object) {
        if (outline) outline->Destroy();
        if (object) object->Destroy();
        return;
    }
    object->Init(worldRoot->world);
    O_Layer* layer = frame ? frame->CurrentLayer() : nullptr;
    object->SetLayer(layer, 1);
    // These hold when there is no frame to ask: a straight prism with end mode 3, and below it
    // material 0xFFFF.
    int16_t kind = 1, ends = 3;
    if (frame) frame->ShapeChoice(&kind, &ends);
    const PrismChoice choice = PrismChoiceFor(kind, ends);
    const uint16_t material = frame ? frame->MaterialChoice() : 0xFFFF;

    // The regular polygon's first point is its centre, the press point.
    const int16_t tool = currentTool;
    const int32_t skip = tool == TOOL_REGULAR_POLYGON ? 1 : 0;
    for (int32_t i = skip; i < worldPoints->Count(); ++i) outline->Append(worldPoints->At<Vec2>(i));
    Vec3 centre{0, 0, 0};
    if (tool == TOOL_POLYGON || tool == TOOL_RECTANGLE) {
        centre = view->FitOutline(outline, nullptr);
    } else if (tool == TOOL_REGULAR_POLYGON && worldPoints->Count() > 0) {
        // FitOutline takes its centre in view order.
        const Vec2 press = *worldPoints->At<Vec2>(0);
        const Vec3 inView{press.x, press.y, 0};
        centre = view->FitOutline(outline, &inView);
    }
    const int16_t axis = DepthAxis();
    Fixed maximum = 0, minimum = 0;
    if (frame) frame->DepthRange(&maximum, &minimum, axis);
    const Fixed half = HalfDepth(maximum, minimum);
    // The centre's coordinate along the line of sight cannot come from the flat outline, so the
    // middle of the depth range replaces it. With maximum 10 and minimum -30, half is 20 and
    // middle is -10; the prism's depths of 20 and -20 around that centre then reach 10 and -30
    // again.
    const Fixed middle = FixedAdd(minimum, half);
    (axis == 1 ? centre.x : axis == 2 ? centre.y : centre.z) = middle;

    const int16_t index = object->OutlineIndex(view);
    // The position goes into the group as a move from zero to the centre; the prism itself is made
    // below with depths on both sides of zero.
    if (auto* r = Add<O_ObjectDragUndo>(group, UNDO_MOVE, index)) r->SetVectors({0, 0, 0}, centre);
    if (auto* r = Add<O_ObjectRotateUndo>(group, UNDO_SET_ROTATION, index)) {
        r->SetVectors({0, 0, 0}, {0, 0, 0});
        r->SetSecondVectors({0, 0, 0}, {0, 0, 0});
    }
    // End modes 1 and 2 have the same stored shape code, so only the order of the two depths tells
    // them apart: mode 2 passes -half first and half second, the other modes the reverse.
    const bool reversed = ends == 2;
    object->MakePrism(uint8_t(axis), choice.stored, outline, reversed ? FixedNegate(half) : half,
                      reversed ? half : FixedNegate(half));
    object->SetOutlineMode(OutlineModeFor(tool));
    // Levels are set for rounded prisms only; 5 is the value to be clamped when there is no frame.
    if (kind == 4) object->SetLevels(ClampSidesOrLevels(frame ? frame->StoredLevels() : 5, 2));
    outline->Destroy();
    if (auto* r = Add<O_ObjectColorUndo>(group, UNDO_COLOR, index))
        r->SetColor(controller ? controller->CurrentColor() : Colour{0, 0, 0}, material, 1);
    // The object found at the point becomes the parent; when there is none, the prism goes
    // directly under the world root.
    O_DesignObject* container = worldRoot->FindContainerAt(object, view, point, dragItems);
    if (auto* r = Add<O_ObjectInsertUndo>(group, UNDO_INSERT, index)) {
        r->SetSavedParent(container ? container : worldRoot);
        r->SetWithChildren(0);
    }
    if (auto* r = Add<O_ObjectTextureUndo>(group, UNDO_TEXTURE, index))
        r->SetTexture(frame ? frame->TextureState() : nullptr, 1);
    // Each record has its values by now. The group is bound to the object before Execute, and the
    // outlines for this view are asked for only after the records have been applied.
    group->BindTarget(object, nullptr, 1);
    group->Execute();
    object->EnsureOutlines(view);

    // Without a layer the flags are 0, so the prism can be selected. On a locked, hidden or trace
    // layer it is still created, but it is left out of the selection and its hit kind is set to
    // nothing.
    const uint16_t layerFlags = layer ? layer->GetFlags() : 0;
    if (!(layerFlags & (LAYER_LOCKED | LAYER_HIDDEN | LAYER_TRACE)) && selection) {
        object->SetHitKind(HIT_BODY);
        selection->Append(&object);
    } else {
        object->SetHitKind(HIT_NOTHING);
    }
    if (frame) frame->ObjectNotice(3, 1010, object);
    if (controller) {
        controller->Broadcast(6, 1033);
        controller->Broadcast(6, 1014);
    }
}
