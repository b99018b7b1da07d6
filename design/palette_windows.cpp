/*
 * Builds, finds, empties and reports on the palette windows recorded in a design document's entry
 * list. Opening searches that list first and works out geometry only when a window has to be
 * built, so repeated requests share one entry per kind. An entry may outlive its window, so its
 * window pointer is tested before use.
 */
#include "design/palette_windows.h"

#include "app/frame.h"
#include "app/queries.h"
#include "core/array.h"
#include "design/design_document.h"
#include "document/window_entry.h"
#include "platform/pool.h"

bool PaletteGeometryFor(int16_t kind, const Rect& s, PaletteGeometry* out) {
    // With a screen bottom of 480 the strip runs from 34 to 470. That height of 436 is also the
    // maximum, since 44 is the top offset of 34 plus the gap of 10 below.
    if (kind == KIND_TOOL_PALETTE) {
        *out = PaletteGeometry{{12, 34, 87, int16_t(s.bottom - 10)},
                               {75, 305},
                               {75, int16_t(s.bottom - 44)},
                               {0, 430}};
        return true;
    }
    if (kind == KIND_SECOND_PALETTE) {
        // As wide as a vertical scroll bar and its margin.
        const int16_t width = int16_t(ScrollThumbSize() + 20);
        const int16_t left = int16_t((s.right - s.left) / 2 - 10);
        *out = PaletteGeometry{{left, 64, int16_t(left + width), 264},
                               {width, 200},
                               {width, int16_t(s.bottom - s.top)},
                               {WINDOW_SIZE_MAX, WINDOW_SIZE_MAX}};
        return true;
    }
    return false;
}

namespace {

WindowEntry* PaletteEntry(const O_DesignDocument* document, int16_t kind) {
    for (int32_t i = 0; i < document->EntryCount(); ++i)
        if (document->EntryAt(i)->kind == kind) return document->EntryAt(i);
    return nullptr;
}

O_Window* NewPaletteWindow(O_DesignDocument* document, int16_t kind) {
    Rect screen;
    GetScreenRectClamped(&screen);
    PaletteGeometry g;
    if (!PaletteGeometryFor(kind, screen, &g)) return nullptr;
    O_Window* window = new O_Window;
    if (!window) return nullptr;
    window->Init(g.rect, "", g.minimum, g.maximum, g.ideal, WF_CAPTION | WF_SYSMENU | WF_PALETTE, CLOSE_HIDE);
    if (auto* frame = dynamic_cast<O_DocFrame*>(document->Owner())) frame->AddWindow(window);
    return window;
}

}  // namespace

O_Window* OpenPaletteWindow(O_DesignDocument* document, int16_t kind) {
    if (!document || (kind != KIND_TOOL_PALETTE && kind != KIND_SECOND_PALETTE)) return nullptr;
    WindowEntry* entry = PaletteEntry(document, kind);
    // A hidden window is returned as it is; nothing here shows it.
    if (entry && entry->window) return entry->window;
    O_Window* window = NewPaletteWindow(document, kind);
    if (!window) return nullptr;
    // A palette whose window went keeps its entry; the new window joins it.
    if (entry) {
        SetWindowEntryWindow(entry, window);
        return window;
    }
    entry = NewWindowEntry(nullptr, kind);
    // The entry joins the list before it is given the window, so a failure here can release the
    // two separately and leave no half-made entry behind.
    if (!entry || !document->entries || document->entries->Append(&entry) < 0) {
        PoolFree(entry);
        window->Destroy();
        return nullptr;
    }
    SetWindowEntryWindow(entry, window);
    return window;
}

void ClearPaletteWindow(O_DesignDocument* document, int16_t kind) {
    WindowEntry* entry = document ? PaletteEntry(document, kind) : nullptr;
    O_Window* window = entry ? entry->window : nullptr;
    while (window && window->PaneCount() > 0) {
        // Panes go from the last index down. A refused removal must end the loop, because the
        // count would not fall and it would never finish.
        if (window->RemovePane(window->PaneAtIndex(window->PaneCount() - 1)) != 0) break;
    }
}

uint16_t PaletteVisibilityMask(const O_DesignDocument* document) {
    uint16_t mask = 0;
    // A null document gives 0. Bits are combined with OR, so several visible document windows
    // still set one bit.
    for (int32_t i = 0; document && i < document->EntryCount(); ++i) {
        const WindowEntry* e = document->EntryAt(i);
        if (!e->window || !e->window->IsVisible()) continue;
        if (e->kind == KIND_TOOL_PALETTE) mask |= PALETTE_BIT_TOOLS;
        if (e->kind == KIND_SECOND_PALETTE) mask |= PALETTE_BIT_SECOND;
        if (e->kind == COMMANDER_KIND_DOCUMENT) mask |= PALETTE_BIT_DOCUMENT;
    }
    return mask;
}
