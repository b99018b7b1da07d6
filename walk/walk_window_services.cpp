// What the Walk View window installs at start-up: its maker, the design
// document's Walk menu, the Observer's services for the document, and the
// window's answers to its walk pane and tool strip.
#include "walk/walk_window.h"

#include "app/application.h"
#include "app/frame.h"
#include "app/window_switch_menu.h"
#include "design/design_document.h"
#include "design/view_makers.h"
#include "document/document.h"
#include "document/preferences.h"
#include "render/pick.h"
#include "walk/design_observer.h"
#include "walk/observer.h"
#include "walk/walk_menu.h"
#include "walk/walk_pane.h"
#include "walk/walk_path_buttons.h"
#include "walk/walk_tool_strip.h"
#include "world/object3d.h"

namespace {

// Joins the walk pane, the tool strip, the Observer and the renderer to the Walk View through
// tables of plain functions, so those parts need not know the window's class.
// InstallWalkWindowMaker fills the tables; afterwards a call arrives with a base pointer, which is
// cast down to the window or the Observer, and a failed cast means no action or a neutral answer.
// Pane and strip notices end in the window's MenuCommand, while notices of the Observer and of
// picking go to the document's Broadcast. Editing a surface or selecting an object also puts the
// strip back to walking and shows the design windows.
O_WalkWindow* WalkOf(O_Commander* c) { return dynamic_cast<O_WalkWindow*>(c); }
O_Observer* ObserverOf(O_RenderContext* c) { return dynamic_cast<O_Observer*>(c); }

// May give null, so both users test the result before they touch the eye point.
O_DesignPrefs* DesignPrefsOf(O_Commander* c) {
    return GetPrefGroupAs<O_DesignPrefs>(c ? c->GetPreferences() : nullptr, PREF_DESIGN);
}

// The frame is the document's owner. Null comes back for a missing window, a missing document or
// an owner of another class, and ShowDesignSide then does nothing.
O_DocFrame* FrameOf(O_WalkWindow* w) {
    O_Document* document = w ? w->Document() : nullptr;
    return document ? dynamic_cast<O_DocFrame*>(document->Owner()) : nullptr;
}

// Back to walking: the strip's walk button down, the select buttons up.
void BackToWalking(O_WalkWindow* w) {
    O_WalkToolHolder* holder = w->ToolHolder();
    if (!holder) return;
    // The mode lives in the holder, where PaneWalkMode reads it through the window, so it is set
    // even when there is no strip to show it.
    holder->walkMode = HOLDER_MODE_WALK;
    if (O_WalkToolStrip* strip = holder->Strip()) {
        // Writes every button in the range, not just the one that was down, so exactly one ends up
        // pressed. This relies on the strip's indices running without a gap from STRIP_WALK to
        // STRIP_SELECT_OBJECT.
        for (int16_t i = STRIP_WALK; i <= STRIP_SELECT_OBJECT; ++i)
            SetButtonStateAt(strip, i, int16_t(i == STRIP_WALK ? 1 : 0));
    }
    holder->Update(UPDATE_DIRTY_BUTTONS);
}

void ShowDesignSide(O_WalkWindow* w) {
    if (O_DocFrame* frame = FrameOf(w)) ShowDesignWindows(frame);
}

// ---- the walk pane's window

int16_t PaneWalkMode(O_Commander* c) {
    O_WalkWindow* w = WalkOf(c);
    // The holder's modes start at HOLDER_MODE_WALK and the pane's at zero, so the subtraction
    // turns one numbering into the other. Without a window the pane walks.
    return w ? int16_t(w->HolderWalkMode() - HOLDER_MODE_WALK) : WALK_MODE_WALK;
}
void PaneNotice(O_Commander* c, int16_t kind, int16_t reason) {
    if (O_WalkWindow* w = WalkOf(c)) w->MenuCommand(0, kind, reason, 0);
}
void PaneLayout(O_Commander* c, int16_t part, Rect* rect, int16_t) {
    if (O_WalkWindow* w = WalkOf(c)) w->LayoutPart(rect, part);
}
void PaneHome(O_Commander* c, Vec3* out) {
    // The home point is the eye of the design preferences, the same field PaneSetHome writes.
    // Without that group the pane gets the origin, and a new home point is dropped.
    O_DesignPrefs* design = DesignPrefsOf(c);
    *out = design ? design->eye : Vec3{0, 0, 0};
}
void PaneSetHome(O_Commander* c, const Vec3& point) {
    if (O_DesignPrefs* design = DesignPrefsOf(c)) design->eye = point;
}
O_Document* PaneDocument(O_Commander* c) {
    O_WalkWindow* w = WalkOf(c);
    return w ? w->Document() : nullptr;
}
void PaneEditSurface(O_Commander* c, O_Object3D* object, int16_t surfaceIndex, int16_t viewCode) {
    O_WalkWindow* w = WalkOf(c);
    if (!w) return;
    // The surface's record is made when it is first edited.
    O_Surface* surface = object ? object->GetSurface(surfaceIndex) : nullptr;
    // Leaves before the mode changes, so a click that yields no surface keeps the current select
    // mode.
    if (!surface) return;
    BackToWalking(w);
    ShowDesignSide(w);
    // Goes through the installed opener, which is OpenEditor below once start-up has run. The view
    // code travels in the parameter that otherwise holds a window kind.
    OpenEditorFromWalk(w->Document(), object, FIXED_ONE, surface, viewCode);
}
void PaneSelectObject(O_Commander* c, O_Object3D* object, int16_t replace) {
    O_WalkWindow* w = WalkOf(c);
    if (!w) return;
    // The object itself travels as the sender word and the replace flag as the extra word. The
    // notice is sent while the holder is still in its select mode; only then does the strip return
    // to walking.
    w->MenuCommand(uintptr_t(object), NOTICE_TYPE_CONTENT, NOTICE_PRESSED_OBJECT, replace);
    BackToWalking(w);
    ShowDesignSide(w);
}

// ---- the tool strip's window

void StripNotice(O_Commander* c, int16_t kind, int16_t reason) { PaneNotice(c, kind, reason); }
void StripCommand(O_Commander*, int32_t code) { PostFrameEvent(code); }
// WalkOf may give null here; FrameOf accepts that.
void StripToggle(O_Commander* c) { ShowDesignSide(WalkOf(c)); }
int16_t StripCollision(O_Commander* c) {
    O_WalkWindow* w = WalkOf(c);
    return w && w->WalkPane() ? int16_t(w->WalkPane()->TestOptionFlags(WALK_COLLISION) ? 1 : 0) : 0;
}

void WindowPathMode(O_Commander* c, int16_t mode) {
    if (O_WalkWindow* w = WalkOf(c)) w->SetPathMode(mode);
}

// ---- the document's Observer

O_RenderContext* MakeObserver(O_Document* document) {
    // The test is on the document's class, so any other document, and null too, gets the plain
    // Observer.
    if (dynamic_cast<O_DesignDocument*>(document)) return new O_DesignObserver;
    return new O_Observer;
}
void SetOwner(O_RenderContext* c, O_Object* document) {
    // An owner that is not a document reaches the Observer as null.
    if (O_Observer* o = ObserverOf(c)) o->SetOwner(dynamic_cast<O_Document*>(document));
}
void SetPlacement(O_RenderContext* c, const ObserverPlacement& p) {
    if (O_Observer* o = ObserverOf(c)) o->SetPlacement(p.position, p.orientation);
}
void GetPlacement(O_RenderContext* c, ObserverPlacement* out) {
    // Leaves the output untouched when the context is not an Observer, so a caller must not count
    // on it being filled.
    if (O_Observer* o = ObserverOf(c)) *out = ObserverPlacement{o->position, o->angles};
}
void SetRecording(O_RenderContext* c, int16_t mode, int16_t clear) {
    if (O_Observer* o = ObserverOf(c)) o->SetRecording(mode, clear);
}
int16_t GoToPoint(O_RenderContext* c, int32_t index) {
    O_Observer* o = ObserverOf(c);
    return o ? o->GoToPathPoint(index) : 1;
}
void PlayPath(O_RenderContext* c) {
    if (O_Observer* o = ObserverOf(c)) o->PlayPath();
}
void WalkSetObserver(O_Commander* c, O_RenderContext* observer) {
    // A context of another class clears the window's Observer pointer rather than leaving the old
    // one.
    if (O_WalkWindow* w = WalkOf(c)) w->SetObserver(ObserverOf(observer));
}
void WalkSetPlacement(O_Commander* c, const ObserverPlacement& p) {
    // Goes through the window, which rounds the placement; SetPlacement above hands the values to
    // the Observer as they are.
    if (O_WalkWindow* w = WalkOf(c)) w->SetObserverPlacement(p.position, p.orientation);
}
// The Observer's notices and the renderer's pick notice go round the
// document's windows; the Walk View answers a pick by drawing at once.
void OwnerNotice(O_Document* owner, int16_t kind, int16_t reason) {
    if (owner) owner->Broadcast(0, kind, reason, 0);
}

O_Commander* MakeWalkWindow() { return new O_WalkWindow; }

// The Surface Editor on a surface, and the lighting window, open through the
// design document; other documents have no editors.
void OpenEditor(O_Document* document, O_Object3D* object, Fixed zoom, void* surface, int16_t kind) {
    if (auto* design = dynamic_cast<O_DesignDocument*>(document)) design->FindOrOpenEditor(object, zoom, surface, kind);
}

}  // namespace

