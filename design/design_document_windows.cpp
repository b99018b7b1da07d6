// The design document's windows: opening them by kind, the frames the
// editors borrow from Design Views, activation and closing, closing every
// window, and storing and restoring where they stand.
//
// Every window closes through its WN_CLOSING notice, which the document
// window hands to CloseWindowEntry: the controller goes with its window.
// Where that notice cannot come (a controller without a window, a frame
// that does not pass it on), the document removes the controller itself, so
// that loops over the windows list always end.
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/frame.h"
#include "app/pane.h"
#include "app/queries.h"
#include "app/window.h"
#include "core/array.h"
#include "design/design_document.h"
#include "design/design_frame.h"
#include "design/ortho_view.h"
#include "design/view_indexes.h"
#include "design/view_makers.h"
#include "document/preferences.h"
#include "document/undo.h"
#include "document/window_prefs.h"
#include "platform/pool.h"

namespace {

constexpr int16_t NO_KIND = -1;
constexpr int32_t VIEW_BINDING_TRACE_CONTAINER = 1;
constexpr int32_t VIEW_BINDING_ADDED_OBJECTS = 2;
constexpr int32_t VIEW_BINDING_VIEW = 5;

bool IsDesignViewCode(int16_t kind) { return kind >= VIEW_TOP && kind <= VIEW_LEFT; }
bool IsEditorKind(int16_t kind) {
    return kind == COMMANDER_KIND_SURFACE_EDITOR || kind == COMMANDER_KIND_VUVAZU_ZARIVI ||
           kind == COMMANDER_KIND_LIGHTING;
}
bool IsControllerKind(int16_t kind) {
    return (kind >= COMMANDER_KIND_DESIGN_VIEW && kind <= COMMANDER_KIND_LIGHTING) || kind == COMMANDER_KIND_GALLERY;
}
bool IsWalkType(int16_t kind) { return kind == COMMANDER_KIND_WALK_VIEW || kind == COMMANDER_KIND_GALLERY; }
bool ZoomsFromRequest(int16_t kind) {
    return kind == COMMANDER_KIND_DESIGN_VIEW || kind == COMMANDER_KIND_SURFACE_EDITOR ||
           kind == COMMANDER_KIND_VUVAZU_ZARIVI;
}

const ViewControllerCalls& Calls() { return ControllerCallTable(); }

Fixed ZoomToFixed(double zoom) {
    if (!std::isfinite(zoom)) return FIXED_ONE;
    return Fixed(std::lround(std::clamp(zoom * 65536.0, double(INT32_MIN), double(INT32_MAX))));
}

Rect ScreenClientRect(O_Window* window) {
    Rect r = {0, 0, 0, 0};
    if (window) window->GetScreenClientRect(&r);
    return r;
}

// Panes leave the window last first, so that putting them back in list order
// rebuilds the window as it was.
void MovePanesOut(O_Window* window, O_Array* into) {
    while (window->PaneCount() > 0) {
        O_Pane* pane = window->PaneAtIndex(window->PaneCount() - 1);
        if (window->RemovePane(pane) != 0) break;
        if (into) into->Insert(0, &pane);
        else pane->Destroy();
    }
}

}  // namespace

// ---- view records ------------------------------------------------------------------

OrthoView* NewOrthoViewForKind(O_DesignDocument* document, int16_t kind) {
    OrthoView* view = OrthoView::New();
    if (!view) return nullptr;
    view->Init();
    if (kind == COMMANDER_KIND_DESIGN_VIEW && document) view->SetIndex(TakeViewIndex(document->viewIndexes));
    return view;
}

void O_DesignDocument::BindView(O_Commander* controller) {
    O_Document::BindView(controller);
    ViewBinding* b = controller ? controller->Binding() : nullptr;
    if (!b) return;
    b->slots[VIEW_BINDING_TRACE_CONTAINER] = reinterpret_cast<uintptr_t>(parts.traceContainer);
    b->slots[VIEW_BINDING_ADDED_OBJECTS] = reinterpret_cast<uintptr_t>(parts.addedObjects);
    b->slots[VIEW_BINDING_LAYERS] = reinterpret_cast<uintptr_t>(parts.layers);
}

// ---- opening ---------------------------------------------------------------------------

