// O_DesignPane: display, picking, the selection and its room rule, tracking,
// drag feedback and hints. The commits of the drags are in
// design_pane_commit.cpp, the command codes in design_pane_commands.cpp.
#include "design/design_pane.h"

#include <algorithm>
#include <initializer_list>

#include "core/array.h"
#include "design/design_menu.h"
#include "design/design_object.h"
#include "world/feature.h"
#include "world/surface.h"
#include "design/design_pane_observer.h"
#include "app/sounds.h"
#include "raster/port_services.h"

const char* const OBSERVER_HINT = "The Observer represents your eyes in the virtual world.";
const char* const SEPARATE_ROOMS_ALERT = "Can not select objects in separate rooms.";

namespace {

O_DesignObject* ObjectAt(const O_Array* list, int32_t i) { return *list->At<O_DesignObject*>(i); }

// The lists here hold object pointers as elements, so Find gets the address of the pointer and
// compares identity. A null list or a null object counts as not contained.
bool Contains(const O_Array* list, const O_DesignObject* object) {
    return list && object && list->Find(&object) >= 0;
}

// An object that is not in the list, or a null list, leaves everything unchanged, so callers need
// not test membership first.
void Remove(O_Array* list, const O_DesignObject* object) {
    const int32_t at = list ? list->Find(&object) : -1;
    if (at >= 0) list->Delete(at);
}

// Reads one slot of the binding record as the type the caller names. Nothing checks the type, so
// the slot constant and T must agree. A null record gives null.
template <class T>
T* Slot(const ViewBinding* record, int32_t slot) {
    return record ? reinterpret_cast<T*>(record->slots[slot]) : nullptr;
}

}  // namespace

// ---- Life

void O_DesignPane::Init(uint16_t flags) {
    O_EditPane::Init(flags);
    // The menus of the active window's panes join the menu bar.
    designMenu = new O_DesignMenu;
    // A nonzero result from the menu's Init means failure. The menu is then destroyed and the
    // pointer cleared, so the pane goes on without it and the append below is skipped.
    if (designMenu && designMenu->Init(this, this) != 0) {
        designMenu->Destroy();
        designMenu = nullptr;
    }
    if (designMenu && menuList) menuList->Append(designMenu);
}

void O_DesignPane::Destroy() {
    // The outline records in both trees are kept per view, so they are dropped here while view is
    // still at hand, before the base class is torn down.
    if (view) {
        if (worldRoot) worldRoot->DropOutlines(view);
        if (traceRoot) traceRoot->DropOutlines(view);
    }
    if (designMenu) designMenu->Destroy();
    designMenu = nullptr;
    O_EditPane::Destroy();
}

void O_DesignPane::AttachFrame(EditPaneController* controllerGiven) {
    O_EditPane::AttachFrame(controllerGiven);
    // A controller of another class gives a null frame here. The record and the four pointers
    // below then become null as well, which is why the other methods test them before use.
    frame = dynamic_cast<DesignPaneController*>(controllerGiven);
    const ViewBinding* record = frame ? frame->ViewRecord() : nullptr;
    worldRoot = Slot<O_DesignObject>(record, VIEW_BINDING_ROOT);
    traceRoot = Slot<O_DesignObject>(record, VIEW_BINDING_TRACE_ROOT);
    selection = Slot<O_Array>(record, VIEW_BINDING_SELECTION);
    observer = Slot<O_RenderContext>(record, VIEW_BINDING_OBSERVER);
    // Drawing and picking work on per-view outline records, so both trees get theirs as soon as
    // the roots are known. Destroy is the counterpart that drops them.
    if (view) {
        if (worldRoot) worldRoot->EnsureOutlines(view);
        if (traceRoot) traceRoot->EnsureOutlines(view);
    }
    editGroup = worldRoot;
}

void O_DesignPane::Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) {
    O_EditPane::Layout(rect, positions, mode, shrunk);
    // The centring below is done once. A call without a frame or a rectangle leaves laidOut clear,
    // so a later layout can still do it, while layouts after that keep the user's scroll position.
    if (laidOut || !frame || !rect) return;
    // The middle is relative to the pane's own corner: with left 100 and right 500 it is 300 - 100
    // = 200.
    laidOut = 1;
    // The home point comes to the pane centre and becomes the zoom centre.
    const Point middle{int16_t((rect->left + rect->right) / 2 - rect->left),
                       int16_t((rect->top + rect->bottom) / 2 - rect->top)};
    const Vec2 home = view->WorldToPlane(frame->HomePoint());
    PanBy(home, PixelToWorld(middle.x, middle.y, 1));
    zoomCentre = home;
    // Converted after the pan, because the pan changes the pixel at which the home point falls.
    editPoints[EDIT_POINT_ZOOM_CENTRE] = WorldToPixel(home.x, home.y, 1);
}

