// O_DesignFrame: the Design View's parts, depth range, view switch, rulers,
// keys, titles and the routing of notices.
#include "design/design_frame.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/button_list.h"
#include "app/button_pane.h"
#include "app/tool_group.h"
#include "app/window.h"
#include "core/array.h"
#include "design/design_document.h"
#include "design/design_object.h"
#include "design/view_indexes.h"
#include "design/view_makers.h"
#include "document/notices.h"
#include "document/preferences.h"

namespace {

// Per axis the smaller and the larger of two corners.
void OrderCorners(const Vec3& a, const Vec3& b, Vec3* minimum, Vec3* maximum) {
    *minimum = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    *maximum = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The comparison is exact on the raw values, so ApplyPreferences sees even the smallest change of
// a corner as a new depth range.
bool SameCorner(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Halfway between two 16.16 values; the range may be wider than a Fixed
// can hold.
Fixed Midpoint(Fixed minimum, Fixed maximum) {
    // The difference is taken in 64 bits and only the result is narrowed, which fits because it
    // lies between the two ends. For -2.0 and 5.0 the raw values are -131072 and 327680: half of
    // the difference 458752 is 229376, and the sum 98304 is 1.5.
    return Fixed(int64_t(minimum) + ((int64_t(maximum) - int64_t(minimum)) >> 1));
}

// Adding half a unit before the shift rounds to the nearest whole, with halves going up: 2.5 gives
// 3 and -2.5 gives -2. The sum is made in 64 bits so that adding the half cannot overflow a large
// value.
int16_t RoundedWhole(Fixed v) { return int16_t((int64_t(v) + 0x8000) >> 16); }

// The shape buttons a double click would apply to the selected prisms.
bool IsShapeKey(int16_t glyph) {
    // These are the six glyphs of ShapeChoice's table and 110, which that table leaves to its
    // default pair. KeyCommand uses the test to keep a shape button from replacing the current
    // tool.
    for (int16_t g : {102, 103, 104, 105, 107, 110, 111})
        if (g == glyph) return true;
    return false;
}

// Reasons of the routing tables besides document/notices.h's: the info
// strip's fields, and the second kind of ruler-mark change.
constexpr int16_t NOTICE_INFO_FIELDS = 1005;
constexpr int16_t NOTICE_MARKS = 1035;

// SetTitle indexes this with the view code less 1, so the order must follow the codes from
// VIEW_TOP to VIEW_LEFT.
const char* const VIEW_NAMES[] = {"Top", "Bottom", "Front", "Back", "Right", "Left"};

}  // namespace

void InstallDesignFrameMaker() {
    InstallCommanderMaker(MAKER_DESIGN_VIEW, []() -> O_Commander* { return new O_DesignFrame; });
    InstallFramePartServices();
}

// The cast gives null both when there is no forward target and when the target is some other kind
// of commander, so callers have to test the result. Code that needs only a commander, such as
// Forward, uses ForwardTarget directly.
O_DesignDocument* O_DesignFrame::Document() const { return dynamic_cast<O_DesignDocument*>(ForwardTarget()); }

// ---- life

void O_DesignFrame::FillViewRecord() {
    ViewBinding* record = Binding();
    O_DesignDocument* d = Document();
    if (!record || !d) return;
    // Entries the document has not bound yet come from the document itself.
    const struct {
        int32_t slot;
        const void* entry;
    } entries[] = {{VIEW_BINDING_ROOT, d->Root()},
                   {VIEW_BINDING_TRACE_ROOT, d->parts.traceContainer},
                   {VIEW_BINDING_SELECTION, d->parts.addedObjects},
                   {VIEW_BINDING_OBSERVER, d->Observer()},
                   {VIEW_BINDING_LAYERS, d->parts.layers}};
    // Only a zero slot is filled, so an entry the document has already bound wins. A null entry is
    // stored as zero and therefore leaves its slot counting as unbound.
    for (const auto& e : entries)
        if (!record->slots[e.slot]) record->slots[e.slot] = reinterpret_cast<uintptr_t>(e.entry);
}

void O_DesignFrame::Init(O_Object* ownerObject) {
    // The pane takes its roots, selection and Observer from the record as it
    // is attached, inside the base's Init.
    FillViewRecord();
    O_EditorFrame::Init(ownerObject);
    static const int16_t OWN[] = {PART_DESIGN_TOOL_SET, PART_SHAPE_TOOL_SET, PART_TOOL_PAIR,  PART_POLYGON_GROUP,
                                  PART_TRANSFORM_TOOL_SET, PART_LAYER_PANE, PART_DEPTH_RULER, PART_VIEW_BUTTON};
    // The frame's own parts are asked for only after the base has been initialised. A part that
    // cannot be made leaves its field null, and the steps below test for that.
    AskForParts(OWN, int32_t(std::size(OWN)));
    if (O_DesignDocument* d = Document()) {
        if (!worldRoot) worldRoot = d->Root();
        if (pane && !pane->selection) pane->selection = d->parts.addedObjects;
        // A negative index means that none has been taken yet, so a second Init keeps the first
        // one. The index comes from the document's list and has to go back there, which Destroy
        // does.
        if (viewIndex < 0) SetViewIndex(TakeViewIndex(d->viewIndexes));
    }
    for (FrameRuler* r : {horizontalRuler, verticalRuler})
        if (r) r->CreateSizeMarks();
    if (depthRuler) depthRuler->BindView(view);
    SyncRulers(SYNC_PLANE_RULERS | SYNC_DEPTH_RULER | SYNC_DEPTH_RANGE);
    // SyncRulers has filled the cache through DepthRange if there was a ruler to mark. Dropping it
    // here makes the next query read the preferences again.
    depthLoaded = 0;
}

// The casts store null when the part is null or not of the expected class. A new kind of part
// needs its case here as well as in Init's list, otherwise it falls through to the base.
void O_DesignFrame::StorePart(int16_t partKind, O_Object* part) {
    switch (partKind) {
    case PART_DESIGN_TOOL_SET: mainToolSet = dynamic_cast<O_ToolGroup*>(part); break;
    case PART_SHAPE_TOOL_SET: shapeToolSet = dynamic_cast<O_ToolGroup*>(part); break;
    case PART_TRANSFORM_TOOL_SET: subclassTools = dynamic_cast<O_ToolGroup*>(part); break;
    case PART_DEPTH_RULER: depthRuler = dynamic_cast<FrameRuler*>(part); break;
    case PART_VIEW_BUTTON: break;  // held by the document only
    default: O_EditorFrame::StorePart(partKind, part); break;
    }
}

void O_DesignFrame::Destroy() {
    O_DesignDocument* d = Document();
    if (O_DesignPane* p = DesignPane()) {
        // A closing document frees its trace container before its views: a
        // root the document no longer holds is gone, and its records with it.
        if (d && p->traceRoot != d->parts.traceContainer) p->traceRoot = nullptr;
        // The world root gets the same test as the trace root: a pointer that differs from the
        // document's root may be stale and must not be followed below.
        if (d && p->worldRoot != d->Root()) p->worldRoot = nullptr;
        if (p->view) {
            // The outline records are kept by view index, so they are dropped while the view still
            // exists and before its index is given back. Otherwise the next view to take that
            // index could meet records left over from this one.
            if (p->worldRoot) p->worldRoot->DropOutlines(p->view);
            if (p->traceRoot) p->traceRoot->DropOutlines(p->view);
        }
    }
    if (d && viewIndex >= 0) FreeViewIndex(d->viewIndexes, viewIndex);
    // With the index back at -1, a second call does not free the same index twice, and by then
    // another view may hold it.
    viewIndex = -1;
    // The base frees the mark list only while the frame owns it: once the
    // design defaults' list is adopted it stays theirs.
    O_EditorFrame::Destroy();
}

// A negative index is kept in the frame only, and the view never receives it.
void O_DesignFrame::SetViewIndex(int16_t index) {
    viewIndex = index;
    if (view && index >= 0) view->SetIndex(index);
}

O_EditPane* O_DesignFrame::CreatePane() { return new O_DesignPane; }

// Null is a normal answer here, so code that uses the tool sets or the depth ruler has to test
// them first, as SetActiveKind and SetViewCode do.
O_Object* O_DesignFrame::MakePart(O_Commander* requester, int16_t partKind) {
    switch (partKind) {
    // The tool sets, the depth ruler and the view button have no class in
    // this program yet: the document gets none.
    case PART_DESIGN_TOOL_SET:
    case PART_SHAPE_TOOL_SET:
    case PART_DEPTH_RULER:
    case PART_VIEW_BUTTON:
    case PART_TRANSFORM_TOOL_SET: return nullptr;
    default: return O_EditorFrame::MakePart(requester, partKind);
    }
}

void O_DesignFrame::Layout(int16_t id, Rect* rect, int16_t mode) {
    if (id != LAYOUT_VIEW_BUTTON_WINDOW) {
        O_EditorFrame::Layout(id, rect, mode);
        return;
    }
    // The window for the view button is placed by the client area of the pane's owner. If the pane
    // or its owner is absent, the rectangle stays as the caller passed it.
    if (rect && pane && pane->owner) pane->owner->GetScreenClientRect(rect);
}

// ---- depth range

void O_DesignFrame::LoadDepthRange(int16_t) {
    const O_Preferences* prefs = GetPreferences();
    const O_DesignPrefs* design = prefs ? prefs->design : nullptr;
    // A file may hold the near corner beyond the far one on any axis: the
    // cache is always ordered, or new prisms would come out inverted.
    if (design) OrderCorners(design->depthNear, design->depthFar, &depthMinimum, &depthMaximum);
    // The cache counts as loaded even without design preferences; it then keeps its former values
    // until something clears this field. With preferences, corners (0, 5, 0) and (10, -5, 2) give
    // the minimum (0, -5, 0) and the maximum (10, 5, 2).
    depthLoaded = 1;
}

// The maximum comes first in the parameters, and either pointer may be null. An axis outside 1 to
// 3 leaves both outputs untouched, which is why callers set them to zero beforehand.
void O_DesignFrame::DepthRange(Fixed* maximum, Fixed* minimum, int16_t axis) {
    if (!depthLoaded) LoadDepthRange(0);
    if (axis < 1 || axis > 3) return;
    if (maximum) *maximum = AxisComponent(depthMaximum, axis);
    if (minimum) *minimum = AxisComponent(depthMinimum, axis);
}

void O_DesignFrame::SetDepthRange(Fixed a, Fixed b, int16_t coordinate) {
    O_Preferences* prefs = GetPreferences();
    O_DesignPrefs* design = prefs ? prefs->design : nullptr;
    if (!design || !view) return;
    // The coordinate counts the view's axes while the preferences hold world corners. Both corners
    // are therefore mapped into the view, changed in that one coordinate and mapped back, so the
    // other two keep their extent.
    Vec3 first = view->MapPoint(0, design->depthNear), second = view->MapPoint(0, design->depthFar);
    SetAxisComponent(&first, coordinate, a);
    SetAxisComponent(&second, coordinate, b);
    // The values may come in either order, and a view may also reverse an axis. If it negates this
    // one, 3 and 8 return to the world as -3 and -8, and the stored near and far values become -8
    // and -3.
    OrderCorners(view->MapPoint(1, first), view->MapPoint(1, second), &design->depthNear, &design->depthFar);
    // The range is stored in the shared preferences, so this frame's cache is reloaded at once.
    // Another frame keeps its old copy until a notice clears its depthLoaded.
    LoadDepthRange(0);
}

void O_DesignFrame::DepthRangePixels(Rect* out) {
    if (!out) return;
    if (!depthLoaded) LoadDepthRange(0);
    // The view may reverse the depth axis, so the world minimum can have the larger view depth and
    // the two are compared again. Depths of -2.5 and 3.25 put 3 in the second field and -2 in the
    // fourth; the other two are 0.
    const Fixed a = view ? view->MapPoint(0, depthMinimum).z : 0, b = view ? view->MapPoint(0, depthMaximum).z : 0;
    *out = {0, RoundedWhole(std::max(a, b)), 0, RoundedWhole(std::min(a, b))};
}

int16_t O_DesignFrame::ShapeChoice(int16_t* shapeKind, int16_t* ends) {
    // Without a shape tool set the glyph is 0, which matches no row of the table, so the outputs
    // take the defaults.
    const int16_t glyph = shapeToolSet ? SelectedToolGlyphSplit(shapeToolSet, 3) : 0;
    struct Choice {
        int16_t glyph, kind, ends;
    };
    // Glyph 104, for example, gives kind 4 and ends 2. A glyph without a row, such as 110, keeps
    // kind 1 and ends 3. The return value does not depend on the table: it is the glyph's distance
    // from SHAPE_BUTTON_FIRST.
    static const Choice CHOICES[] = {{102, 4, 3}, {103, 4, 1}, {104, 4, 2}, {105, 2, 3}, {107, 2, 1}, {111, 2, 2}};
    int16_t k = 1, e = 3;
    for (const Choice& c : CHOICES)
        if (c.glyph == glyph) k = c.kind, e = c.ends;
    if (shapeKind) *shapeKind = k;
    if (ends) *ends = e;
    return int16_t(glyph - SHAPE_BUTTON_FIRST);
}

// ---- view code, rulers, zoom, title

void O_DesignFrame::SetViewCode(int16_t code) {
    // Choosing the view already shown does nothing, so neither the zoom centre nor the rulers
    // move.
    if (!view || !pane || code == view->ViewCode()) return;
    // 1-2. The selection's centre (or the pane centre's point) in world order.
    const Vec3 world = ReferencePoint();
    // This pixel has to be read before the zoom centre is overwritten in step 4. ReferencePoint
    // likewise has to run before the view changes, because it maps its point back to the world
    // through the old view.
    const Point kept = pane->WorldToPixel(pane->zoomCentre.x, pane->zoomCentre.y, 1);
    // 3. The new view, and every outline record of it.
    view->SetViewCode(code);
    if (O_DesignObject* root = dynamic_cast<O_DesignObject*>(worldRoot)) root->RefreshOutlines(2);
    // 4. That point becomes the zoom centre, shown where the zoom centre was.
    const Vec3 seen = view->MapPoint(0, world);
    pane->zoomCentre = {seen.x, seen.y};
    // If the old zoom centre was shown at pixel (200, 150), the reference point is moved to that
    // same pixel. Turning the view thus keeps the selection in sight instead of jumping to another
    // part of the world.
    pane->PanBy(pane->zoomCentre, pane->PixelToWorld(kept.x, kept.y, 1));
    // 5. The depth ruler on the new depth axis, in the middle of the range.
    const int16_t axis = view->DepthAxis();
    // The zeros stand if DepthRange refuses the axis, and the ruler would then scroll to 0.
    Fixed maximum = 0, minimum = 0;
    DepthRange(&maximum, &minimum, axis);
    if (depthRuler) {
        depthRuler->SetUnitAxis(axis);
        depthRuler->ScrollToWorld(Midpoint(minimum, maximum));
    }
    // 6.
    O_EditorFrame::SetViewCode(code);
}

Vec3 O_DesignFrame::ReferencePoint() {
    Vec2 point = {0, 0};
    Fixed depth = 0;
    O_DesignPane* p = DesignPane();
    if (p && p->dragItems) {
        // The pane measures its working list: the selection goes there for
        // the measure only.
        p->dragItems->SetCount(0);
        // Whatever the working list held is discarded, so this must not be called while a drag
        // still needs it. The list is emptied again after the measure so that the selection is not
        // mistaken for dragged items.
        for (int32_t i = 0; p->selection && i < p->selection->Count(); ++i) p->dragItems->Append(p->selection->ElementAt(i));
        p->ItemsBounds(&point, &depth);
        p->dragItems->SetCount(0);
    } else if (pane) {
        // Without a design pane or its working list, the middle of the pane serves instead, at
        // view depth 0.
        point = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
    }
    return view ? view->MapPoint(1, Vec3{point.x, point.y, depth}) : Vec3{point.x, point.y, depth};
}

void O_DesignFrame::AxisChanged() {
    // The axis is set before SyncRulers runs, because the size mark is looked up by the axis the
    // ruler reports. In the other order the ruler would show the range of its former axis.
    if (depthRuler && view) depthRuler->SetUnitAxis(view->DepthAxis());
    O_EditorFrame::AxisChanged();
    SyncRulers(SYNC_PLANE_RULERS | SYNC_DEPTH_RULER | SYNC_DEPTH_RANGE);
}

// The flags are of two sorts. SYNC_DEPTH_RANGE and SYNC_ORIGIN say what to bring up to date, and
// the two ruler flags say where, so neither sort does anything alone. SYNC_PLANE_RULERS with
// SYNC_ORIGIN moves the origin on the horizontal and vertical rulers only. SYNC_SIZE_MARKS needs
// no ruler flag.
void O_DesignFrame::SyncRulers(int16_t flags) {
    if (flags & SYNC_DEPTH_RANGE) {
        auto sizeMark = [this](FrameRuler* r) {
            if (!r) return;
            Fixed maximum = 0, minimum = 0;
            DepthRange(&maximum, &minimum, r->UnitAxis());
            r->SetSizeMark(minimum, maximum);
        };
        if (flags & SYNC_DEPTH_RULER) sizeMark(depthRuler);
        if (flags & SYNC_PLANE_RULERS) sizeMark(horizontalRuler), sizeMark(verticalRuler);
    }
    if (flags & SYNC_ORIGIN) {
        const O_Preferences* prefs = GetPreferences();
        // Without design preferences the rulers show the world's zero point.
        const Vec3 origin = prefs && prefs->design ? prefs->design->home : Vec3{0, 0, 0};
        auto show = [&origin](FrameRuler* r) {
            if (r) r->ShowPosition(AxisComponent(origin, r->UnitAxis()));
        };
        if (flags & SYNC_PLANE_RULERS) show(horizontalRuler), show(verticalRuler);
        if (flags & SYNC_DEPTH_RULER) show(depthRuler);
    }
    if (flags & SYNC_SIZE_MARKS) SyncSizeMarks();
}

void O_DesignFrame::RefreshDepthRuler() {
    if (!depthRuler) return;
    // Used when the ruler may have been attached elsewhere: it takes this frame as owner, then the
    // view's depth axis, and only then the marks, which depend on that axis.
    depthRuler->SetOwner(this);
    if (view) depthRuler->SetUnitAxis(view->DepthAxis());
    SyncRulers(SYNC_DEPTH_RULER | SYNC_DEPTH_RANGE | SYNC_ORIGIN);
    if (depthRuler->owner) depthRuler->OwnerResized();
}

void O_DesignFrame::SetZoom(double zoom, int16_t keepCentre) {
    O_EditorFrame::SetZoom(zoom, keepCentre);
    // This follows the base call so that the depth ruler copies the scale the horizontal ruler has
    // after the zoom, not before it.
    if (depthRuler && horizontalRuler) depthRuler->SetScaleParts(horizontalRuler->ScaleParts());
}

// The argument is ignored, since the title follows from the view code, as in "Top View". Callers
// may pass null. Without a view, or with a code outside the six, the present title stays.
void O_DesignFrame::SetTitle(const char*) {
    const int16_t code = view ? view->ViewCode() : 0;
    if (code < VIEW_TOP || code > VIEW_LEFT) return;
    char text[32];
    std::snprintf(text, sizeof text, "%s %s", VIEW_NAMES[code - 1], "View");
    O_EditorFrame::SetTitle(text);
}

// ---- window states and keys

void O_DesignFrame::SetActiveKind(int16_t state) {
    // These two states leave the tool sets and the depth ruler bound as they are; every other
    // state binds them to this frame again.
    if (state != ACTIVE_END_DRAWING && state != ACTIVE_NO_REBIND) {
        if (toolStripHolder && mainToolSet && toolStripHolder->Buttons() != mainToolSet)
            toolStripHolder->SetButtons(mainToolSet);
        if (mainToolSet) {
            SetButtonFlyoutAt(mainToolSet, 1, toolPair);
            SetButtonFlyoutAt(mainToolSet, 3, polygonGroup);
            SetButtonFlyoutAt(mainToolSet, 8, subclassTools);
        }
        if (shapeToolSet) {
            shapeToolSet->SetOwner(this);
            if (shapeStripHolder && shapeStripHolder->Buttons() != shapeToolSet) shapeStripHolder->SetButtons(shapeToolSet);
        }
        RefreshDepthRuler();
    }
    // Dotted fills stay fixed to the world: the pattern's origin follows the
    // view's.
    if (view && reserved == 0) DesignDrawing.setDotPattern(int16_t(view->originH), int16_t(view->originV));
    O_EditorFrame::SetActiveKind(state);
    switch (state) {
    case ACTIVE_SAME_KIND:
        // Without a tool set there is nothing to choose again: the tool stays.
        if (mainToolSet) {
            // Clearing the tool first makes KeyCommand see no polygon or resize as the former
            // tool, so choosing the same button again does not cancel a drawing.
            currentTool = 0;
            KeyCommand(int16_t(SelectedToolGlyph(mainToolSet, 0)), 0, TOOL_CLICK);
        }
        break;
    case ACTIVE_END_DRAWING:
    case ACTIVE_OTHER_KIND:
    case ACTIVE_NO_REBIND:
        if (depthRuler) depthRuler->OwnerResized();
        break;
    case ACTIVE_OPENED: {
        // Asking for the window opens it: only a depth ruler goes there.
        O_Window* window = depthRuler ? WindowFor(LAYOUT_VIEW_BUTTON_WINDOW) : nullptr;
        // The ruler is added only to an empty window, so opening again does not put it there
        // twice.
        if (window && window->PaneCount() == 0) window->AddPane(depthRuler);
        SetTitle(nullptr);
        break;
    }
    default: break;
    }
    // The frame reports to itself: MenuCommand answers this pair by clearing depthLoaded, so the
    // depth range is read afresh after each change of state.
    MenuCommand(reinterpret_cast<uintptr_t>(this), NOTICE_TYPE_ACTIVATION, NOTICE_DESIGN_VIEW, 0);
}

void O_DesignFrame::KeyCommand(int16_t glyph, int32_t flags, int16_t kind) {
    // The former tool is noted first because the lines below may replace it. The cancelling at the
    // end depends on what was under way, not on the key just pressed.
    const int16_t before = currentTool;
    const bool shapeButton = IsShapeKey(glyph);
    if (glyph == TOOL_OBSERVER_MOVE || glyph == TOOL_OBSERVER_TURN || glyph == TOOL_CONNECT || glyph == 400) {
        currentTool = glyph;
    } else if (!shapeButton) {
        O_EditorFrame::KeyCommand(glyph, flags, kind);
    }
    // A shape button only chooses: the pane has no edit yet that reshapes
    // the selected prisms on a double click.
    // A polygon or a resize under way ends with any key, even the same tool.
    if (before == TOOL_POLYGON || before == TOOL_RESIZE) {
        // This also runs for a shape button, although that leaves currentTool alone: glyph 104
        // pressed during a polygon ends the polygon. The zoom box mode is looked at only when
        // neither a polygon nor a resize was active.
        if (pane) pane->CancelDrawing();
    } else if (glyph != TOOL_ZOOM_BOX && zoomBoxMode) {
        SetZoomBoxMode(0);
    }
}

// ---- notices from the frame's parts

void O_DesignFrame::Forward(uintptr_t sender, int16_t type, int16_t reason, int16_t data) {
    if (O_Commander* document = ForwardTarget()) document->Broadcast(sender, type, reason, data);
}

// Notices from the frame's parts come in here and mostly go up to the document, while Notify takes
// those that come down. The result is 1 for a type handled here and 0 for an unknown one; for a
// key it is the base's answer.
int16_t O_DesignFrame::MenuCommand(uintptr_t sender, int16_t type, int16_t reason, int16_t data) {
    switch (type) {
    case NOTICE_TYPE_KEY: return O_EditorFrame::MenuCommand(sender, type, reason, data);
    case NOTICE_TYPE_BEFORE:
        if (reason != NOTICE_LAYERS) Forward(sender, type, reason, data);
        else if (layerList && layerList->NewLayer()) Forward(sender, type, reason, data);
        return 1;
    case NOTICE_TYPE_AFTER:
        switch (reason) {
        case NOTICE_LAYERS:
            // A layer event goes on to the document as a change of objects, and only when
            // LayerListEvent answers 1.
            if (LayerListEvent(CurrentLayer(), 4, NOTICE_LAYERS) == 1) Forward(sender, type, NOTICE_OBJECTS, data);
            break;
        case NOTICE_DESIGN_VIEW: depthRuler = nullptr; break;  // the ruler has gone
        case NOTICE_POINT_MARK:
        case NOTICE_MARKS: break;
        default: Forward(sender, type, reason, data); break;
        }
        return 1;
    case NOTICE_TYPE_VIEW:
        switch (reason) {
        case NOTICE_LAYERS:
            if (layerList) layerList->Update(UPDATE_RANGE);
            break;
        case NOTICE_FRAME_COMMAND:
            // The cache is dropped before the notice goes up, so anything that asks for the depth
            // range while it is being passed on gets the new one.
            depthLoaded = 0;
            Forward(sender, type, reason, data);
            break;
        // The notice goes up under another reason and with sender 0, so receivers do not see which
        // part it came from.
        case NOTICE_INFO_FIELDS: Forward(0, type, NOTICE_FRAME_COMMAND, data); break;
        case NOTICE_COLOUR: PaneColour(); break;
        case NOTICE_TEXTURE: PaneTexture(); break;
        case NOTICE_GROUP: break;
        case NOTICE_VIEW_2D:
            if (pane) pane->Update(UPDATE_PAINT);
            if (depthRuler) depthRuler->Update(UPDATE_PAINT);
            SetZoomBoxMode(0);
            break;
        default: Forward(sender, type, reason, data); break;
        }
        return 1;
    case NOTICE_TYPE_CONTENT:
        switch (reason) {
        case NOTICE_LAYERS:
            if (layerList) layerList->Update(UPDATE_RANGE);
            Forward(sender, type, reason, data);
            break;
        case NOTICE_FRAME_COMMAND:
            depthLoaded = 0;
            Forward(0, type, reason, 0);
            if (depthRuler) depthRuler->Update(UPDATE_PAINT);
            break;
        case NOTICE_COLOUR:
            if (designColorBar) designColorBar->Update(UPDATE_PAINT);
            PaneColour();
            break;
        case NOTICE_TEXTURE: PaneTexture(); break;
        case NOTICE_GROUP: break;
        // A changed layer list is passed on as a view notice about objects, which makes a frame
        // receiving it through Notify redraw its pane.
        case NOTICE_LAYER_LIST: Forward(0, NOTICE_TYPE_VIEW, NOTICE_OBJECTS, data); break;
        case NOTICE_ORIGIN_MARK:
            ShowRulerPoint();
            Forward(0, type, reason, 0);
            break;
        default: Forward(sender, type, reason, data); break;
        }
        return 1;
    case NOTICE_TYPE_ACTIVATION:
        switch (reason) {
        case NOTICE_FRAME_COMMAND:
        case NOTICE_DESIGN_VIEW: depthLoaded = 0; break;
        case NOTICE_VIEW_2D: PaletteButton(0, TOOL_COMMAND_SWAP); break;
        default: Forward(sender, type, reason, data); break;
        }
        return 1;
    default: return 0;
    }
}

// ---- notices from the document

void O_DesignFrame::RedrawPane(int16_t type) {
    if (pane) pane->Update(type);
}

void O_DesignFrame::RelayPane() {
    if (pane) pane->OwnerResized();
}

void O_DesignFrame::AdoptMarkList() {
    const O_Preferences* prefs = GetPreferences();
    O_Array* shared = prefs && prefs->design ? prefs->design->marks : nullptr;
    // The list belongs to the design preferences and is only borrowed, so the frame must not free
    // it. The comparison avoids setting a list that is already in use.
    if (shared && shared != markList) SetMarkList(shared, 0);
}

void O_DesignFrame::Notify(uintptr_t sender, int16_t type, int16_t reason, int16_t data) {
    const bool fromThis = sender == reinterpret_cast<uintptr_t>(this);
    switch (type) {
    case NOTICE_TYPE_DOCUMENT:
        switch (reason) {
        case NOTICE_OBJECTS: RelayPane(); break;
        case NOTICE_PATH_POINT: RedrawObserver(); break;
        case NOTICE_LOADED:
            if (colorBar) {
                colorBar->Attach(this);
                colorBar->Update(UPDATE_PAINT);
            }
            // A loaded document needs the colour bar and the pane attached first. After that it
            // goes through the same steps as a new one.
            if (pane) pane->AttachFrame(this);
            [[fallthrough]];
        case NOTICE_NEW_DOCUMENT:
            AdoptMarkList();
            SyncSizeMarks();
            if (layerList) layerList->SetDocument(this);
            // Setting the present zoom again changes no value but runs SetZoom's whole path,
            // including the copy of the scale to the depth ruler.
            SetZoom(Zoom(), 1);
            // Sent to itself, this notice repaints the pane and the depth ruler and leaves the
            // zoom box mode.
            MenuCommand(reinterpret_cast<uintptr_t>(this), NOTICE_TYPE_VIEW, NOTICE_VIEW_2D, 0);
            break;
        default: break;
        }
        break;
    case NOTICE_TYPE_BEFORE:
        // The frame that sent the notice does not redraw here. The notice after the change has no
        // such test, so then the sender redraws too.
        if ((reason == NOTICE_EDIT_PANE || reason == NOTICE_OBJECTS) && !fromThis) RedrawPane(UPDATE_RANGE);
        break;
    case NOTICE_TYPE_AFTER:
        if (reason == NOTICE_EDIT_PANE || reason == NOTICE_OBJECTS) RedrawPane(UPDATE_RANGE);
        else if (reason == NOTICE_LAYERS) RelayPane();
        break;
    case NOTICE_TYPE_VIEW:
        switch (reason) {
        case NOTICE_OBJECTS:
        case NOTICE_LAYER_LIST: RedrawPane(UPDATE_RANGE); break;
        case NOTICE_LAYERS: RedrawPane(UPDATE_PAINT); break;
        case NOTICE_FRAME_COMMAND: depthLoaded = 0; break;
        case NOTICE_INFO_FIELDS:
            if (infoStrip) infoStrip->Update(UPDATE_RANGE);
            break;
        case NOTICE_COLOUR:
            if (colorBar) colorBar->Update(UPDATE_PAINT);
            break;
        case NOTICE_PATH_POINT: RedrawObserver(); break;
        default: break;
        }
        break;
    case NOTICE_TYPE_CONTENT: NotifyContent(sender, reason, data); break;
    case NOTICE_TYPE_ACTIVATION:
        switch (reason) {
        case NOTICE_OBJECTS:
        case NOTICE_VUVAZU: RelayPane(); break;
        case NOTICE_LAYERS:
            if (layerList) layerList->OwnerResized();
            break;
        case NOTICE_FRAME_COMMAND: depthLoaded = 0; break;
        case NOTICE_VIEW_2D:
            currentTool = TOOL_SELECT;
            PaletteButton(0, TOOL_COMMAND_SELECT);
            break;
        case NOTICE_PATH_POINT: RedrawObserver(); break;
        case NOTICE_PASTED:
            for (FrameRuler* r : {horizontalRuler, verticalRuler})
                if (r) r->SetPointer(0);
            RelayPane();
            break;
        default: break;
        }
        break;
    default: break;
    }
}

void O_DesignFrame::NotifyContent(uintptr_t sender, int16_t reason, int16_t data) {
    auto redrawRulers = [this](int16_t type) {
        for (FrameRuler* r : {horizontalRuler, verticalRuler})
            if (r) r->Update(type);
    };
    switch (reason) {
    case NOTICE_EDIT_PANE:
    case NOTICE_OBJECTS:
    case NOTICE_LAYER_LIST: RedrawPane(UPDATE_RANGE); break;
    case NOTICE_FRAME_COMMAND:
        // The cache must be dropped before SyncRulers, which would otherwise set the size marks
        // from the old range.
        depthLoaded = 0;
        SyncRulers(SYNC_PLANE_RULERS | SYNC_DEPTH_RULER | SYNC_DEPTH_RANGE);
        redrawRulers(-1);
        if (depthRuler) depthRuler->Update(-1);
        break;
    case NOTICE_INFO_FIELDS:
        if (infoStrip) infoStrip->Update(UPDATE_RANGE);
        break;
    case NOTICE_COLOUR:
        if (colorBar) colorBar->Update(UPDATE_RANGE);
        break;
    case NOTICE_TEXTURE:
        if (textureNameBar) textureNameBar->Update(UPDATE_RANGE);
        break;
    case NOTICE_PATH_POINT: RedrawObserver(); break;
    // For this reason the sender is the address of the pressed object and the data its clear
    // argument. NOTICE_OPEN_SURFACE likewise passes the address of a SurfaceNotice, so the sender
    // can be read only together with the reason.
    case NOTICE_PRESSED_OBJECT: PressedObject(sender, data); break;
    case NOTICE_OPEN_SURFACE:
        if (const SurfaceNotice* s = reinterpret_cast<const SurfaceNotice*>(sender))
            OpenEditorFor(s->object, s->surface, Vec3{0, 0, 0}, COMMANDER_KIND_SURFACE_EDITOR);
        break;
    case NOTICE_ORIGIN_MARK:
        SyncRulers(SYNC_PLANE_RULERS | SYNC_DEPTH_RULER | SYNC_ORIGIN);
        redrawRulers(-1);
        if (depthRuler) depthRuler->Update(UPDATE_PAINT);
        RedrawPane(UPDATE_PAINT);
        break;
    case NOTICE_DISPLAY: ApplyPreferences(GetPreferences(), 0); break;
    case NOTICE_POINT_MARK:
    case NOTICE_MARKS:
        SyncRulers(SYNC_PLANE_RULERS | SYNC_SIZE_MARKS);
        redrawRulers(-1);
        RedrawPane(UPDATE_PAINT);
        break;
    default: break;
    }
}

// ---- preferences

void O_DesignFrame::ApplyPreferences(O_Preferences* prefs, int16_t force) {
    O_EditorFrame::ApplyPreferences(prefs, force);
    if (!prefs) return;
    // The later assignment wins: a new colour followed by a new snap setting ends at 2, and the
    // ruler is laid out again instead of only repainted.
    int16_t change = 0;  // 1 a colour, 2 flags or unit
    const O_EditPrefs* e = prefs->edit;
    if (depthRuler && e && (force || e->GetChanged() != PREF_UNCHANGED)) {
        const struct {
            int16_t which;
            Colour colour;
        } colours[] = {{RULER_COLOUR_SECOND, e->colour1},
                       {RULER_COLOUR_MARK, e->colour3},
                       {RULER_COLOUR_AXIS3, e->colour4},
                       {RULER_COLOUR_AXIS2, e->colour5}};
        for (const auto& c : colours) {
            const Colour now = depthRuler->MarkColour(c.which);
            if (now.red != c.colour.red || now.green != c.colour.green || now.blue != c.colour.blue)
                depthRuler->SetMarkColour(c.which, c.colour), change = 1;
        }
        const int16_t snap = (e->flags & EDIT_SNAP_TO_GRID) ? 1 : 0;
        if (depthRuler->Snap() != snap) depthRuler->SetSnap(snap), change = 2;
        // The flags are 19, or 27 when bit 8 is set in the edit preferences. They are compared as
        // a whole, so an unchanged setting causes no new layout.
        const uint16_t flags = uint16_t(19 | ((e->flags & 0x8) ? 8 : 0));
        if (depthRuler->DisplayFlags() != flags) depthRuler->SetDisplayFlags(flags), change = 2;
    }
    const O_DesignPrefs* d = prefs->design;
    if (d && (force || d->GetChanged() != PREF_UNCHANGED)) {
        Vec3 minimum, maximum;
        // The corners are ordered before the comparison because the cache is. A file with inverted
        // corners would otherwise look changed each time.
        OrderCorners(d->depthNear, d->depthFar, &minimum, &maximum);
        if (!depthLoaded || !SameCorner(minimum, depthMinimum) || !SameCorner(maximum, depthMaximum)) {
            LoadDepthRange(0);
            SyncRulers(SYNC_PLANE_RULERS | SYNC_DEPTH_RULER | SYNC_DEPTH_RANGE);
            RedrawRulers();
        }
        // This stands outside the test above because the origin can change while the depth range
        // stays the same.
        SyncRulers(SYNC_PLANE_RULERS | SYNC_ORIGIN);
        RedrawRulers();
    }
    const O_UnitPrefs* u = prefs->units;
    if (depthRuler && u && (force || u->GetChanged() != PREF_UNCHANGED)) {
        // The unit is taken from the horizontal ruler so that the rulers agree; the preferences
        // are used directly only when there is no such ruler.
        depthRuler->SetUnit(horizontalRuler ? horizontalRuler->Unit()
                                            : UnitForCode(u->unitCode, u->customFlag, u->rulerScale, u->customAbbreviation));
        change = 2;
    }
    if (!depthRuler) return;
    if (change == 1) depthRuler->Update(UPDATE_PAINT);
    if (change == 2) depthRuler->OwnerResized();
}

// ---- objects and the pane

void O_DesignFrame::ObjectNotice(int16_t type, int16_t reason, O_DesignObject* object) {
    // A track point concerns all design views and goes through the document, even with a null
    // object. A new object is drawn in this frame's pane alone, and other reasons are ignored.
    if (reason == NOTICE_TRACK_POINT) {
        TellDesignViews(type, object);
    } else if (reason == NOTICE_NEW_OBJECT) {
        if (O_DesignPane* p = DesignPane(); p && object) p->DrawNewObject(object);
    }
}

void O_DesignFrame::ObjectNotice(int16_t type, int16_t reason, O_Object3D* object) {
    ObjectNotice(type, reason, dynamic_cast<O_DesignObject*>(object));
}

void O_DesignFrame::RedrawSelection(O_Object3D* object, O_Array* list) {
    // An object that is not a design object becomes null in the cast, and the other overload then
    // draws the list instead.
    RedrawSelection(dynamic_cast<O_DesignObject*>(object), list);
}

void O_DesignFrame::SetDocumentFlag(O_DesignObject* value) {
    // The document keeps the object's address as a plain integer, and DocumentFlag casts it back
    // to the same type. Both have to keep using O_DesignObject, or the pointer would be misread.
    if (O_DesignDocument* d = Document()) d->SetSharedViewValue(reinterpret_cast<uintptr_t>(value));
}

O_DesignObject* O_DesignFrame::DocumentFlag() {
    const O_DesignDocument* d = Document();
    return d ? reinterpret_cast<O_DesignObject*>(d->GetSharedViewValue()) : nullptr;
}

// Without a document both outputs stay as they were, so a caller should set them first.
void O_DesignFrame::WorldBounds(Vec3* minimum, Vec3* maximum) {
    if (const O_DesignDocument* d = Document()) d->GetWorldBounds(minimum, maximum);
}

Vec2 O_DesignFrame::PixelToWorld(Point point) { return pane ? pane->PixelToWorld(point.x, point.y, 2) : Vec2{0, 0}; }

// The 0 for a missing design pane is not an axis, and DepthRange ignores it.
int16_t O_DesignFrame::PaneDepthAxis() { return DesignPane() ? DesignPane()->DepthAxis() : 0; }

void O_DesignFrame::TellDesignViews(int16_t type, O_DesignObject* object) {
    if (O_DesignDocument* d = Document()) d->TellDesignViews(type, object);
}

void O_DesignFrame::SelectionChanged(O_DesignObject* object, O_Array* list) {
    // The document takes the list first and the object second, the reverse of the order here.
    // Without a document only this frame's own pane is redrawn.
    if (O_DesignDocument* d = Document()) d->ShowInDesignViews(list, object);
    else RedrawSelection(object, list);
}

void O_DesignFrame::NotifyObject(O_DesignObject* object, int16_t reason) {
    if (O_Commander* document = ForwardTarget()) document->NotifyWindows(object, reason);
}

Vec3 O_DesignFrame::HomePoint() {
    const O_Preferences* prefs = GetPreferences();
    // The point read here is the preferences' eye field; the home field is the one SyncRulers
    // shows as the origin.
    return prefs && prefs->design ? prefs->design->eye : Vec3{0, 0, 0};
}

void O_DesignFrame::SetHomePoint(const Vec3& point) {
    O_Preferences* prefs = GetPreferences();
    // This only stores the value: no notice is sent and nothing is redrawn.
    if (prefs && prefs->design) prefs->design->eye = point;
}

int32_t O_DesignFrame::StoredLevels() {
    const O_Preferences* prefs = GetPreferences();
    return prefs && prefs->design ? prefs->design->number2 : 5;
}

void O_DesignFrame::OpenEditorOn(int16_t windowKind, O_DesignObject* object, int32_t surface, Fixed zoom) {
    O_DesignDocument* d = Document();
    if (!d) return;
    // With a negative surface index or no object, the document gets a null surface, so callers can
    // ask for an editor on the object as a whole.
    d->FindOrOpenEditor(object, zoom, object && surface >= 0 ? object->GetSurface(int16_t(surface)) : nullptr,
                        windowKind);
}

// ---- what the frame asks of its Design View pane

void O_DesignFrame::PaneColour() {
    if (pane) pane->SetColor(CurrentColor());
}

void O_DesignFrame::PaneTexture() {
    if (pane) pane->ApplyTexture(TextureState());
}

void O_DesignFrame::RedrawObserver() {
    if (O_DesignPane* p = DesignPane()) p->DrawObserver();
}

void O_DesignFrame::PressedObject(uintptr_t sender, int16_t clear) {
    // Palettes parked in a borrowed frame go home first.
    if (O_DesignDocument* d = Document()) d->RestoreParkedView(nullptr);
    O_DesignObject* object = reinterpret_cast<O_DesignObject*>(sender);
    O_DesignPane* p = DesignPane();
    // A notice with sender 0 ends here, but the parked palettes have been sent home by then.
    if (!p || !object) return;
    p->ToggleSelect(object, clear);
    p->ScrollToObject(object);
}

void O_DesignFrame::RedrawFeatures(O_Array* list) {
    if (O_DesignPane* p = DesignPane()) p->RedrawFeatures(list);
}

void O_DesignFrame::RedrawSelection(O_DesignObject* object, O_Array* list) {
    O_DesignPane* p = DesignPane();
    if (!p) return;
    if (object) {
        p->DrawSelection(object);
        return;
    }
    // The list counts only when no single object is given. It may be null, and null entries in it
    // are skipped.
    for (int32_t i = 0; list && i < list->Count(); ++i)
        if (O_DesignObject* o = *list->At<O_DesignObject*>(i)) p->DrawSelection(o);
}