void O_DesignDocument::OpenWindow(WindowRequest request, int16_t kind) {
    // The Surface Editor on the inside (7) or the outside (8) of a surface.
    int16_t viewCode = VIEW_SURFACE_OUTSIDE;
    if (kind == VIEW_SURFACE_INSIDE || kind == VIEW_SURFACE_OUTSIDE) {
        viewCode = kind;
        kind = COMMANDER_KIND_SURFACE_EDITOR;
    }
    requestedRect = request.rect;
    if (kind == KIND_TOOL_PALETTE || kind == KIND_SECOND_PALETTE) {
        if (O_Window* palette = OpenPaletteWindow(this, kind)) {
            palette->MoveTo(request.rect);
            palette->Show();
        }
        return;
    }
    if (!IsDesignViewCode(kind) && !IsEditorKind(kind)) {
        openingKind = kind;
        O_Document::OpenWindow(request, kind);
        openingKind = 0;
        return;
    }
    if (IsDesignViewCode(kind)) viewCode = kind;
    OrthoView* view = nullptr;
    O_Commander* controller = MakeController(IsDesignViewCode(kind) ? COMMANDER_KIND_DESIGN_VIEW : kind, viewCode,
                                             request, &view);
    if (!controller) return;
    AddController(controller, controller->GetKind());
    // The controller copied what it needs of the record in its Init; the
    // record goes, and the binding must not keep naming it.
    if (view) {
        if (!IsListedWindow(controller)) FreeViewIndex(viewIndexes, view->Index());  // it did not open
        else if (controller->Binding()) controller->Binding()->slots[VIEW_BINDING_VIEW] = 0;
        view->Free();
    }
}

O_Commander* O_DesignDocument::CreateWalkWindow() {
    return IsWalkType(openingKind) ? MakeCommanderOfKind(openingKind) : nullptr;
}

O_Commander* O_DesignDocument::MakeController(int16_t kind, int16_t viewCode, const WindowRequest& request,
                                              OrthoView** view) {
    O_Commander* controller = MakeCommanderOfKind(kind);
    if (!controller) return nullptr;
    ViewBinding* binding = NewViewBinding();
    if (!binding) {
        controller->Destroy();
        return nullptr;
    }
    controller->SetBinding(binding);
    if (kind == COMMANDER_KIND_DESIGN_VIEW) {
        *view = NewOrthoViewForKind(this, kind);
        if (*view) (*view)->SetViewCode(viewCode);
    } else {
        BeginUndoGroup(0);  // opening an editor ends what Undo can take back
        if (kind == COMMANDER_KIND_SURFACE_EDITOR) *view = NewOrthoViewForKind(this, kind);
    }
    controller->SetSupervisor(this);
    controller->SetKind(kind);
    BindView(controller);
    if (*view) binding->slots[VIEW_BINDING_VIEW] = reinterpret_cast<uintptr_t>(*view);
    // The Design View frame keeps the index it is given, or its Init would
    // take a second one; its view takes the record's code.
    auto* designFrame = dynamic_cast<O_DesignFrame*>(controller);
    if (designFrame && *view) designFrame->viewIndex = (*view)->Index();
    controller->Init(owner);
    if (designFrame && *view) {
        designFrame->SetViewIndex((*view)->Index());
        if (designFrame->View()) designFrame->View()->SetViewCode((*view)->ViewCode());
    }
    if (IsEditorKind(kind)) Calls().setEditedObject(controller, kind, request.object);
    if (kind == COMMANDER_KIND_SURFACE_EDITOR) {
        Calls().setSideMode(controller, viewCode == VIEW_SURFACE_INSIDE ? 0 : 2);
        if (*view) (*view)->SetViewCode(viewCode);
    }
    if (ZoomsFromRequest(kind)) Calls().setZoom(controller, double(request.zoom) / 65536.0);
    controller->SetActiveKind(ACTIVE_OPENED);
    return controller;
}