void O_DesignPane::GetContentBounds(Rect* rect) {
    // Without a frame both corners stay at the origin, so the bounds shrink to a single point.
    Vec3 low{}, high{};
    if (frame) frame->WorldBounds(&low, &high);
    const Vec3 a = view->MapPoint(0, low), b = view->MapPoint(0, high);
    const int16_t ah = int16_t(RoundFixed(a.x)), av = int16_t(RoundFixed(a.y));
    const int16_t bh = int16_t(RoundFixed(b.x)), bv = int16_t(RoundFixed(b.y));
    // The mapping may swap the order of the two corners, so each axis is sorted again. With v up,
    // top takes the larger value: corners (10, 40) and (-5, -20) give left -5, top 40, right 10,
    // bottom -20.
    if (rect) *rect = {std::min(ah, bh), std::max(av, bv), std::max(ah, bh), std::min(av, bv)};
    O_WorldView::GetContentBounds(rect);
}

void O_DesignPane::ViewChanged() {
    // Both trees' outlines are refreshed before the base class reacts and before the broadcast, so
    // whoever draws in response finds them matching the changed view.
    if (worldRoot) worldRoot->RefreshOutlines(2);
    if (traceRoot) traceRoot->RefreshOutlines(2);
    O_WorldView::ViewChanged();
    if (controller) controller->Broadcast(7, 1024);
}

// ---- Queries

int16_t O_DesignPane::DepthAxis() const { return view ? view->DepthAxis() : 3; }

// With nothing selected the answer is the world root, not null. A caller that needs a real
// selection must check the count itself.
O_DesignObject* O_DesignPane::FirstSelected() const {
    return selection && selection->Count() > 0 ? ObjectAt(selection, 0) : worldRoot;
}

O_DesignObject* O_DesignPane::FirstDragged() const {
    return dragItems && dragItems->Count() > 0 ? ObjectAt(dragItems, 0) : nullptr;
}

// Joins the world boxes of the dragged objects and maps the centre of the joint box into the view:
// x and y become the point, z the depth. Without dragged objects the base class supplies the point
// and the depth is 0.
void O_DesignPane::ItemsBounds(Vec2* point, Fixed* depth) {
    if (!dragItems || dragItems->Count() == 0) {
        *point = O_EditPane::ItemsBounds();
        *depth = 0;
        return;
    }
    // The limits start inverted at the 16-bit extremes, so the first box replaces them on all
    // three axes. In worldBox, entries 0 to 2 are the low corner and 3 to 5 the high one, in whole
    // units.
    int32_t low[3] = {32767, 32767, 32767}, high[3] = {-32768, -32768, -32768};
    for (int32_t i = 0; i < dragItems->Count(); ++i) {
        const O_DesignObject* o = ObjectAt(dragItems, i);
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min<int32_t>(low[k], o->worldBox[k]);
            high[k] = std::max<int32_t>(high[k], o->worldBox[k + 3]);
        }
    }
    // In 32 bits: the boxes' span reaches 65535.
    Vec3 centre;
    Fixed* c[3] = {&centre.x, &centre.y, &centre.z};
    // Half the span is added to the low side: low -30000 and high 32000 span 62000, so the centre
    // is -30000 + 31000 = 1000. The multiplication then turns whole units into fixed point.
    for (int k = 0; k < 3; ++k) *c[k] = Fixed(low[k] + ((high[k] - low[k]) >> 1)) * FIXED_ONE;
    const Vec3 inView = view->MapPoint(0, centre);
    *point = {inView.x, inView.y};
    *depth = inView.z;
}

Vec2 O_DesignPane::ItemsBounds() {
    Vec2 point;
    Fixed depth;
    ItemsBounds(&point, &depth);
    return point;
}

// Turns a pixel band into whole view units. The corners are sorted, so the band may be dragged in
// any direction: corners that map to (12, 80) and (3, 95) give left 3, top 95, right 12, bottom
// 80.
Rect O_DesignPane::BandToView(const Rect& band) const {
    const Vec2 a = PixelToWorld(band.left, band.top, 1), b = PixelToWorld(band.right, band.bottom, 1);
    return {int16_t(RoundFixed(std::min(a.x, b.x))), int16_t(RoundFixed(std::max(a.y, b.y))),
            int16_t(RoundFixed(std::max(a.x, b.x))), int16_t(RoundFixed(std::min(a.y, b.y)))};
}

