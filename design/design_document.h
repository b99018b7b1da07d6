// O_DesignDocument: the 3-D design document, the document class of every
// FORM "TMDL" file. On top of the document model it keeps the design layers,
// the trace layers and their container, the world bounds, the Design View
// indexes, the shared view value and the credits, and it reads and writes
// the "CRED", "LAYR" and "TRAC" chunks (design_chunks.h).
//
// design_document.cpp holds the model's side: set-up and tear-down, the parts
// it makes, its chunks, its notice handling, bounds and rescale check, and
// export routing. design_document_windows.cpp holds its windows: it opens
// them by kind (Design Views by view code, the editors that borrow a Design
// View's frame, the Walk View, the two palettes), follows their activation
// and closing, gives a borrowed frame back, and stores and restores where
// they stand (preference group 6). The palette windows themselves are in
// palette_windows.h, the Observer's glyph bitmaps in glyph_bitmaps.h.
#pragma once

#include <cstdint>

#include "design/design_bounds.h"
#include "design/design_chunks.h"
#include "design/glyph_bitmaps.h"
#include "document/document.h"

class O_DesignObject;
class O_Menu;
class O_WindowSwitchMenu;
struct OrthoView;

// The parts the design document makes.
constexpr int16_t PART_ADDED_OBJECTS = 26;
constexpr int16_t PART_LAYER_LIST = 27;
constexpr int16_t PART_VIEW_INDEXES = 28;

// Export formats that are movies, which the Walk View writes.
constexpr bool IsMovieFormat(int16_t format) { return format == 4 || format == 5 || format == 12 || format == 14; }
constexpr int16_t WALK_VIEW_KIND = 67;

// The palette windows' kinds, and the WindowFor requests that answer them.
constexpr int16_t KIND_TOOL_PALETTE = 60;
constexpr int16_t KIND_SECOND_PALETTE = 61;
constexpr int16_t WINDOW_FOR_TOOL_PALETTE = 1011;
constexpr int16_t WINDOW_FOR_SECOND_PALETTE = 1024;
// MakePart 1 empties the tool palette (and makes nothing).
constexpr int16_t PART_CLEAR_TOOL_PALETTE = 1;

// The document's SetActiveKind codes (RestoreWindowPlacement).
constexpr int16_t PLACEMENT_REOPEN = 1;
constexpr int16_t PLACEMENT_CLOSE_ALL = 7;

// ShowOrHideWindowKind codes.
constexpr int16_t PALETTE_SHOW = 3;
constexpr int16_t PALETTE_HIDE = 4;

// Palette flags and PaletteVisibilityMask bits.
constexpr uint16_t PALETTE_BIT_TOOLS = 1;
constexpr uint16_t PALETTE_BIT_SECOND = 2;
constexpr uint16_t PALETTE_BIT_DOCUMENT = 32;

// State codes a window controller gets besides those of app/commander.h:
// its window deactivated, and activated while it already was the active one.
constexpr int16_t ACTIVE_DEACTIVATED = 2;
constexpr int16_t ACTIVE_AGAIN = 12;

class O_DesignDocument : public O_Document {
public:
    void Init(O_Object* owner) override;
    void Destroy() override;
    // 1 reopens the stored windows, 7 closes every window.
    void SetActiveKind(int16_t code) override { RestoreWindowPlacement(code); }
    O_Object* MakePart(O_Commander* requester, int16_t kind) override;
    O_Window* WindowFor(int16_t kind) override;
    void NotifyWindows(void* object, int16_t code) override;
    void KeyCommand(int16_t, int32_t, int16_t) override {}
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override;
    // Refuses scales that leave the range (1); otherwise the document's
    // rescale, and the depth box follows only when that accepted.
    int16_t Validate(double factor) override;
    int16_t Export(O_FileStream* stream, int16_t format) override;
    void OpenWindow(WindowRequest request, int16_t kind) override;
    void StoreWindowPlacement(O_Preferences* set) override;
    // Window events 1 activated, 2 deactivated, 5 closing (see the .cpp).
    int16_t CloseWindowEntry(O_Window* window, int16_t event) override;
    // The base slots, then the trace container (slot 1), the added objects (2)
    // and the layer list (4).
    void BindView(O_Commander* controller) override;
    O_World* CreateWorld() override;
    // The walk-type window being opened (67 or 70), from its maker.
    O_Commander* CreateWalkWindow() override;
    int16_t ReadExtraChunk(O_Stream* stream, uint32_t tag) override;
    int16_t WriteHeadChunks(O_Stream* stream) override { return WriteCredits(&parts, stream); }
    int16_t WriteTailChunks(O_Stream* stream) override { return WriteLayers(&parts, stream); }
    // Appends the Walk and Window menus to the document window's menus.
    void SetOwnerWindow(O_Object* window) override;
    // The palettes hide while the walk window is full screen and come back
    // as they were.
    O_Offscreen* SwitchWindowKind(O_Commander* controller, int16_t fullScreenFlag) override;