void O_DesignDocument::AddController(O_Commander* controller, int16_t kind) {
    WindowEntry* entry = NewWindowEntry(controller, kind);
    O_Window* window = controller->WindowFor(kind);
    if (window && kind == COMMANDER_KIND_DESIGN_VIEW) window->MoveTo(requestedRect);
    bool entered = entry && entries && windows && entries->Append(&entry) >= 0;
    if (entered && windows->Append(&controller) < 0) {
        entries->Delete(entries->Count() - 1);
        entered = false;
    }
    if (!entered) {
        PoolFree(entry);
        if (kind == COMMANDER_KIND_DESIGN_VIEW) FreeViewIndex(viewIndexes, Calls().viewIndex(controller));
        controller->Destroy();
        // A borrowed frame goes back to its Design View; a window of its own goes.
        if (window && window == parkedFrame) RestoreParkedView(window);
        else if (window && EntryIndexOfWindow(window) < 0) window->Destroy();
        return;
    }
    SetWindowEntryWindow(entry, window);
    controller->ApplyPreferences(prefs, 1);
    controller->Notify(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
    if (!window) return;
    if (auto* frame = dynamic_cast<O_DocFrame*>(owner)) frame->WindowNotify(window, WN_ACTIVATED);
    window->Show();
}

// ---- the windows the controllers ask for --------------------------------------------------

O_Window* O_DesignDocument::WindowFor(int16_t kind) {
    switch (kind) {
        case COMMANDER_KIND_DESIGN_VIEW:
        case COMMANDER_KIND_WALK_VIEW:
        case COMMANDER_KIND_GALLERY: return NewViewWindow(kind, requestedRect);
        case COMMANDER_KIND_SURFACE_EDITOR:
        case COMMANDER_KIND_VUVAZU_ZARIVI:
        case COMMANDER_KIND_LIGHTING: return BorrowFrame();
        case WINDOW_FOR_TOOL_PALETTE: return OpenPaletteWindow(this, KIND_TOOL_PALETTE);
        case WINDOW_FOR_SECOND_PALETTE: return OpenPaletteWindow(this, KIND_SECOND_PALETTE);
        default: return O_Document::FrameWindow(kind);
    }
}

O_Window* O_DesignDocument::NewViewWindow(int16_t kind, const Rect& rect) {
    WindowSize minimum = kind == COMMANDER_KIND_WALK_VIEW ? WindowSize{200, 100} : WindowSize{100, 100};
    uint16_t flags = kind == COMMANDER_KIND_GALLERY ? uint16_t(0x0807) : uint16_t(0x0020);
    O_Window* window = new O_Window;
    if (!window) return nullptr;
    window->Init(rect, Title(), minimum, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX}, WindowSize{430, 430}, flags,
                 CLOSE_HIDE);
    auto* frame = dynamic_cast<O_DocFrame*>(owner);
    if (frame) frame->AddWindow(window);
    if (frame && (kind == COMMANDER_KIND_DESIGN_VIEW || IsWalkType(kind)))
        DocWindowCallTable().keepViewWindow(frame, kind, window);
    return window;
}

// An editor takes over the frame of a Surface Editor or a Design View; with
// neither, it gets a window of its own where the first window stands.
O_Window* O_DesignDocument::BorrowFrame() {
    // A frame already parked is reused: parking a second one over it would
    // lose the first Design View's panes for good.
    if (parkedFrame) {
        CloseEditorIn(parkedFrame);
        return parkedFrame;
    }
    for (int32_t i = 0; i < WindowCount(); ++i) {
        O_Commander* c = WindowAt(i);
        int32_t index = EntryIndexOfObject(c);
        O_Window* frame = index >= 0 ? EntryAt(index)->window : nullptr;
        if (!frame) continue;
        if (c->GetKind() == COMMANDER_KIND_SURFACE_EDITOR) {
            CloseEditorIn(frame);
            return frame;
        }
        if (c->GetKind() == COMMANDER_KIND_DESIGN_VIEW) {
            ParkPanesOf(frame);
            return frame;
        }
    }
    return NewViewWindow(COMMANDER_KIND_SURFACE_EDITOR, RectBelowFirstCaption());
}

Rect O_DesignDocument::RectBelowFirstCaption() const {
    O_Commander* first = WindowAt(0);
    int32_t index = first ? EntryIndexOfObject(first) : -1;
    O_Window* window = index >= 0 ? EntryAt(index)->window : nullptr;
    if (!window) return requestedRect;
    Rect r = ScreenClientRect(window);
    r.top = int16_t(std::min<int32_t>(r.top + CaptionHeight(), r.bottom));
    return r;
}

void O_DesignDocument::ParkPanesOf(O_Window* frame) {
    O_Array* panes = NewArray(0, sizeof(O_Pane*), 4);
    if (!panes) return;
    MovePanesOut(frame, panes);
    parkedPanes = panes;
    parkedFrame = frame;
}

