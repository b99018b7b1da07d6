// The GDI handle table and the calls common to every object kind.
#include "platform/gdi_object.h"

#include <cstring>
#include <vector>

namespace gdi {

namespace {

// LookupObject indexes the table by the handle itself, so a handle value must stay below this
// size.
constexpr uint32_t TABLE_SIZE = 65536;  // handle 0 stays unused

// Never destroyed: objects may be alive when the process ends.
std::vector<GdiObject>& Table() {
    // The vector gets its full size here and is never resized, so a GdiObject* keeps its address.
    // Its contents do not last: FreeObject blanks the slot and a later object may take it.
    static std::vector<GdiObject>* table = new std::vector<GdiObject>(TABLE_SIZE);
    return *table;
}

// Handles are handed out round-robin, so a stale handle is not soon reused.
uint32_t g_next = 1;

HGDIOBJ g_stock[STOCK_COUNT];

}  // namespace

// Searches from g_next, wrapping from 65535 to 1, and tries each slot at most once. When all are
// taken it returns 0 without calling ops->destroy, so data is still the caller's to free.
HGDIOBJ NewObject(uint8_t type, void* data, const GdiObjectOps* ops) {
    std::vector<GdiObject>& t = Table();
    for (uint32_t n = 1; n < TABLE_SIZE; ++n) {
        uint32_t i = g_next;
        g_next = g_next + 1 < TABLE_SIZE ? g_next + 1 : 1;
        if (t[i].type == OBJ_NONE) {
            t[i] = GdiObject{type, 0, 0, data, ops};
            return HGDIOBJ(i);
        }
    }
    return 0;
}

GdiObject* LookupObject(HGDIOBJ handle) {
    if (handle == 0) return nullptr;
    GdiObject& e = Table()[handle];
    return e.type == OBJ_NONE ? nullptr : &e;
}

// A live handle of another kind gives null just as a dead one does, so callers can cast the result
// to the type they asked for.
void* ObjectData(HGDIOBJ handle, uint8_t type) {
    GdiObject* e = LookupObject(handle);
    return (e && e->type == type) ? e->data : nullptr;
}

uint8_t ObjectType(HGDIOBJ handle) {
    GdiObject* e = LookupObject(handle);
    return e ? e->type : uint8_t(OBJ_NONE);
}

void RetainObject(HGDIOBJ handle) {
    if (GdiObject* e = LookupObject(handle)) ++e->selected;
}

// The other half of a deferred deletion. An object held twice and then deleted stays alive with
// the flag set; the first release takes the count from 2 to 1, the second to 0 and frees it.
void ReleaseObject(HGDIOBJ handle) {
    GdiObject* e = LookupObject(handle);
    if (!e) return;
    if (e->selected > 0) --e->selected;
    if (e->selected == 0 && (e->flags & OBJF_DELETE_PENDING)) FreeObject(handle);
}

void FreeObject(HGDIOBJ handle) {
    GdiObject* e = LookupObject(handle);
    if (!e) return;
    // The slot is blanked before destroy runs, so a callback that looks the handle up again finds
    // nothing and cannot free the object twice.
    GdiObject copy = *e;
    *e = GdiObject{};
    if (copy.ops && copy.ops->destroy) copy.ops->destroy(copy.data);
}

void MarkStock(HGDIOBJ handle) {
    if (GdiObject* e = LookupObject(handle)) e->flags |= OBJF_STOCK;
}

// Shares the flag of a deferred deletion: DeleteObject then answers FALSE, IsSelectable answers
// false, and the last ReleaseObject frees the object.
void MarkOwned(HGDIOBJ handle) {
    if (GdiObject* e = LookupObject(handle)) e->flags |= OBJF_DELETE_PENDING;
}

bool IsSelectable(HGDIOBJ handle) {
    GdiObject* e = LookupObject(handle);
    return e && !(e->flags & OBJF_DELETE_PENDING);
}

void SetStockObject(int index, HGDIOBJ handle) {
    g_stock[index] = handle;
    MarkStock(handle);
}

HGDIOBJ StockObject(int index) { return g_stock[index]; }

void FreeAllObjects() {
    std::vector<GdiObject>& t = Table();
    // DCs first: deleting them lets go of what they hold.
    for (uint32_t i = 1; i < TABLE_SIZE; ++i)
        if (t[i].type == OBJ_DC) FreeObject(HGDIOBJ(i));
    // This pass heeds neither hold counts nor the stock flag.
    for (uint32_t i = 1; i < TABLE_SIZE; ++i)
        if (t[i].type != OBJ_NONE) FreeObject(HGDIOBJ(i));
    std::memset(g_stock, 0, sizeof g_stock);
    g_next = 1;
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int index) {
    EnsureStarted();
    if (index < 0 || index >= STOCK_COUNT) return 0;
    bool font = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == ANSI_VAR_FONT ||
                index == SYSTEM_FONT || index == DEVICE_DEFAULT_FONT || index == SYSTEM_FIXED_FONT;
    // Stock fonts are made on first request. If making one fails the entry stays 0, so the next
    // call tries again.
    if (font && g_stock[index] == 0 && MakeStockFont) {
        HFONT f = MakeStockFont(index);
        if (f) SetStockObject(index, f);
    }
    return g_stock[index];
}

BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* e = LookupObject(handle);
    if (!e || e->type == OBJ_DC) return FALSE;
    if (e->flags & OBJF_STOCK) return TRUE;
    if (e->flags & OBJF_DELETE_PENDING) return FALSE;
    // A held object is only flagged here, since its holders still use the data; ReleaseObject
    // frees it later.
    if (e->selected > 0) {
        e->flags |= OBJF_DELETE_PENDING;
        return TRUE;
    }
    FreeObject(handle);
    return TRUE;
}

int GetObject(HGDIOBJ handle, int size, void* out) {
    GdiObject* e = LookupObject(handle);
    if (!e || !e->ops || !e->ops->getObject || size < 0) return 0;
    return e->ops->getObject(e->data, size, out);
}

BOOL UnrealizeObject(HGDIOBJ handle) {
    GdiObject* e = LookupObject(handle);
    if (!e) return FALSE;
    if (e->type == OBJ_PAL) static_cast<PaletteObj*>(e->data)->mapped = false;
    return TRUE;
}