Vec3 O_DesignPane::ObserverPosition() const { return observer ? DesignObserver.position(observer) : Vec3{0, 0, 0}; }

// ---- Drawing

void O_DesignPane::DrawContent(int16_t kind) {
    // Kinds 10 and 11 leave out the selection marks and the Observer, and kind 11 leaves out the
    // trace tree too. The base class still draws its part last for all kinds.
    if (kind == 10) {
        for (O_DesignObject* root : {worldRoot, traceRoot})
            if (root) root->RefreshOutlines(1), root->DrawInView(view);
        for (O_DesignObject* root : {worldRoot, traceRoot})
            if (root) root->RefreshOutlines(1);
    } else if (kind == 11) {
        if (worldRoot) worldRoot->DrawInView(view);
    } else {
        // The order sets what lies on top: world tree, trace tree, selection marks, then the
        // Observer.
        for (O_DesignObject* root : {worldRoot, traceRoot})
            if (root) root->DrawInView(view);
        DrawSelection(nullptr);
        if (observer) DesignObserver.draw(observer, view);
    }
    O_EditPane::DrawContent(kind);
}

// A given object is drawn as selected whatever its hit kind. With null the whole selection is
// walked, and objects whose hit kind is not HIT_BODY are passed over.
void O_DesignPane::DrawSelection(O_DesignObject* object) {
    BeginDraw();
    if (object) {
        object->DrawSelection(view);
        return;
    }
    if (!selection) return;
    for (int32_t i = 0; i < selection->Count(); ++i) {
        O_DesignObject* o = ObjectAt(selection, i);
        if (o && o->GetHitKind() == HIT_BODY) o->DrawSelection(view);
    }
}

void O_DesignPane::DrawObserver() {
    if (!observer || !Handle()) return;
    BeginDraw();
    DesignObserver.drawMoved(observer, view);
}

void O_DesignPane::DrawNewObject(O_DesignObject* object) {
    if (!object) return;
    // An object created after AttachFrame may have no record for this view yet, and the refresh
    // and drawing below depend on one.
    object->EnsureOutlines(view);
    object->RefreshOutlines(1);
    BeginDraw();
    // The Observer is drawn both before and after the object, so it is the last of the two to be
    // painted. Keep the calls as a pair.
    if (observer) DesignObserver.draw(observer, view);
    object->DrawInView(view);
    if (observer) DesignObserver.draw(observer, view);
    if (Contains(selection, object) && object->GetHitKind() == HIT_BODY) object->DrawSelection(view);
}

void O_DesignPane::RedrawFeatures(O_Array* list) {
    if (!list || list->Count() == 0) return;
    for (int32_t i = 0; i < list->Count(); ++i) {
        O_Feature* feature = *list->At<O_Feature*>(i);
        // Every feature's outline is brought up to date even when the pane has no handle, so a
        // later draw finds it ready. Only the painting below needs the handle.
        if (feature) DesignFeatures.ensureOutline(feature, view), DesignFeatures.refreshOutlines(feature, 1);
    }
    if (!Handle()) return;
    // The object to redraw is found from the first feature alone, through its surface. The list is
    // therefore expected to hold features of a single object.
    O_Feature* first = *list->At<O_Feature*>(0);
    O_Surface* surface = first ? first->owner : nullptr;
    auto* object = surface ? static_cast<O_DesignObject*>(surface->owner) : nullptr;
    if (!object) return;
    // Drawn as unselected: the selection highlight is not part of the redraw.
    const uint16_t kept = object->GetHitKind();
    // The hit kind is changed only for the duration of the draw and put back right after it. A
    // return added in between would lose the object's selection mark.
    object->SetHitKind(HIT_NOTHING);
    BeginDraw();
    object->DrawInView(view);
    object->SetHitKind(kept);
}