// The editor in the frame is closed and its panes go; the frame stays.
void O_DesignDocument::CloseEditorIn(O_Window* frame) {
    for (int32_t i = 0; i < EntryCount(); ++i) {
        WindowEntry* e = EntryAt(i);
        if (e->window == frame && IsEditorKind(e->kind)) {
            CloseController(e);
            break;
        }
    }
    MovePanesOut(frame, nullptr);
}

void O_DesignDocument::RestoreParkedView(O_Window* frame) {
    O_Window* f = frame ? frame : parkedFrame;
    if (!f || f != parkedFrame) return;
    CloseEditorIn(f);
    for (int32_t i = 0; parkedPanes && i < parkedPanes->Count(); ++i) f->AddPane(*parkedPanes->At<O_Pane*>(i));
    DestroyArray(parkedPanes);
    parkedPanes = nullptr;
    parkedFrame = nullptr;
    for (int32_t i = 0; i < EntryCount(); ++i)
        if (EntryAt(i)->window == f && IsControllerKind(EntryAt(i)->kind))
            static_cast<O_Commander*>(EntryAt(i)->object)->SetTitle(nullptr);
    if (f->IsEnabled()) f->ActivatePanes();
    PostFrameEvent(int32_t(MakeTag("ARRO")));  // back to the arrow tool
}

// ---- window events -----------------------------------------------------------------------

int32_t O_DesignDocument::EntryIndexForEvent(O_Window* window) const {
    for (int32_t i = 0; i < EntryCount(); ++i) {
        const WindowEntry* e = EntryAt(i);
        if (e->window != window) continue;
        // The Design View whose frame is borrowed: the event is the editor's.
        if (window == parkedFrame && e->kind == COMMANDER_KIND_DESIGN_VIEW) continue;
        return i;
    }
    return -1;
}

int16_t O_DesignDocument::CloseWindowEntry(O_Window* window, int16_t event) {
    if (!window) return GetKind();
    auto* frame = dynamic_cast<O_DocFrame*>(owner);
    if (event == WN_CLOSING && frame) {
        // The frame must not keep a window that is going.
        DocWindowCallTable().forgetViewWindow(frame, window);
    }
    if (event == WN_CLOSING && window == parkedFrame) return CloseParkedFrame();
    int32_t index = EntryIndexForEvent(window);
    if (index < 0) return NO_KIND;
    WindowEntry* entry = EntryAt(index);
    if (entry->kind == KIND_TOOL_PALETTE || entry->kind == KIND_SECOND_PALETTE) {
        // Its panes are shared: they must not go with the window.
        if (event == WN_CLOSING) {
            ClearPaletteWindow(this, entry->kind);
            entry->window = nullptr;
        }
        return NO_KIND;
    }
    if (!IsControllerKind(entry->kind)) return NO_KIND;
    auto* controller = static_cast<O_Commander*>(entry->object);
    switch (event) {
        case WN_ACTIVATED: return ActivateController(controller);
        case WN_DEACTIVATED: controller->SetActiveKind(ACTIVE_DEACTIVATED); return NO_KIND;
        case WN_CLOSING: {
            int16_t result = CloseController(entry);
            if (frame && !frame->GetDesignWindow()) {
                O_Commander* design = FindWindowOfKind(COMMANDER_KIND_DESIGN_VIEW);
                int32_t i = design ? EntryIndexOfObject(design) : -1;
                if (i >= 0 && EntryAt(i)->window)
                    DocWindowCallTable().keepViewWindow(frame, COMMANDER_KIND_DESIGN_VIEW, EntryAt(i)->window);
            }
            return result;
        }
        default: return NO_KIND;
    }
}

int16_t O_DesignDocument::ActivateController(O_Commander* controller) {
    int16_t code = controller == active ? ACTIVE_AGAIN
                   : active && active->GetKind() == controller->GetKind() ? ACTIVE_SAME_KIND
                                                                          : ACTIVE_OTHER_KIND;
    controller->SetActiveKind(code);
    // The window list runs from the most recently activated window.
    for (int32_t i = 0; i < WindowCount(); ++i) {
        if (WindowAt(i) != controller) continue;
        windows->Delete(i);
        windows->Insert(0, &controller);
        break;
    }
    active = controller;
    return controller->GetKind();
}

