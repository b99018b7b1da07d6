// O_DesignPane::CommitDrag: the end of a drag. The Observer tools move or
// turn the Observer; every other tool records one undo group of mode 1 for
// the working list, executes it, tells the document about each object and
// sends one notice last.
#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/planes.h"
#include "design/design_object.h"
#include "design/design_pane.h"
#include "design/design_pane_observer.h"
#include "design/object_undo.h"

namespace {

// Each list element is an object pointer, so At yields the address of a pointer, and that pointer
// is read out here.
O_DesignObject* ObjectAt(const O_Array* list, int32_t i) { return *list->At<O_DesignObject*>(i); }

// A quarter turn in 16.16 radians, as the turn of the Observer subtracts it.
constexpr Fixed QUARTER_TURN = 0x0001921F;

Fixed Along(const Vec3& v, int16_t axis) { return axis == 1 ? v.x : axis == 2 ? v.y : v.z; }

Vec3 Minus(const Vec3& a, const Vec3& b) { return {FixedSub(a.x, b.x), FixedSub(a.y, b.y), FixedSub(a.z, b.z)}; }

// The commit's undo group, begun with its first record: a drag that records
// nothing leaves the kept group (the last edit's undo) alone.
class OnDemandGroup {
public:
    explicit OnDemandGroup(const void* owner) : owner(owner) {}
    O_UndoRecord* AddRecord(int16_t type) {
        // The first call begins the group and later calls reuse it. The answer is null when no
        // group could be begun, so callers test the record before filling it in.
        if (!group) group = BeginUndoGroup(UNDO_MODE_OBJECTS, owner);
        return group ? group->AddRecord(type) : nullptr;
    }
    // Null until a record has been asked for, which CommitObjectDrag takes to mean that there is
    // nothing to execute.
    O_UndoGroup* Group() const { return group; }

private:
    const void* owner;
    O_UndoGroup* group = nullptr;
};

// What one tool's commit wrote, for the per-object steps after binding.
struct CommitPlan {
    bool leavesSelection = false;  // the tool takes the objects out of the selection
    bool newParent = false;        // a record 23 is among the templates
    bool perObjectNotice = false;  // reason 1012 for every object
    // 6 by default; 5 when the hide and lock tools take the objects out of the selection.
    int16_t noticeType = 6;
};

// Stores the outline index and the drag's two world points. The cast relies on the caller passing
// a type whose record is an O_ObjectDragUndo.
O_ObjectDragUndo* AddDrag(OnDemandGroup& group, int16_t type, int16_t index, const Vec3& from, const Vec3& to) {
    auto* r = static_cast<O_ObjectDragUndo*>(group.AddRecord(type));
    if (!r) return nullptr;
    r->SetIndex(index);
    r->SetVectors(from, to);
    return r;
}

// Goes into the group ahead of the drag record. On a free outline DragMovePoint and DragEdge shift
// just the point or edge, where a rectangle or regular polygon is reshaped as a whole.
void AddOutlineModeFree(OnDemandGroup& group, int16_t index) {
    if (auto* r = static_cast<O_ObjectModeUndo*>(group.AddRecord(UNDO_OUTLINE_MODE))) {
        r->SetIndex(index);
        r->SetMode(OUTLINE_FREE);
    }
}

// The two extrusion records by the side of the extrusion the view sees.
int16_t RangeRecordFor(const O_DesignObject* object, const OrthoView* view) {
    // The low 16 bits of the side decide: 2 picks the second end of the range, anything else the
    // first.
    return int16_t(object->ViewSide(view) & 0xFFFF) == 2 ? UNDO_RANGE_SECOND : UNDO_RANGE_FIRST;
}

}  // namespace