void O_DesignPane::ScrollToObject(O_DesignObject* object) {
    if (!object) return;
    // The centre of the box on each axis, in whole units and rounded down: a box from 10 to 21
    // gives 10 + 5 = 15.
    const int32_t h = object->worldBox[0] + ((object->worldBox[3] - object->worldBox[0]) >> 1);
    const int32_t v = object->worldBox[1] + ((object->worldBox[4] - object->worldBox[1]) >> 1);
    const int32_t d = object->worldBox[2] + ((object->worldBox[5] - object->worldBox[2]) >> 1);
    const Vec2 target = view->WorldToPlane({Fixed(h) * FIXED_ONE, Fixed(v) * FIXED_ONE, Fixed(d) * FIXED_ONE});
    PanBy(target, PixelToWorld(centre.x, centre.y, 1));
    Update(3);
}

// ---- Selection

void O_DesignPane::EmptySelection() {
    if (!selection || selection->Count() == 0) return;
    // The frame is handed the list itself, so it must be told before the count drops to 0.
    // Afterwards it could no longer see which objects were deselected.
    if (frame) frame->SelectionChanged(nullptr, selection);
    for (int32_t i = 0; i < selection->Count(); ++i) ObjectAt(selection, i)->SetHitKind(HIT_NOTHING);
    selection->SetCount(0);
}

// With clear set, the object replaces the selection; otherwise its membership is flipped. From {A,
// B}, (A, 1) leaves {A}, (A, 0) leaves {B} and (C, 0) gives {A, B, C} if the room rule allows it.
// The result is 1 only when that rule refuses the object.
int16_t O_DesignPane::ToggleSelect(O_DesignObject* object, int16_t clear) {
    if (!selection) return 0;
    bool handled = false;
    if (clear && selection->Count() > 0) {
        EmptySelection();
    } else if (Contains(selection, object)) {
        // On removal the frame hears of it while the object is still listed and marked. On adding,
        // further down, it hears after both have been set.
        if (frame) frame->SelectionChanged(object, nullptr);
        object->SetHitKind(HIT_NOTHING);
        Remove(selection, object);
        handled = true;
    }
    // Neither root is ever selected: a press on empty space answers one.
    const bool root = !object || object == worldRoot || object == traceRoot;
    if (!handled && !root) {
        // The room is the first solid ancestor, and the newcomer is compared with the first
        // selected object only. Objects whose ancestor is the trace root are exempt, so trace
        // contents can be selected together with objects of a room.
        if (selection->Count() > 0) {
            const O_Object3D* mine = object->FirstSolidAncestor();
            const O_Object3D* theirs = ObjectAt(selection, 0)->FirstSolidAncestor();
            if (mine != theirs && mine != traceRoot && theirs != traceRoot) {
                // The pick that led here may have marked the object, so a refusal takes the mark
                // off again. Otherwise it would look hit without being in the selection.
                object->SetHitKind(HIT_NOTHING);
                ShowAlert(SEPARATE_ROOMS_ALERT);
                return 1;
            }
        }
        selection->Append(&object);
        object->SetHitKind(HIT_BODY);
        if (frame) frame->SelectionChanged(object, nullptr);
    }
    if (frame) frame->SetDocumentFlag(nullptr);
    BeginDraw();
    return 0;
}

void O_DesignPane::SelectAll(int16_t on) {
    // A null object counts as a root and is never added, so this call just empties the selection.
    // The toggles below therefore add objects and cannot remove earlier ones.
    ToggleSelect(nullptr, 1);
    if (!on) return;
    for (O_DesignObject* root : {worldRoot, traceRoot}) {
        if (!root) continue;
        for (int32_t i = 0; i < root->ChildCount(); ++i)
            ToggleSelect(static_cast<O_DesignObject*>(root->Child(i)), 0);
    }
}

void O_DesignPane::SelectInRect(const Rect& band, int32_t flags) {
    // The outlines' boxes are whole view units, v up.
    const Rect rect = BandToView(band);
    const int16_t mode = (currentTool == TOOL_LOCK_BAND && (flags & MOUSE_CTRL)) ? PICK_LOCKED : PICK_PLAIN;
    O_Array* found = NewArray(0, sizeof(O_DesignObject*), 8);
    // Without the temporary list the method stops before it touches the selection, which stays as
    // it was.
    if (!found) return;
    for (O_DesignObject* root : {worldRoot, traceRoot}) {
        // The container starts at null for each root, so what the marquee settled on in the world
        // tree does not limit the search in the trace tree.
        O_DesignObject* container = nullptr;
        if (root) root->MarqueeSelect(found, rect, &container, view, mode);
    }
    // The old selection goes for all tools, including those that do not select. It must be emptied
    // before the loop below, where an object still selected would be toggled off.
    ToggleSelect(nullptr, 1);
    if (currentTool == TOOL_SELECT) {
        for (int32_t i = 0; i < found->Count(); ++i) ToggleSelect(ObjectAt(found, i), 0);
    } else if (currentTool == TOOL_HIDE_BAND || currentTool == TOOL_LOCK_BAND) {
        // Hiding and locking by rubber band: the caught objects are the drag.
        found->CopyTo(dragItems);
        modifiers = flags;
        CommitDrag(flags);
    }
    found->Destroy();
}

