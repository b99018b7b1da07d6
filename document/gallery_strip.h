// The gallery strip of the document windows: a column at the left of the
// frame's client area showing one object library as a gallery of icons.
// Two libraries are loaded at a time, a 3-D one (from the "3GALLERY" list)
// and a 2-D one (from "2GALLERY"); one of them is the active gallery. Each
// is an O_LibraryDocWindow linked to the document window as a child frame,
// whose model's gallery window is moved into the strip. When the last
// document window closes, the hidden base window keeps the two library
// windows and the next document window takes them over.
//
// The O_DocWindow operations of the strip (ActiveGallery, Relayout,
// HandleEvent, Show3DGallery, Show2DGallery and the take-over and hand-back
// helpers) are in gallery_strip.cpp.
#pragma once

#include <cstdint>

#include "app/application.h"

class O_DocWindow;
class O_LibraryDocWindow;

// The frame events of the galleries (CMD_SELECT_TEXTURE_LIBRARY,
// CMD_SHOW_3D_GALLERY, CMD_SHOW_2D_GALLERY, app/application.h) are posted
// to the current frame; the sender stores the argument in the index below
// (or in CurrentTextureLibraryIndex) first.

// The cells reserved in each strip of a kind when a library of it is loaded.
constexpr int16_t GALLERY_CELL_STEP = 20;
// Which icon strips a gallery being built uses.
constexpr int16_t CURRENT_STRIPS_NONE = -1;

extern int16_t GalleryEventIndex2D;
extern int16_t GalleryEventIndex3D;

// What the strip asks of the galleries' icon strips and texture libraries;
// each default does nothing. Kind: GALLERY_2D or GALLERY_3D.
struct GalleryStripServices {
    // Empties both icon strips (colour and mono) of the kind.
    void (*resetStrips)(int16_t kind);
    // Reserves n more cells in both strips of the kind.
    void (*reserveCells)(int16_t kind, int16_t n);
    // Points the current-strip globals at the kind's strips (or none).
    void (*setCurrentStrips)(int16_t kind);
    // Copies entry n of the texture-library list into the current record.
    void (*takeTextureLibrary)(int16_t n);
};
GalleryStripServices DefaultGalleryStripServices();
// Installs the table and answers the one it replaced.
GalleryStripServices InstallGalleryStripServices(const GalleryStripServices& services);

// Switches the strip to the other gallery, only when the active one is the
// given one (GALLERY_3D or GALLERY_2D).
void ToggleDocGallery(O_DocWindow* window, int16_t code);
void ShowDocGallery(O_DocWindow* window, int16_t code);

// When the texture-library list exists and n is one of its entries: n
// becomes the current texture library. Otherwise nothing.
void SelectTextureLibrary(O_DocWindow* window, int16_t n);

// A library window that goes: the window whose strip shows it forgets it,
// and when it was the active gallery the strip switches to the other one.
void DetachFromStrip(O_LibraryDocWindow* library);