int16_t O_DesignDocument::CloseController(WindowEntry* entry) {
    auto* controller = static_cast<O_Commander*>(entry->object);
    const int16_t kind = entry->kind;
    if (kind == COMMANDER_KIND_DESIGN_VIEW) FreeViewIndex(viewIndexes, Calls().viewIndex(controller));
    for (int32_t i = 0; i < WindowCount(); ++i) {
        if (WindowAt(i) == controller) {
            windows->Delete(i);
            break;
        }
    }
    if (active == controller) active = this;
    int32_t index = EntryIndexOfObject(controller);
    if (index >= 0) RemoveEntryAt(index);
    controller->Destroy();
    int16_t result = NO_KIND;
    if (WindowCount() == 0) {
        ShowOrHideWindowKind(KIND_TOOL_PALETTE, PALETTE_HIDE);
        result = GetKind();
    }
    if (kind == COMMANDER_KIND_DESIGN_VIEW) {
        if (O_Commander* other = FindWindowOfKind(COMMANDER_KIND_DESIGN_VIEW)) Calls().refreshDepthRuler(other);
        else ShowOrHideWindowKind(KIND_SECOND_PALETTE, PALETTE_HIDE);
    }
    return result;
}

// The borrowed frame itself is going: its editor and the Design View it was
// borrowed from go with it, and so do the Design View's parked panes.
int16_t O_DesignDocument::CloseParkedFrame() {
    O_Window* frame = parkedFrame;
    for (int32_t i = 0; i < EntryCount(); ++i) {
        if (EntryAt(i)->window == frame && IsEditorKind(EntryAt(i)->kind)) {
            CloseController(EntryAt(i));
            break;
        }
    }
    for (int32_t i = 0; parkedPanes && i < parkedPanes->Count(); ++i) (*parkedPanes->At<O_Pane*>(i))->Destroy();
    DestroyArray(parkedPanes);
    parkedPanes = nullptr;
    parkedFrame = nullptr;
    int16_t result = NO_KIND;
    for (int32_t i = EntryCount() - 1; i >= 0; --i)
        if (i < EntryCount() && EntryAt(i)->window == frame && IsControllerKind(EntryAt(i)->kind))
            result = CloseController(EntryAt(i));
    return result;
}

// ---- closing from the document's side ------------------------------------------------------

void O_DesignDocument::CloseWindowOf(O_Commander* controller) {
    // The window its entry names: asking the controller could make one (an
    // editor's request borrows a Design View's frame).
    int32_t index = EntryIndexOfObject(controller);
    O_Window* window = index >= 0 ? EntryAt(index)->window : nullptr;
    // An editor in a borrowed frame closes by giving the frame back.
    if (window && window == parkedFrame && IsEditorKind(controller->GetKind())) {
        RestoreParkedView(window);
        if (!IsListedWindow(controller)) return;
        window = nullptr;
    }
    if (window) window->Destroy();
    if (!IsListedWindow(controller)) return;
    // No closing notice reached the document (no window, or a frame that does
    // not pass it on): the controller is taken out here, or it would stay.
    auto* frame = dynamic_cast<O_DocFrame*>(owner);
    if (window && frame) DocWindowCallTable().forgetViewWindow(frame, window);
    index = EntryIndexOfObject(controller);
    if (index >= 0) {
        CloseController(EntryAt(index));
        return;
    }
    for (int32_t i = 0; i < WindowCount(); ++i) {
        if (WindowAt(i) == controller) {
            windows->Delete(i);
            break;
        }
    }
    if (active == controller) active = this;
    controller->Destroy();
}

void O_DesignDocument::CloseAllWindows() {
    // A parked Design View comes back first: destroying its borrowed frame
    // would otherwise leave it with a window that is gone.
    RestoreParkedView(nullptr);
    while (WindowCount() > 0) CloseWindowOf(WindowAt(0));
}