// ---- Pick

int16_t O_DesignPane::PickObserver(Point point, int32_t flags) {
    Point onGlyph = point;
    if (!observer || !DesignObserver.hitTest(observer, view, &onGlyph)) return 0;
    // The drag starts from the point as hitTest leaves it, which may differ from the raw press.
    Edit(EP_ANCHOR) = Edit(EP_CURRENT) = Edit(EP_PREVIOUS) = onGlyph;
    previousAngle = angle;
    // Kept so that MouseUp can put the user's tool back. Until then the pane and the frame both
    // run on the temporary Observer tool.
    toolBeforeObserver = currentTool;
    currentTool = (flags & MOUSE_CTRL) ? TOOL_OBSERVER_TURN : TOOL_OBSERVER_MOVE;
    if (frame) frame->KeyCommand(currentTool, 0, 1);
    const Vec2 at = view->WorldToPlane(ObserverPosition());
    if (worldPoints->Count() > 0)
        worldPoints->Set(0, &at);
    else
        worldPoints->Append(&at);
    // The drag has no objects, and it is no rubber band.
    noBand = 1;
    observerDrag = 1;
    return 1;
}

int16_t O_DesignPane::PickAt(Point point, int32_t flags) {
    // Cleared first, so every return without a usable hit leaves no dragged objects. An Observer
    // press also leaves the list empty although it answers HIT_BODY.
    dragItems->SetCount(0);
    const bool shift = (flags & MOUSE_SHIFT) != 0;
    // The Observer first: a press on its glyph moves it, with Ctrl turns it.
    if (PickObserver(point, flags)) return HIT_BODY;
    O_DesignObject* pressed = nullptr;
    int16_t result = 0;
    bool fromSelection = false;
    if (selection) {
        // Selected objects are tried first, in list order, so their vertices and edges can be
        // grabbed even where another object would win a fresh pick. The handle is set anew for
        // each one because BeginEdit writes to it.
        for (int32_t i = 0; i < selection->Count() && !pressed; ++i) {
            O_DesignObject* o = ObjectAt(selection, i);
            Vec2 handle = PixelToWorld(point.x, point.y, 1);
            const uint16_t kind = o->BeginEdit(point, &handle, view);
            if (kind) pressed = o, result = int16_t(kind), fromSelection = true;
        }
    }
    if (!pressed) {
        const int16_t filter = (currentTool == TOOL_LOCK_BAND && (flags & MOUSE_CTRL)) ? PICK_LOCKED : PICK_PLAIN;
        O_DesignObject* picked = worldRoot ? worldRoot->Pick(point, view, filter) : nullptr;
        // The trace tree is asked only when the world tree finds nothing better than its own root.
        if ((!picked || picked == worldRoot) && traceRoot) picked = traceRoot->Pick(point, view, filter);
        if (picked == worldRoot || picked == traceRoot) picked = nullptr;
        // The pick clears the hit kind of every object it missed: what stays
        // selected keeps its mark.
        if (selection)
            for (int32_t i = 0; i < selection->Count(); ++i) ObjectAt(selection, i)->SetHitKind(HIT_BODY);
        if (ToggleSelect(picked, shift ? 0 : 1)) return PICK_REFUSED;
        // The hit kind is read after the toggle. A newly selected object therefore answers
        // HIT_BODY wherever it was pressed, and one that Shift just removed answers 0 and starts
        // no drag.
        if (picked) pressed = picked, result = int16_t(picked->GetHitKind());
    } else if (shift) {
        // Shift on an already selected object removes it, and the press ends there without a drag.
        ToggleSelect(pressed, 0);
        pressed = nullptr, result = 0;
    }
    if (result) {
        // The pressed object's room bounds the drag: its children are the candidates that
        // TrackConnectTarget searches.
        O_Object3D* ancestor = pressed->FirstSolidAncestor();
        room = ancestor ? static_cast<O_DesignObject*>(ancestor) : worldRoot;
        roomList = room ? room->children : nullptr;
    }
    bool whole = false;
    if (result) result = ResultForTool(result, pressed, fromSelection, &whole);
    if (result) {
        // With three objects selected and the select tool, a press on a body drags all three,
        // while a press on a vertex drags just the pressed object.
        if (whole && selection)
            selection->CopyTo(dragItems);
        else
            dragItems->Append(&pressed);
        if (worldPoints->Count() > 0) firstDragPoint = *worldPoints->At<Vec2>(0);
    }
    return result;
}

