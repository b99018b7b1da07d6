// Makers of the window controllers the design document opens by window
// kind. The Design View frames live in this folder; the Walk View, its menu,
// the editors and the gallery window live in the folders above, so each
// folder installs its makers at start-up. A kind without a maker opens
// nothing, as a program without that window would.
#pragma once

#include <cstdint>

class O_Commander;
class O_Document;
class O_Menu;
class O_Object;

// The window kinds with makers.
constexpr int16_t MAKER_DESIGN_VIEW = 64;
constexpr int16_t MAKER_SURFACE_EDITOR = 65;
constexpr int16_t MAKER_SLICE_EDITOR = 66;
constexpr int16_t MAKER_WALK_VIEW = 67;
constexpr int16_t MAKER_LIGHTING_EDITOR = 68;
constexpr int16_t MAKER_GALLERY_WINDOW = 70;

// A new controller of the maker's kind, not yet initialised (the document
// binds and initialises it); null when memory ran out.
using CommanderMaker = O_Commander* (*)();

// Installs the maker of a kind (null removes it); returns the one it replaced.
CommanderMaker InstallCommanderMaker(int16_t kind, CommanderMaker maker);
// A new controller of the kind, or null when the kind has no maker.
O_Commander* MakeCommanderOfKind(int16_t kind);

// The document's Walk menu, built for its owner window and bound to it; the
// walk layer installs the maker. Without one the document has no Walk menu.
using WalkMenuMaker = O_Menu* (*)(O_Object* ownerWindow, O_Document* document);
WalkMenuMaker InstallWalkMenuMaker(WalkMenuMaker maker);
O_Menu* MakeWalkMenu(O_Object* ownerWindow, O_Document* document);

// ---- what the design document asks of the windows it does not know ----------

class O_Array;
class O_DocFrame;
class O_Object3D;
class O_Window;

// The document's calls on the controllers it made, beyond the command-handler
// slots: a Design View's view and its redraws, an editor's zoom and the thing
// it edits. The defaults answer for the Design View frame and the editor
// frames, and otherwise do nothing (index -1, view code 0, zoom 1.0, nothing
// edited); the folders of other controllers, and tests, install their own.
// A null entry keeps the default.
struct ViewControllerCalls {
    int16_t (*viewIndex)(O_Commander* controller);
    int16_t (*viewCode)(O_Commander* controller);
    double (*zoom)(O_Commander* controller);
    void (*setZoom)(O_Commander* controller, double zoom);
    void (*objectNotice)(O_Commander* controller, int16_t value, int16_t reason, O_Object3D* object);
    void (*redrawFeatures)(O_Commander* controller, O_Array* list);
    void (*redrawSelection)(O_Commander* controller, O_Array* objects, O_Object3D* object);
    void (*refreshDepthRuler)(O_Commander* controller);
    // An editor's subject: the Surface Editor (65) takes a surface and that
    // surface's object's world, the Vuvazu Zarivi (66) and the lighting
    // window (68) an object.
    void (*setEditedObject)(O_Commander* controller, int16_t kind, void* object);
    void (*setSideMode)(O_Commander* controller, int16_t mode);
    // What the Surface Editor edits (the surface); null for other kinds.
    void* (*editedObject)(O_Commander* controller);
};
// Installs the calls (null entries take the defaults); returns the old table.
ViewControllerCalls InstallViewControllerCalls(const ViewControllerCalls& calls);
const ViewControllerCalls& ControllerCallTable();

// The document window of a design document keeps the view windows that fill
// its client area, one shown at a time (the Window menu switches them), and a
// gallery window. By default the design document window keeps its design and
// walk windows, and the front document window's strip switches gallery;
// tests install their own.
struct DocWindowCalls {
    // Kind 64 the design window, 67 the walk window, 70 the gallery window.
    void (*keepViewWindow)(O_DocFrame* frame, int16_t kind, O_Window* window);
    // The window is going: no field of the frame may name it afterwards.
    void (*forgetViewWindow)(O_DocFrame* frame, O_Window* window);
    // The front document window's gallery strip shows gallery 0 or 1.
    void (*showDocGallery)(int16_t which);
};
DocWindowCalls InstallDocWindowCalls(const DocWindowCalls& calls);
const DocWindowCalls& DocWindowCallTable();
