/*
 * Holds, in file-level globals, the function pointers through which the design document makes
 * controllers and calls them without knowing their classes. Makers start null, so making a kind
 * gives null until one is installed; the two call tables start filled with defaults that find the
 * frame class by dynamic_cast and give neutral answers for other objects. The Install functions
 * change the globals and return what was there before, so a caller can put the earlier state back.
 */
#include "design/view_makers.h"

#include "design/design_doc_window.h"
#include "design/design_frame.h"
#include "design/ortho_view.h"
#include "document/doc_window.h"
#include "document/gallery_strip.h"

namespace {

struct MakerEntry {
    int16_t kind;
    CommanderMaker maker;
};

MakerEntry g_makers[] = {
    {MAKER_DESIGN_VIEW, nullptr},    {MAKER_SURFACE_EDITOR, nullptr}, {MAKER_SLICE_EDITOR, nullptr},
    {MAKER_WALK_VIEW, nullptr},      {MAKER_LIGHTING_EDITOR, nullptr}, {MAKER_GALLERY_WINDOW, nullptr},
};

WalkMenuMaker g_walkMenuMaker = nullptr;

// Null for a kind without a row, such as 69; both callers test for it.
MakerEntry* EntryOf(int16_t kind) {
    for (MakerEntry& e : g_makers)
        if (e.kind == kind) return &e;
    return nullptr;
}

}  // namespace

// A kind without a row is ignored and answers null, the same answer as for a known kind whose
// maker was still null.
CommanderMaker InstallCommanderMaker(int16_t kind, CommanderMaker maker) {
    MakerEntry* e = EntryOf(kind);
    if (!e) return nullptr;
    CommanderMaker previous = e->maker;
    e->maker = maker;
    return previous;
}

O_Commander* MakeCommanderOfKind(int16_t kind) {
    MakerEntry* e = EntryOf(kind);
    return e && e->maker ? e->maker() : nullptr;
}

WalkMenuMaker InstallWalkMenuMaker(WalkMenuMaker maker) {
    WalkMenuMaker previous = g_walkMenuMaker;
    g_walkMenuMaker = maker;
    return previous;
}

O_Menu* MakeWalkMenu(O_Object* ownerWindow, O_Document* document) {
    return g_walkMenuMaker ? g_walkMenuMaker(ownerWindow, document) : nullptr;
}

// ---- calls on controllers and document windows ------------------------------------