    // Code 1 reopens the windows group 6 holds, 7 closes every window; any
    // other code does nothing. Answers the code.
    int16_t RestoreWindowPlacement(int16_t code);
    void TellDesignViews(int16_t value, O_Object3D* object);
    void SelectInDesignViews(O_Array* objects);
    void ShowInDesignViews(O_Array* objects, O_Object3D* object);
    // Opens an editor of the kind for the object (null: the world root)
    // unless one is open; kinds 7 and 8 are the Surface Editor on the side.
    void FindOrOpenEditor(O_Object3D* object, Fixed zoom, void* side, int16_t kind);
    void ShowOrHideWindowKind(int16_t paletteKind, int16_t code);
    // Gives the borrowed Design View frame (null: whichever is parked) back.
    void RestoreParkedView(O_Window* frame);

    void SetSharedViewValue(uintptr_t value) { sharedViewValue = value; }
    uintptr_t GetSharedViewValue() const { return sharedViewValue; }
    void GetWorldBounds(Vec3* minimum, Vec3* maximum) const;
    // 1 when the bounds changed (only the root or its direct children count).
    int16_t GrowBounds(const O_Object3D* object);

    DesignDocumentParts parts = {};
    O_Array* viewIndexes = nullptr;  // int16_t, -1 a free index
    WorldBounds bounds = {};
    uintptr_t sharedViewValue = 0;
    O_Menu* walkMenu = nullptr;
    // The panes of the Design View whose frame an editor borrowed, and that
    // frame; at most one frame is parked.
    O_Array* parkedPanes = nullptr;  // O_Pane*
    O_Window* parkedFrame = nullptr;
    O_WindowSwitchMenu* windowMenu = nullptr;
    Rect requestedRect = {0, 0, 0, 0};  // of the last open-window request
    // The palettes shown when the walk window went full screen.
    uint16_t paletteFlags = 0;
    GlyphBitmaps glyphs = {};
    int16_t openingKind = 0;  // the walk-type kind OpenWindow hands to the base

private:
    DepthBox GetDepthBox() const;
    void SetDepthBox(const DepthBox& box);
    void LoadedNotice();
    void NewDocumentNotice();
    // design_document_windows.cpp
    O_Commander* MakeController(int16_t kind, int16_t viewCode, const WindowRequest& request, OrthoView** view);
    void AddController(O_Commander* controller, int16_t kind);
    O_Window* NewViewWindow(int16_t kind, const Rect& rect);
    O_Window* BorrowFrame();
    void CloseEditorIn(O_Window* frame);
    void ParkPanesOf(O_Window* frame);
    int16_t CloseParkedFrame();
    int32_t EntryIndexForEvent(O_Window* window) const;
    int16_t ActivateController(O_Commander* controller);
    int16_t CloseController(WindowEntry* entry);
    void CloseWindowOf(O_Commander* controller);
    void CloseAllWindows();
    void ReopenWindows();
    Rect RectBelowFirstCaption() const;
};

// The palette window of kind 60 or 61, found or made (not yet shown).
O_Window* OpenPaletteWindow(O_DesignDocument* document, int16_t kind);
// Removes every pane from that palette window; the panes stay their owners'.
void ClearPaletteWindow(O_DesignDocument* document, int16_t kind);
// PALETTE_BIT_TOOLS, _SECOND and _DOCUMENT for the visible windows.
uint16_t PaletteVisibilityMask(const O_DesignDocument* document);
// A new view record; for kind 64 it takes the lowest free view index.
OrthoView* NewOrthoViewForKind(O_DesignDocument* document, int16_t kind);