// Translates what was hit into what the current tool can use. An answer of 0 cancels the press,
// whole asks for the entire selection to be dragged, and tools not listed keep the hit as it is.
int16_t O_DesignPane::ResultForTool(int16_t result, O_DesignObject* pressed, bool fromSelection, bool* whole) {
    switch (currentTool) {
    case TOOL_SELECT: *whole = result == HIT_SIDE || result == HIT_BODY; break;
    case TOOL_HIDE_BAND:
    case TOOL_PICK_UP:
    case TOOL_LOCK_BAND: result = result ? HIT_BODY : 0; break;
    // These tools accept only an object that was selected before this press, so a first click
    // selects and a second one acts.
    case TOOL_EDIT_SURFACE:
    case TOOL_LIGHTING:
    case TOOL_VUVAZU: result = fromSelection ? HIT_BODY : 0; break;
    case TOOL_OUTLINE_POINTS:
        result = (result == HIT_VERTEX || result == HIT_EDGE) && pressed->OutlineKind(view) == OUTLINE_FOOTPRINT
                     ? HIT_BODY
                     : 0;
        break;
    case TOOL_CONNECT:
        // A connection starts from a face, so an edge or side hit counts only when it names one.
        // The face index stays on the object while its hit kind becomes HIT_BODY.
        if ((result == HIT_EDGE || result == HIT_SIDE) && pressed->GetHitFace() >= 0) {
            if (!Contains(selection, pressed)) ToggleSelect(pressed, 1);
            pressed->SetHitKind(HIT_BODY);
            room = worldRoot;
            result = HIT_BODY;
        } else {
            result = 0;
        }
        break;
    // Vertices and bodies can be skewed on a footprint outline only, edges on any outline, and a
    // side hit is dropped.
    case TOOL_SKEW:
        if (result == HIT_VERTEX || result == HIT_BODY)
            result = pressed->OutlineKind(view) == OUTLINE_FOOTPRINT ? result : 0;
        else if (result != HIT_EDGE)
            result = 0;
        break;
    case TOOL_RESIZE:
        result = result ? HIT_BODY : 0;
        *whole = true;
        break;
    default: break;
    }
    return result;
}

int16_t O_DesignPane::ToolClass(int16_t tool, int16_t step) {
    switch (tool) {
    case TOOL_HIDE_BAND:
    case TOOL_OUTLINE_POINTS:
    case TOOL_LOCK_BAND:
    case TOOL_SKEW: return TOOLS_SELECT;
    // Connect's press is MouseDown's own.
    case TOOL_CONNECT: return step == STEP_PRESS ? TOOLS_NONE : TOOLS_SELECT;
    // These tools do nothing on press or while dragging; their pick happens when the button is
    // released.
    case TOOL_LIGHTING:
    case TOOL_VUVAZU:
    case TOOL_PICK_UP: return step == STEP_RELEASE ? TOOLS_RELEASE_PICK : TOOLS_NONE;
    default: return O_EditPane::ToolClass(tool, step);
    }
}

void O_DesignPane::MouseDown(Point point, int32_t flags) {
    O_EditPane::MouseDown(point, flags);
    if (currentTool != TOOL_CONNECT) return;
    // What an earlier drag left as its target is cleared before the pick, so tracking starts
    // without a preferred candidate.
    editGroup = worldRoot;
    connectTarget = nullptr;
    connectSurface = -1;
    SelectDrag(Edit(EP_RAW), flags, STEP_PRESS);
    if (dragItems->Count() > 0) TrackSelection(Edit(EP_CURRENT), flags, 3);
}

void O_DesignPane::MouseUp(Point point, int32_t flags) {
    // The base class finishes the drag while currentTool still names the Observer tool. Restoring
    // the tool first would make it finish under the wrong one.
    O_EditPane::MouseUp(point, flags);
    if (!observerDrag) return;
    observerDrag = 0;
    noBand = 0;
    currentTool = toolBeforeObserver;
    if (frame) frame->KeyCommand(toolBeforeObserver, 0, 1);
}

