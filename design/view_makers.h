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