// Places the Observer directly and makes no undo record. The tool used before comes back even when
// there is no Observer.
void O_DesignPane::CommitObserverDrag(const Vec2& start, const Vec2& end) {
    observerDrag = 0;
    noBand = 0;
    if (observer) {
        // With recording off the move adds no point to the Observer's path; the state it had is
        // put back once the Observer is placed.
        const int16_t kept = DesignObserver.setRecording(observer, 0);
        if (currentTool == TOOL_OBSERVER_MOVE) {
            DesignObserver.moveInView(observer, view->PlaneToWorld(1, FixedSub(end.x, start.x), FixedSub(end.y, start.y)));
        } else {
            const Fixed dh = FixedSub(end.x, start.x), dv = FixedSub(end.y, start.y);
            // The drag's direction gives the turn and its length does not matter: (3, 3) and (9,
            // 9) both give pi/4.
            Fixed turn = (dh == 0 && dv == 0) ? 0 : DoubleToFixed(std::atan2(double(dv), double(dh)));
            // Heading 0 points up the view: in the views along y and z the
            // drag straight up is a quarter turn from the h axis.
            const int16_t axis = DepthAxis();
            if (axis == 2 || axis == 3) turn = FixedSub(turn, QUARTER_TURN);
            DesignObserver.turnToRadians(observer, view->MapRotation(1, {0, 0, turn}));
        }
        DesignObserver.setRecording(observer, kept);
    }
    // The tool is set back before the frame and the broadcast go out, so code that they reach
    // finds the pane already on the restored tool.
    const int16_t back = toolBeforeObserver;
    currentTool = back;
    if (frame) frame->KeyCommand(back, 0, 1);
    if (controller) controller->Broadcast(6, 1015);
}

void O_DesignPane::CommitDrag(int32_t flags) {
    // The first point of the path is the start and the last is the end. With one point they
    // coincide; with none both are (0, 0).
    const int32_t n = worldPoints->Count();
    if (dragItems->Count() == 0 && phase == PHASE_IDLE && !observerDrag) return;
    const Vec2 start = n > 0 ? *worldPoints->At<Vec2>(0) : Vec2{0, 0};
    const Vec2 end = n > 0 ? *worldPoints->At<Vec2>(n - 1) : start;
    if (currentTool == TOOL_OBSERVER_MOVE || currentTool == TOOL_OBSERVER_TURN) {
        CommitObserverDrag(start, end);
        return;
    }
    CommitObjectDrag(flags, start, end);
}