void O_DesignPane::OpenEditor() {
    O_DesignObject* first = FirstDragged();
    if (currentTool == TOOL_PICK_UP) {
        if (first) CommitDrag(modifiers);
        ResetDrag(1);
        return;
    }
    if (!first) return;
    // A group is not opened on a surface; dropping it from the dragged objects ends the action.
    if (first->kind == KIND_GROUP) {
        dragItems->SetCount(0);
        return;
    }
    const int32_t surface = first->GetHitFace();
    if (surface < 0 || !first->GetSurface(surface)) return;
    // Copied before the base class runs, so the choice of editor below does not depend on what
    // that call does to currentTool.
    const int16_t tool = currentTool;
    O_EditPane::OpenEditor();
    const int16_t kind = tool == TOOL_EDIT_SURFACE ? 65 : tool == TOOL_LIGHTING ? 68 : tool == TOOL_VUVAZU ? 66 : 0;
    if (kind && frame) frame->OpenEditorOn(kind, first, surface, scale);
}

// ---- Tracking

void O_DesignPane::TrackSelection(Point point, int32_t flags, int16_t trackPhase) {
    O_DesignObject* first = FirstDragged();
    if (!first || !roomList || roomList->Count() == 0) return;
    if (currentTool == TOOL_SELECT && !(flags & MOUSE_CTRL) && editGroup)
        TrackEditGroup(first, point, trackPhase);
    else if (currentTool == TOOL_CONNECT)
        TrackConnectTarget(first, point);
}

void O_DesignPane::TrackEditGroup(O_DesignObject* first, Point point, int16_t trackPhase) {
    // Vertex and edge drags reshape the object where it stands, so they do not look for a new
    // container.
    if (first->GetHitKind() != HIT_SIDE && first->GetHitKind() != HIT_BODY) return;
    O_DesignObject* found = editGroup->FindContainerAt(first, view, point, dragItems);
    // Out of the current group: the search climbs toward the root.
    for (O_DesignObject* group = editGroup; !found && group && group->kind != KIND_PLACEHOLDER;) {
        O_Object3D* up = group->FirstSolidAncestor();
        group = up ? static_cast<O_DesignObject*>(up) : nullptr;
        if (group) found = group->FindContainerAt(first, view, point, dragItems);
    }
    if (!found) found = worldRoot;
    O_DesignObject* previous = editGroup;
    editGroup = found;
    // In phase 0 the handles are redrawn only when the group changes, switched off on the old one
    // and on for the new. Phases 2 and 4 draw them even if it is the same group.
    if (trackPhase == 0 && found != previous) {
        previous->DrawHandles(view, 0);
        found->DrawHandles(view, 1);
    } else if (trackPhase == 2 || trackPhase == 4) {
        found->DrawHandles(view, 1);
    }
}

void O_DesignPane::TrackConnectTarget(O_DesignObject* first, Point point) {
    // Answers the surface of the candidate under the pointer, or -1. The dragged object itself,
    // kinds without geometry, locked or hidden objects and those failing the extent test along the
    // view's depth axis are ruled out before the hit test.
    auto usable = [&](O_DesignObject* candidate) -> int16_t {
        if (!candidate || candidate == first || candidate->kind >= KIND_NO_GEOMETRY) return -1;
        if (candidate->LockHideState() & (DESIGN_LOCKED | DESIGN_HIDDEN)) return -1;
        if (!(first->CompareExtent(candidate, DepthAxis()) & 2)) return -1;
        return candidate->HitEdges(point, view);
    };
    O_DesignObject* target = nullptr;
    // The current target is tested first and kept while it still qualifies, so the choice does not
    // flicker where candidates overlap.
    int16_t surface = usable(connectTarget);
    if (surface >= 0) target = connectTarget;
    for (int32_t i = 0; !target && i < roomList->Count(); ++i) {
        O_DesignObject* c = ObjectAt(roomList, i);
        if (c == connectTarget) continue;
        if ((surface = usable(c)) >= 0) target = c;
    }
    // The enclosing room itself is the last resort, after its children. The world root is never a
    // target this way.
    O_Object3D* ownRoom = first->FirstSolidAncestor();
    if (!target && ownRoom && ownRoom != worldRoot && ownRoom != connectTarget) {
        O_DesignObject* r = static_cast<O_DesignObject*>(ownRoom);
        if ((surface = usable(r)) >= 0) target = r;
    }
    if (target) target->hitFace = surface;
    // The sound marks any change, including the loss of a target.
    if (target != connectTarget) PlaySoundKind(0);
    connectTarget = target;
    // Target and surface change together: the surface is -1 exactly when there is no target.
    connectSurface = target ? surface : int16_t(-1);
    editGroup = target ? target : worldRoot;
}