namespace {

// The program's own controllers answer through their classes: the Design
// View frame for its view and redraws, every editor frame for its zoom.
O_DesignFrame* DesignFrameOf(O_Commander* c) { return dynamic_cast<O_DesignFrame*>(c); }
// The cast gives null for a null controller as well as for one of another class, so the wrappers
// below need one test for both.
O_EditorFrame* EditorFrameOf(O_Commander* c) { return dynamic_cast<O_EditorFrame*>(c); }

int16_t FrameViewIndex(O_Commander* c) {
    O_DesignFrame* f = DesignFrameOf(c);
    return f ? f->ViewIndex() : int16_t(-1);
}
// An editor frame without a view answers 0, just like a controller that is no editor frame.
int16_t FrameViewCode(O_Commander* c) {
    O_EditorFrame* f = EditorFrameOf(c);
    return f && f->View() ? f->View()->ViewCode() : int16_t(0);
}
double FrameZoom(O_Commander* c) {
    O_EditorFrame* f = EditorFrameOf(c);
    return f ? f->Zoom() : 1.0;
}
void FrameSetZoom(O_Commander* c, double zoom) {
    if (O_EditorFrame* f = EditorFrameOf(c)) f->SetZoom(zoom, 0);
}
void FrameObjectNotice(O_Commander* c, int16_t value, int16_t reason, O_Object3D* object) {
    if (O_DesignFrame* f = DesignFrameOf(c)) f->ObjectNotice(value, reason, object);
}
void FrameRedrawFeatures(O_Commander* c, O_Array* list) {
    if (O_DesignFrame* f = DesignFrameOf(c)) f->RedrawFeatures(list);
}
// The table passes the list before the object, while RedrawSelection takes the object first, so
// the two are swapped here.
void FrameRedrawSelection(O_Commander* c, O_Array* objects, O_Object3D* object) {
    if (O_DesignFrame* f = DesignFrameOf(c)) f->RedrawSelection(object, objects);
}
void FrameDepthRuler(O_Commander* c) {
    if (O_DesignFrame* f = DesignFrameOf(c)) f->RefreshDepthRuler();
}
// These stand in for calls that no frame answers by default. They keep the table free of nulls, so
// callers can call through it untested.
void NoEditedObject(O_Commander*, int16_t, void*) {}
void NoSideMode(O_Commander*, int16_t) {}
void* NothingEdited(O_Commander*) { return nullptr; }

// Entries are matched to the struct's fields by position. FrameViewIndex and FrameViewCode have
// the same signature, so exchanging them would still compile.
const ViewControllerCalls PLAIN_CONTROLLER_CALLS = {
    FrameViewIndex,       FrameViewCode,   FrameZoom,      FrameSetZoom, FrameObjectNotice, FrameRedrawFeatures,
    FrameRedrawSelection, FrameDepthRuler, NoEditedObject, NoSideMode,   NothingEdited,
};
ViewControllerCalls g_controllerCalls = PLAIN_CONTROLLER_CALLS;

// The design document window keeps its design and walk windows; it has no
// field for a gallery window of its own (its galleries are library windows').
void KeepInDocWindow(O_DocFrame* frame, int16_t kind, O_Window* window) {
    // Another class of document window, or a kind other than 64 and 67, keeps nothing.
    auto* w = dynamic_cast<O_DesignDocWindow*>(frame);
    if (w && kind == MAKER_DESIGN_VIEW) w->SetDesignWindow(window);
    if (w && kind == MAKER_WALK_VIEW) w->SetWalkWindow(window);
}
void ForgetInDocWindow(O_DocFrame* frame, O_Window* window) {
    if (auto* w = dynamic_cast<O_DesignDocWindow*>(frame)) w->ForgetViewWindow(window);
}
void FrontDocGallery(int16_t which) {
    if (O_DocWindow* front = AsDocWindow(FrontDocument())) ShowDocGallery(front, which);
}

const DocWindowCalls PLAIN_DOC_WINDOW_CALLS = {KeepInDocWindow, ForgetInDocWindow, FrontDocGallery};
DocWindowCalls g_docWindowCalls = PLAIN_DOC_WINDOW_CALLS;

// A null entry goes back to the default, not to whatever was installed before. Installing a table
// that sets only zoom therefore also resets setZoom.
template <class F>
void Take(F& slot, F given, F fallback) {
    slot = given ? given : fallback;
}

}  // namespace

ViewControllerCalls InstallViewControllerCalls(const ViewControllerCalls& c) {
    // Copied before any slot changes. The copy has no null entries, so installing it again
    // restores exactly the earlier state.
    ViewControllerCalls old = g_controllerCalls;
    const ViewControllerCalls& d = PLAIN_CONTROLLER_CALLS;
    ViewControllerCalls& g = g_controllerCalls;
    Take(g.viewIndex, c.viewIndex, d.viewIndex);
    Take(g.viewCode, c.viewCode, d.viewCode);
    Take(g.zoom, c.zoom, d.zoom);
    Take(g.setZoom, c.setZoom, d.setZoom);
    Take(g.objectNotice, c.objectNotice, d.objectNotice);
    Take(g.redrawFeatures, c.redrawFeatures, d.redrawFeatures);
    Take(g.redrawSelection, c.redrawSelection, d.redrawSelection);
    Take(g.refreshDepthRuler, c.refreshDepthRuler, d.refreshDepthRuler);
    Take(g.setEditedObject, c.setEditedObject, d.setEditedObject);
    Take(g.setSideMode, c.setSideMode, d.setSideMode);
    Take(g.editedObject, c.editedObject, d.editedObject);
    return old;
}

// This refers to the live table, so a later install shows through it. Copy the struct to keep a
// snapshot.
const ViewControllerCalls& ControllerCallTable() { return g_controllerCalls; }

DocWindowCalls InstallDocWindowCalls(const DocWindowCalls& c) {
    DocWindowCalls old = g_docWindowCalls;
    Take(g_docWindowCalls.keepViewWindow, c.keepViewWindow, PLAIN_DOC_WINDOW_CALLS.keepViewWindow);
    Take(g_docWindowCalls.forgetViewWindow, c.forgetViewWindow, PLAIN_DOC_WINDOW_CALLS.forgetViewWindow);
    Take(g_docWindowCalls.showDocGallery, c.showDocGallery, PLAIN_DOC_WINDOW_CALLS.showDocGallery);
    return old;
}

const DocWindowCalls& DocWindowCallTable() { return g_docWindowCalls; }