void O_DesignDocument::NotifyWindows(void* object, int16_t code) {
    O_Array* snapshot = NewArray(0, sizeof(O_Commander*), 4);
    if (!snapshot || (windows && windows->CopyTo(snapshot) != 0)) {
        DestroyArray(snapshot);
        return;
    }
    for (int32_t i = 0; i < snapshot->Count(); ++i) {
        O_Commander* c = *snapshot->At<O_Commander*>(i);
        if (!IsListedWindow(c) || !c->IsEditing(object)) continue;
        if (code != NOTIFY_OBJECT_GOING) {
            c->Notify(0, NOTICE_TYPE_ACTIVATION, code, 0);
        } else if (c->GetKind() != COMMANDER_KIND_DESIGN_VIEW && !IsWalkType(c->GetKind())) {
            CloseWindowOf(c);
        }
    }
    DestroyArray(snapshot);
}

// ---- the Design Views -------------------------------------------------------------------------

void O_DesignDocument::TellDesignViews(int16_t value, O_Object3D* object) {
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (WindowAt(i)->GetKind() == COMMANDER_KIND_DESIGN_VIEW)
            Calls().objectNotice(WindowAt(i), value, NOTICE_NEW_OBJECT, object);
    SetModified(1);
}

void O_DesignDocument::SelectInDesignViews(O_Array* objects) {
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (WindowAt(i)->GetKind() == COMMANDER_KIND_DESIGN_VIEW) Calls().redrawFeatures(WindowAt(i), objects);
    SetModified(1);
}

void O_DesignDocument::ShowInDesignViews(O_Array* objects, O_Object3D* object) {
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (WindowAt(i)->GetKind() == COMMANDER_KIND_DESIGN_VIEW)
            Calls().redrawSelection(WindowAt(i), objects, object);
}

void O_DesignDocument::FindOrOpenEditor(O_Object3D* object, Fixed zoom, void* side, int16_t kind) {
    const bool surface = kind == VIEW_SURFACE_INSIDE || kind == VIEW_SURFACE_OUTSIDE;
    const int16_t editorKind = surface ? COMMANDER_KIND_SURFACE_EDITOR : kind;
    O_Object3D* target = object ? object : root;
    for (int32_t i = 0; i < WindowCount(); ++i) {
        O_Commander* c = WindowAt(i);
        if (c->GetKind() != editorKind || !c->IsEditing(target)) continue;
        if (editorKind == COMMANDER_KIND_SURFACE_EDITOR && Calls().editedObject(c) != side) continue;
        return;
    }
    const bool surfaceEditor = editorKind == COMMANDER_KIND_SURFACE_EDITOR;
    OpenWindow(WindowRequest{RectBelowFirstCaption(), 0, zoom, surfaceEditor ? side : target}, kind);
    if (surfaceEditor && FindWindowOfKind(COMMANDER_KIND_SURFACE_EDITOR)) DocWindowCallTable().showDocGallery(1);
}

// ---- palettes and full screen -------------------------------------------------------------------

void O_DesignDocument::ShowOrHideWindowKind(int16_t paletteKind, int16_t code) {
    for (int32_t i = 0; i < EntryCount(); ++i) {
        O_Window* w = EntryAt(i)->kind == paletteKind ? EntryAt(i)->window : nullptr;
        if (!w) continue;
        if (code == PALETTE_SHOW && !w->IsVisible()) w->Show();
        if (code == PALETTE_HIDE && w->IsVisible()) w->Hide();
        return;
    }
}

O_Offscreen* O_DesignDocument::SwitchWindowKind(O_Commander* controller, int16_t fullScreenFlag) {
    fullScreen = uint8_t(fullScreenFlag);
    if (fullScreenFlag) {
        paletteFlags = PaletteVisibilityMask(this);
        ShowOrHideWindowKind(KIND_TOOL_PALETTE, PALETTE_HIDE);
        ShowOrHideWindowKind(KIND_SECOND_PALETTE, PALETTE_HIDE);
    } else {
        ShowOrHideWindowKind(KIND_TOOL_PALETTE, (paletteFlags & PALETTE_BIT_TOOLS) ? PALETTE_SHOW : PALETTE_HIDE);
        ShowOrHideWindowKind(KIND_SECOND_PALETTE, (paletteFlags & PALETTE_BIT_SECOND) ? PALETTE_SHOW : PALETTE_HIDE);
    }
    O_Offscreen* device = O_Document::SwitchWindowKind(controller, fullScreenFlag);
    // The frame fits its walk window to its client area: it keeps the MDI
    // child, never the full-screen pop-up.
    auto* frame = dynamic_cast<O_DocFrame*>(owner);
    int32_t index = EntryIndexOfObject(controller);
    if (!fullScreenFlag && frame && index >= 0 && controller->GetKind() == COMMANDER_KIND_WALK_VIEW &&
        EntryAt(index)->window)
        DocWindowCallTable().keepViewWindow(frame, COMMANDER_KIND_WALK_VIEW, EntryAt(index)->window);
    return device;
}