// ---- Feedback

int16_t O_DesignPane::DragFeedback(int32_t flags) {
    const Point press = Edit(EP_ANCHOR), last = Edit(EP_PREVIOUS);
    const int16_t ctrl = (flags & MOUSE_CTRL) ? DRAG_FLAG_CTRL : 0;
    // An Observer drag has no dragged objects, so it is handled before the loop, which would draw
    // nothing for it.
    if (currentTool == TOOL_OBSERVER_MOVE || currentTool == TOOL_OBSERVER_TURN) {
        if (observer) DesignObserver.drawFeedback(observer, view, last, currentTool);
        return 1;
    }
    if (currentTool == TOOL_ROTATE) {
        drawing::MoveTo(press.x, press.y);
        drawing::LineTo(last.x, last.y);
    }
    O_DesignObject* first = FirstDragged();
    // Stays 1 unless the select, connect or skew feedback replaces it. With several objects the
    // last one's answer is returned.
    int16_t answer = 1;
    for (int32_t i = 0; i < dragItems->Count(); ++i) {
        O_DesignObject* o = ObjectAt(dragItems, i);
        switch (currentTool) {
        case TOOL_SELECT:
        case TOOL_CONNECT: {
            // A vertex follows the pointer; everything else moves by the drag.
            const Point from = (first && first->GetHitKind() == HIT_VERTEX) ? last : press;
            answer = o->DragFeedback(last, from, press, ctrl, view);
            break;
        }
        case TOOL_HIDE_BAND:
        // All three points are the press, so the displacement is zero and the outlines are shown
        // in place.
        case TOOL_LOCK_BAND: o->DragFeedback(press, press, press, ctrl, view); break;
        case TOOL_OUTLINE_POINTS: o->VertexFeedback(last, view); break;
        case TOOL_ROTATE:
            // The outline turns about the press point, not its own centre.
            if (const ViewOutline* r = o->RecordFor(view))
                o->RotateFeedback({press.x + pixelOriginH - r->centreH, press.y + pixelOriginV - r->centreV}, angle, view);
            break;
        case TOOL_SKEW: answer = o->ResizeFeedback(last, press, press, ctrl, view); break;
        case TOOL_RESIZE: o->ScaleFeedback(Edit(EP_PIVOT), factors.x, factors.y, view); break;
        default: break;
        }
    }
    return answer;
}

// ---- Hints

void O_DesignPane::UpdateHint(Point point, int32_t flags) {
    if (phase != PHASE_IDLE) return;
    const bool ctrl = (flags & MOUSE_CTRL) != 0;
    // The hit test may change the point it is given, so it works on a copy and ShowHint still gets
    // the real pointer position.
    Point probe = point;
    const char* hint = "";
    if (observer && DesignObserver.hitTest(observer, view, &probe)) {
        hint = OBSERVER_HINT;
    } else {
        const char* zoomOut = "Click to zoom out from an area by a factor of two.";
        const char* zoomIn = "Click to zoom into an area by a factor of two.";
        // The controller's tool takes precedence over the pane's own copy, which serves when there
        // is no controller.
        const int16_t tool = controller ? controller->CurrentTool() : currentTool;
        switch (tool) {
        case TOOL_SELECT: hint = "Click on an object to select and reshape it. Drag to select multiple objects."; break;
        case TOOL_EDIT_SURFACE:
            hint = "Click on a surface to edit it, or click on the edge of an object to edit that surface.";
            break;
        // Ctrl reverses the zoom direction, so the two texts change places.
        case TOOL_ZOOM_OUT: hint = ctrl ? zoomIn : zoomOut; break;
        case TOOL_ZOOM_IN: hint = ctrl ? zoomOut : zoomIn; break;
        case TOOL_RESIZE: hint = "Click an object and drag its handles to resize it."; break;
        case TOOL_ROTATE: hint = "Click an object and drag around in a circle to change its rotation."; break;
        default: break;
        }
    }
    // Called even when the text is empty, as for tools with no hint of their own, so the previous
    // tool's text is not simply left standing.
    ShowHint(point, visible, hint);
}
