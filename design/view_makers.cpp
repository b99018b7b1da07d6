#include "design/view_makers.h"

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

MakerEntry* EntryOf(int16_t kind) {
    for (MakerEntry& e : g_makers)
        if (e.kind == kind) return &e;
    return nullptr;
}

}  // namespace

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

int16_t NoViewIndex(O_Commander*) { return -1; }
int16_t NoViewCode(O_Commander*) { return 0; }
double UnitZoom(O_Commander*) { return 1.0; }
void NoZoom(O_Commander*, double) {}
void NoObjectNotice(O_Commander*, int16_t, int16_t, O_Object3D*) {}
void NoRedrawFeatures(O_Commander*, O_Array*) {}
void NoRedrawSelection(O_Commander*, O_Array*, O_Object3D*) {}
void NoDepthRuler(O_Commander*) {}
void NoEditedObject(O_Commander*, int16_t, void*) {}
void NoSideMode(O_Commander*, int16_t) {}
void* NothingEdited(O_Commander*) { return nullptr; }

const ViewControllerCalls PLAIN_CONTROLLER_CALLS = {
    NoViewIndex,      NoViewCode,        UnitZoom,       NoZoom,     NoObjectNotice, NoRedrawFeatures,
    NoRedrawSelection, NoDepthRuler,     NoEditedObject, NoSideMode, NothingEdited,
};
ViewControllerCalls g_controllerCalls = PLAIN_CONTROLLER_CALLS;

void NoKeep(O_DocFrame*, int16_t, O_Window*) {}
void NoForget(O_DocFrame*, O_Window*) {}
void NoGallery(int16_t) {}

const DocWindowCalls PLAIN_DOC_WINDOW_CALLS = {NoKeep, NoForget, NoGallery};
DocWindowCalls g_docWindowCalls = PLAIN_DOC_WINDOW_CALLS;

template <class F>
void Take(F& slot, F given, F fallback) {
    slot = given ? given : fallback;
}

}  // namespace

ViewControllerCalls InstallViewControllerCalls(const ViewControllerCalls& c) {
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

const ViewControllerCalls& ControllerCallTable() { return g_controllerCalls; }

DocWindowCalls InstallDocWindowCalls(const DocWindowCalls& c) {
    DocWindowCalls old = g_docWindowCalls;
    Take(g_docWindowCalls.keepViewWindow, c.keepViewWindow, PLAIN_DOC_WINDOW_CALLS.keepViewWindow);
    Take(g_docWindowCalls.forgetViewWindow, c.forgetViewWindow, PLAIN_DOC_WINDOW_CALLS.forgetViewWindow);
    Take(g_docWindowCalls.showDocGallery, c.showDocGallery, PLAIN_DOC_WINDOW_CALLS.showDocGallery);
    return old;
}

const DocWindowCalls& DocWindowCallTable() { return g_docWindowCalls; }