// ---- placements ----------------------------------------------------------------------------------

int16_t O_DesignDocument::RestoreWindowPlacement(int16_t code) {
    if (code == PLACEMENT_CLOSE_ALL) CloseAllWindows();
    if (code == PLACEMENT_REOPEN) ReopenWindows();
    return code;
}

void O_DesignDocument::ReopenWindows() {
    auto* group = GetPrefGroupAs<O_WindowPrefs>(prefs, PREF_WINDOWS);
    if (!group || group->Count() == 0) return;
    // Opening windows runs the controllers' code: the list is read from a copy.
    const int32_t n = group->Count();
    auto* copy = static_cast<WindowPlacement*>(PoolAllocate(uint32_t(n) * sizeof(WindowPlacement), true));
    if (!copy) return;
    for (int32_t i = 0; i < n; ++i) copy[i] = *group->At(i);
    auto* frame = dynamic_cast<O_DocFrame*>(owner);
    for (int32_t i = 0; i < n && frame; ++i) {
        if (copy[i].kind != PLACE_FRAME) continue;
        const Rect& r = copy[i].rect;
        frame->MoveClientTo(Point{r.left, r.top}, r.right, r.bottom);
        break;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        const WindowPlacement& p = copy[i];
        int16_t kind = NO_KIND;
        if (p.kind >= PLACE_TOP && p.kind <= PLACE_BACK) kind = ViewForPlacementKind(p.kind);
        else if (p.kind == PLACE_WALK) kind = COMMANDER_KIND_WALK_VIEW;
        else if (p.kind == PLACE_TOOL_PALETTE) kind = KIND_TOOL_PALETTE;
        else if (p.kind == PLACE_SECOND_PALETTE) kind = KIND_SECOND_PALETTE;
        if (kind == NO_KIND) continue;
        OpenWindow(WindowRequest{p.rect, p.reserved, p.scale, root}, kind);
    }
    PoolFree(copy);
}

void O_DesignDocument::StoreWindowPlacement(O_Preferences* set) {
    auto* group = GetPrefGroupAs<O_WindowPrefs>(set, PREF_WINDOWS);
    if (!group) return;
    group->Clear();
    if (WindowCount() == 0) {
        group->DefaultLayout();
        return;
    }
    static const struct {
        int16_t kind;
        uint16_t bit;
        uint16_t placement;
    } palettes[] = {{KIND_TOOL_PALETTE, PALETTE_BIT_TOOLS, PLACE_TOOL_PALETTE},
                    {KIND_SECOND_PALETTE, PALETTE_BIT_SECOND, PLACE_SECOND_PALETTE}};
    for (const auto& p : palettes) {
        O_Window* w = OpenPaletteWindow(this, p.kind);
        if (w && ((fullScreen && (paletteFlags & p.bit)) || w->IsVisible()))
            group->AddPlacement(ScreenClientRect(w), FIXED_ONE, 0, p.placement);
    }
    Rect client = {0, 0, 0, 0};
    if (auto* frame = dynamic_cast<O_DocFrame*>(owner)) frame->ClientRect(&client);
    group->AddPlacement(client, FIXED_ONE, 0, PLACE_FRAME);
    for (int32_t i = 0; i < WindowCount(); ++i) {
        O_Commander* c = WindowAt(i);
        int32_t index = EntryIndexOfObject(c);
        O_Window* w = index >= 0 ? EntryAt(index)->window : nullptr;
        if (c->GetKind() == COMMANDER_KIND_DESIGN_VIEW) {
            uint16_t kind = PlacementKindForView(Calls().viewCode(c));
            if (kind) group->AddPlacement(ScreenClientRect(w), ZoomToFixed(Calls().zoom(c)), 0, kind);
        } else if (IsWalkType(c->GetKind())) {
            // The saved place of a full-screen walk window is on the screen too.
            group->AddPlacement(fullScreen ? savedRect : ScreenClientRect(w), FIXED_ONE, 0, PLACE_WALK);
        }
    }
}