// The first dragged object decides which records are made, and those are then bound to every
// object in dragItems. The order is records, binding, Execute, per-object notices, broadcast.
void O_DesignPane::CommitObjectDrag(int32_t flags, const Vec2& startPlane, const Vec2& endPlane) {
    O_DesignObject* first = FirstDragged();
    if (!first) return;
    const bool ctrl = (flags & MOUSE_CTRL) != 0, shift = (flags & MOUSE_SHIFT) != 0;
    const bool moved = (stateBits & STATE_MOVED) != 0;
    const Vec3 start = view->PlaneToWorld(1, startPlane.x, startPlane.y);
    const Vec3 end = view->PlaneToWorld(1, endPlane.x, endPlane.y);
    const int16_t index = first->OutlineIndex(view);
    // Read now, because the loops below reset the hit kind to HIT_BODY.
    const uint16_t hit = first->GetHitKind();
    // True when the extrusion runs along the view's depth, so the outline is seen face on.
    const bool alongAxis = first->GetAxis() == DepthAxis();
    const int16_t tool = currentTool;

    // Picking up copies an object's look to the frame and alters no object, so it returns before a
    // group can begin.
    if (tool == TOOL_PICK_UP) {
        const int16_t side = ctrl ? 0 : 2;
        if (frame) frame->SetColorAndTexture(first->GetColor(side), first->GetTexture(side));
        dragItems->SetCount(0);
        return;
    }
    // A connection needs a target object. Released over nothing or over the world root, the drag
    // is dropped without a record or a notice.
    if (tool == TOOL_CONNECT && (!connectTarget || connectTarget == worldRoot)) {
        dragItems->SetCount(0);
        return;
    }

    CommitPlan plan;
    OnDemandGroup group(frame ? frame->UndoOwner() : nullptr);
    // The record that carries the tool's movement, kept so that the children flag is set in one
    // place after the switch.
    O_ObjectUndo* dragRecord = nullptr;
    switch (tool) {
    case TOOL_SELECT:
        plan.perObjectNotice = true;
        if (hit == HIT_VERTEX && moved) {
            if (ctrl) AddOutlineModeFree(group, index);
            dragRecord = AddDrag(group, UNDO_DRAG_POINT, index, start, end);
        } else if (hit == HIT_EDGE && alongAxis) {
            if (ctrl) AddOutlineModeFree(group, index);
            dragRecord = AddDrag(group, UNDO_DRAG_EDGE, index, start, end);
        } else if (hit == HIT_EDGE) {
            // The outline is seen from the side here, so the edge stands for one end of the
            // extrusion. Both points are cut down to their part along the axis: on axis 1 a drag
            // from (2, 5, 0) to (6, 9, 0) counts as 2 to 6.
            const int16_t axis = first->GetAxis();
            dragRecord = AddDrag(group, RangeRecordFor(first, view), index, first->AxisToWorld(0, 0, Along(start, axis)),
                                 first->AxisToWorld(0, 0, Along(end, axis)));
        } else if (hit == HIT_SIDE || hit == HIT_BODY) {
            plan.perObjectNotice = false;
            // A moved object goes into the group being edited, or under the world root when none
            // is open. If that container is the room, no parent record is made.
            O_DesignObject* container = editGroup ? editGroup : worldRoot;
            if (container && container != room) {
                if (auto* r = static_cast<O_ObjectUndo*>(group.AddRecord(UNDO_PARENT))) {
                    r->SetIndex(index);
                    r->SetSavedParent(container);
                    plan.newParent = true;
                }
            }
            dragRecord = AddDrag(group, UNDO_MOVE, index, start, end);
        } else if (hit == HIT_RANGE) {
            if (ctrl) AddOutlineModeFree(group, index);
            dragRecord = AddDrag(group, UNDO_MOVE_RANGE, index, start, end);
        }
        break;
    case TOOL_HIDE_BAND:
        // Hidden objects leave the selection; with Ctrl they get the no-render record instead and
        // stay selected. The lock tool below follows the same pattern.
        plan.leavesSelection = !ctrl;
        plan.noticeType = ctrl ? 6 : 5;
        group.AddRecord(ctrl ? UNDO_NO_RENDER : UNDO_HIDE);
        break;
    case TOOL_LOCK_BAND:
        plan.leavesSelection = !ctrl;
        plan.noticeType = ctrl ? 6 : 5;
        group.AddRecord(ctrl ? UNDO_TOGGLE_LOCKED : UNDO_LOCK);
        break;
    case TOOL_OUTLINE_POINTS:
        plan.perObjectNotice = true;
        if (hit == HIT_VERTEX || hit == HIT_EDGE) {
            const uint16_t mode = first->GetOutlineMode();
            // A rectangle cannot gain or lose a point and stay one, so it is freed first. A
            // regular polygon is freed too unless Ctrl is held, and then it is evened out again
            // with its new number of points.
            if (mode == OUTLINE_RECTANGLE || (mode == OUTLINE_REGULAR && !ctrl)) AddOutlineModeFree(group, index);
            AddDrag(group, hit == HIT_VERTEX ? UNDO_DELETE_POINT : UNDO_ADD_POINT, index, start, end);
        }
        break;
    case TOOL_CONNECT: {
        // A drag that ends where it began needs no move, but the turn and the link are still
        // recorded.
        if (start.x != end.x || start.y != end.y || start.z != end.z) dragRecord = AddDrag(group, UNDO_MOVE, index, start, end);
        Vec3 own{}, other{};
        first->FaceNormal(&own, first->GetHitFace());
        connectTarget->FaceNormal(&other, connectSurface);
        // Inside its target the dragged object meets the target's inner face.
        int16_t sign = first->FirstSolidAncestor() == connectTarget ? -1 : 1;
        // Ctrl reverses the choice: inside the target -1 becomes 1, and the object's own normal is
        // used as it stands.
        if (ctrl) sign = int16_t(-sign);
        if (sign < 0) own = {FixedNegate(own.x), FixedNegate(own.y), FixedNegate(own.z)};
        Vec3 turn{};
        AxisRotationBetween(&turn, own, other, DepthAxis());
        if (turn.x != 0 || turn.y != 0 || turn.z != 0) {
            if (auto* r = static_cast<O_ObjectRotateUndo*>(group.AddRecord(UNDO_ROTATE))) {
                r->SetIndex(index);
                // Both drag vectors hold the release point, as the move record already covers the
                // displacement. The second pair runs from no turn to the full one.
                r->SetVectors(end, end);
                r->SetSecondVectors({0, 0, 0}, turn);
            }
        }
        if (auto* r = static_cast<O_SurfaceLinkUndo*>(group.AddRecord(UNDO_CONNECT))) {
            // The index is the face that was hit, not the outline index the other records carry.
            r->SetIndex(first->GetHitFace());
            r->SetLink(connectTarget, connectSurface);
        }
        break;
    }
    case TOOL_ROTATE:
        if (moved) {
            if (auto* r = static_cast<O_ObjectRotateUndo*>(group.AddRecord(UNDO_ROTATE))) {
                r->SetIndex(index);
                r->SetVectors(start, end);
                r->SetSecondVectors(view->RotationForAngle(0), view->RotationForAngle(DegreesToRadians(angle)));
                dragRecord = r;
            }
        }
        break;
    case TOOL_SKEW:
        plan.perObjectNotice = true;
        if (moved && (hit == HIT_EDGE || (alongAxis && (hit == HIT_VERTEX || hit == HIT_SIDE || hit == HIT_BODY))))
            dragRecord = AddDrag(group, RangeRecordFor(first, view), index, start, end);
        break;
    case TOOL_RESIZE:
        plan.perObjectNotice = true;
        // The first two points are the pivot and the press, the last is the release. Each factor
        // is release over press, measured from the pivot: pivot 10, press 20 and release 40 give
        // 30 / 10 = 3.
        if (moved && worldPoints->Count() >= 2) {
            const Vec2 pivotPlane = *worldPoints->At<Vec2>(0), pressPlane = *worldPoints->At<Vec2>(1);
            Vec3 pivotWorld = view->PlaneToWorld(1, pivotPlane.x, pivotPlane.y);
            const Vec3 from = Minus(view->PlaneToWorld(1, pressPlane.x, pressPlane.y), pivotWorld);
            const Vec3 to = Minus(end, pivotWorld);
            auto ratio = [](Fixed now, Fixed was) {
                // An axis on which the press is level with the pivot has no ratio, and a factor of
                // 0 would flatten the object. Both cases count as 1.
                const Fixed f = was == 0 ? FIXED_ONE : FixedDiv(now, was);
                return f == 0 ? FIXED_ONE : f;
            };
            Vec3 f{ratio(to.x, from.x), ratio(to.y, from.y), ratio(to.z, from.z)};
            if (shift) {
                f.x = f.y = f.z = std::max({f.x, f.y, f.z});
                Vec2 centreOfItems;
                Fixed depth = 0;
                // The factor now applies along the depth too, and a plane point carries no depth,
                // so the pivot takes the one found from the items' bounds.
                ItemsBounds(&centreOfItems, &depth);
                pivotWorld = view->MapPoint(1, {pivotPlane.x, pivotPlane.y, depth});
            }
            if (auto* r = static_cast<O_ObjectScaleUndo*>(group.AddRecord(UNDO_SCALE))) {
                r->SetIndex(0);
                r->SetVectors(start, end);
                r->SetSecondVectors(f, pivotWorld);
                dragRecord = r;
            }
        }
        break;
    default: break;
    }
    if (dragRecord) dragRecord->SetWithChildren(ctrl ? 0 : 1);
    // Null when the tool asked for no record, for example a rotation without movement, or when no
    // group could be begun.
    O_UndoGroup* made = group.Group();
    if (!made) {
        // Nothing to record: the objects keep their selected state.
        for (int32_t i = 0; i < dragItems->Count(); ++i) ObjectAt(dragItems, i)->SetHitKind(HIT_BODY);
        dragItems->SetCount(0);
        return;
    }

    for (int32_t i = 0; i < dragItems->Count(); ++i) {
        O_DesignObject* o = ObjectAt(dragItems, i);
        if (plan.leavesSelection && selection) {
            const int32_t at = selection->Find(&o);
            if (at >= 0) selection->Delete(at);
        }
        // Every object must be bound before Execute, which runs once for the whole group after
        // this loop.
        made->BindTarget(o, nullptr, 1);
        // Objects of trace layers keep their container.
        if (plan.newParent && o->FirstSolidAncestor() == traceRoot) made->DropLastRecord(UNDO_PARENT);
        // Forgets which vertex, edge or side was hit. UndoObjectEdit reads a hit kind other than 0
        // as selected.
        o->SetHitKind(HIT_BODY);
        o->RefreshOutlines(1);
    }
    // The notices follow so that they describe the finished edit, and dragItems is emptied after
    // the last loop that needs it.
    made->Execute();
    if (plan.perObjectNotice && frame)
        for (int32_t i = 0; i < dragItems->Count(); ++i) frame->NotifyObject(ObjectAt(dragItems, i), 1012);
    dragItems->SetCount(0);
    if (controller) controller->Broadcast(plan.noticeType, 1002);
}