void InstallWalkWindowMaker() {
    InstallCommanderMaker(MAKER_WALK_VIEW, MakeWalkWindow);
    InstallWalkMenuMaker(NewWalkMenu);
    // Cleared first, so that an entry not assigned below stays null.
    ObserverServices observer = {};
    observer.setOwner = SetOwner;
    observer.setPlacement = SetPlacement;
    observer.getPlacement = GetPlacement;
    observer.setRecording = SetRecording;
    observer.goToPathPoint = GoToPoint;
    observer.playPath = PlayPath;
    observer.walkSetObserver = WalkSetObserver;
    observer.walkSetPlacement = WalkSetPlacement;
    observer.makeObserver = MakeObserver;
    InstallObserverServices(observer);
    InstallObserverHostServices({OwnerNotice, nullptr});
    InstallPickServices({OwnerNotice});
    // Filled by position: the order here must follow the order of the struct's members.
    InstallWalkPaneServices({PaneWalkMode, PaneNotice, PaneLayout, PaneHome, PaneSetHome, PaneDocument,
                             PaneEditSurface, PaneSelectObject});
    InstallWalkStripServices({StripNotice, StripCommand, StripToggle, StripCollision});
    SetWindowPathMode = WindowPathMode;
    InstallWalkEditorOpener(OpenEditor);
}
