// Device contexts: memory, display and screen DCs, their state, selection of
// objects, save and restore, and the device capabilities.
#include "platform/gdi_object.h"
#include "platform/region_object.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace print_internal {
// CreateDC calls this for a driver other than the display, just before it looks at the provider
// table.
void EnsurePrinters();
}

namespace gdi {

namespace {

// Undoes what one DcState holds. The drawing objects are held by reference and released, while
// clipRgn belongs to this state alone and is freed outright. That is why SaveDC copies the region
// instead of sharing its handle.
void ReleaseState(const DcState& s) {
    ReleaseObject(s.pen);
    ReleaseObject(s.brush);
    ReleaseObject(s.font);
    ReleaseObject(s.palette);
    ReleaseObject(s.bitmap);
    if (s.clipRgn) FreeObject(s.clipRgn);
}

// Each level left by SaveDC holds its own references, so a DC deleted without the matching
// RestoreDC calls still lets go of what it saved.
void DestroyDc(void* data) {
    DcObj* dc = static_cast<DcObj*>(data);
    for (const DcState& s : dc->saved) ReleaseState(s);
    // The owner mark is cleared while the current state still holds the bitmap; after ReleaseState
    // the object may be gone.
    if (BitmapObj* bm = Get<BitmapObj>(dc->bitmap))
        if (bm == dc->surface) bm->selectedIn = 0;
    ReleaseState(*dc);
    delete dc->clip;
    delete dc;
}

const GdiObjectOps DC_OPS = {DestroyDc, nullptr};

// Stores h in slot, holding it; returns the previous object.
HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ h) {
    HGDIOBJ old = slot;
    if (old == h) return old;
    // The new object is held before the old one is let go, so the slot does not name an unheld
    // object in between.
    RetainObject(h);
    slot = h;
    ReleaseObject(old);
    return old;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Rectangles that do not overlap give all zeros instead of an inverted box: 0 to 10 and 20 to
    // 30 would otherwise yield left 20, right 10.
    if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
    return r;
}

// Points the DC at the bitmap of its state (memory DCs).
void AttachBitmap(DcObj* dc, HDC self) {
    BitmapObj* bm = Get<BitmapObj>(dc->bitmap);
    if (!bm) return;
    dc->surface = bm;
    // The default bitmap is shared between memory DCs, so it records no owner. SelectBitmap tests
    // this mark to keep other bitmaps in one DC.
    if (dc->bitmap != DefaultBitmap()) bm->selectedIn = self;
    dc->visRect = RECT{0, 0, bm->width, bm->height};
    UpdateClipBox(dc);
}

// SelectObject calls this only for handles of type OBJ_BITMAP, which is why bm is used without a
// null test. Returns the previous bitmap, or 0 when the selection is refused.
HGDIOBJ SelectBitmap(DcObj* dc, HDC self, HBITMAP h) {
    if (dc->kind != DcKind::Memory) return 0;
    BitmapObj* bm = Get<BitmapObj>(h);
    // A bitmap lives in one memory DC at a time; the shared default one excepted.
    if (bm->selectedIn && bm->selectedIn != self && h != DefaultBitmap()) return 0;
    HBITMAP old = dc->bitmap;
    if (old == h) return old;
    // The old bitmap becomes free for other DCs here, before Swap drops this DC's hold on it.
    if (BitmapObj* o = Get<BitmapObj>(old))
        if (o->selectedIn == self) o->selectedIn = 0;
    Swap(dc->bitmap, h);
    AttachBitmap(dc, self);
    return old;
}

int CapsOf(PixelFormat f, int index) {
    const PixelFormatInfo& info = FormatInfo(f);
    const BitmapObj* screen = ScreenBitmap();
    bool palette = f == PixelFormat::Indexed8;
    switch (index) {
    case DRIVERVERSION: return 0x0300;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Multiplying before dividing keeps the precision in integers: 1024 pixels give 1024 * 254 /
    // 960 = 270.
    case HORZSIZE: return screen->width * 254 / 960;   // millimetres at 96 pixels per inch
    case VERTSIZE: return screen->height * 254 / 960;
    case HORZRES: return screen->width;
    case VERTRES: return screen->height;
    case BITSPIXEL: return info.bitsPixel;
    case PLANES: return info.planes;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        // Brushes, pens and colours share one answer, tested from the smallest depth up; -1 stands
        // for more colours than the count describes.
        if (info.depth == 1) return 2;
        if (info.depth == 4) return 16;
        if (palette) return 20;  // the static colours
        return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (palette ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the two values above: the square root of 36 * 36 + 36 * 36 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 24 : 0;
    default: return 0;
    }
}

// Empty until SetDcProviders replaces the whole table, so callers test each entry for null before
// using it. To change one entry, start from CurrentDcProviders.
DcProviders g_providers = {};
ScreenCapsHook g_screenCapsHook = nullptr;

// x goes in the low word and y in the high word, each cut to 16 bits: (-1, 2) packs to 0x0002FFFF.
DWORD PackPoint(POINT p) { return MAKELONG(WORD(p.x), WORD(p.y)); }

// The member pointer picks which origin to change, so the viewport, window and brush setters share
// this code. The result 0 can mean a bad handle or an old origin of (0, 0).
DWORD SetPoint(HDC hdc, POINT DcState::*field, int x, int y) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    POINT& p = dc->*field;
    DWORD old = PackPoint(p);
    p = POINT{int16_t(Coord16(x)), int16_t(Coord16(y))};
    return old;
}

DWORD GetPoint(HDC hdc, POINT DcState::*field) {
    DcObj* dc = GetDcObj(hdc);
    return dc ? PackPoint(dc->*field) : 0;
}

// Stores a small state value when it is one of the allowed ones.
int SetMode(HDC hdc, int16_t DcState::*field, int value, int lo, int hi) {
    DcObj* dc = GetDcObj(hdc);
    // A value outside lo to hi leaves the state as it was. The allowed ranges start at 1, so a
    // result of 0 means failure and not an old mode.
    if (!dc || value < lo || value > hi) return 0;
    int old = dc->*field;
    dc->*field = int16_t(value);
    return old;
}

int GetMode(HDC hdc, int16_t DcState::*field) {
    DcObj* dc = GetDcObj(hdc);
    return dc ? dc->*field : 0;
}

}  // namespace

DcObj* GetDcObj(HDC dc) { return Get<DcObj>(dc); }

void SetDcProviders(const DcProviders& providers) { g_providers = providers; }

void (*g_printerDcDeleteHook)(DcObj*) = nullptr;
void SetPrinterDcDeleteHook(void (*hook)(DcObj* dc)) { g_printerDcDeleteHook = hook; }
DcProviders CurrentDcProviders() { return g_providers; }
void SetScreenCapsHook(ScreenCapsHook hook) { g_screenCapsHook = hook; }

// Creates a DC with the default state and returns its handle. For a memory DC the surface argument
// is only provisional, since AttachBitmap then points the DC at the default bitmap; for other
// kinds it is the surface drawn on and must not be null.
HDC NewDc(DcKind kind, BitmapObj* surface) {
    EnsureStarted();
    DcObj* dc = new DcObj{};
    dc->kind = kind;
    dc->surface = surface;
    dc->textColor = RGB(0, 0, 0);
    dc->bkColor = RGB(255, 255, 255);
    dc->bkMode = OPAQUE;
    dc->rop2 = R2_COPYPEN;
    dc->stretchMode = BLACKONWHITE;
    dc->polyFillMode = ALTERNATE;
    HDC h = NewObject(OBJ_DC, dc, &DC_OPS);
    // No object has been selected yet at this point, so there are no references to release and a
    // plain delete is enough.
    if (!h) {
        delete dc;
        return 0;
    }
    Swap(dc->pen, StockObject(BLACK_PEN));
    Swap(dc->brush, StockObject(WHITE_BRUSH));
    Swap(dc->font, GetStockObject(SYSTEM_FONT));
    Swap(dc->palette, StockObject(DEFAULT_PALETTE));
    if (kind == DcKind::Memory) {
        Swap(dc->bitmap, DefaultBitmap());
        AttachBitmap(dc, h);
    } else {
        dc->visRect = RECT{0, 0, surface->width, surface->height};
        UpdateClipBox(dc);
    }
    return h;
}

// Recomputes clipBox and clip from the surface, visRect and the two regions. It must run after a
// change to one of them, because drawing code reads the cached results.
void UpdateClipBox(DcObj* dc) {
    RECT box = Intersect(RECT{0, 0, dc->surface->width, dc->surface->height}, dc->visRect);
    delete dc->clip;
    dc->clip = nullptr;
    if (dc->visRgn || dc->clipRgn) {
        Region* r = new Region;
        DcClipRegion(dc, r);
        RgnBox b = r->Box();
        box = RECT{int16_t(b.left), int16_t(b.top), int16_t(b.right), int16_t(b.bottom)};
        // Only a complex region is kept. When clip is null, clipBox alone describes the drawable
        // area, which may be empty.
        if (r->Kind() == RGN_KIND_COMPLEX) dc->clip = r;
        else delete r;
    }
    dc->clipBox = box;
}

}  // namespace gdi

using namespace gdi;

// Returns the previous object for pens, brushes, fonts and bitmaps, but a region yields the
// SelectClipRgn code cast to a handle. Palettes end in the default case and give 0.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc || !IsSelectable(h)) return 0;
    switch (ObjectType(h)) {
    case OBJ_PEN: return Swap(dc->pen, h);
    case OBJ_BRUSH: return Swap(dc->brush, h);
    case OBJ_FONT: return Swap(dc->font, h);
    case OBJ_BITMAP: return SelectBitmap(dc, hdc, h);
    case OBJ_REGION: return HGDIOBJ(SelectClipRgn(hdc, h));
    default: return 0;
    }
}

HDC CreateCompatibleDC(HDC hdc) {
    DcObj* like = GetDcObj(hdc);
    // A null handle is accepted and means the screen; a handle that is not null but names no DC is
    // refused.
    if (hdc && !like) return 0;
    EnsureStarted();
    HDC h = NewDc(DcKind::Memory, ScreenBitmap());
    // A memory DC answers for the device it is compatible with.
    if (DcObj* dc = GetDcObj(h); dc && like) dc->deviceCaps = like->deviceCaps;
    return h;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
    // The device name counts only when driver is null. The comparison ignores case, so "display"
    // works too.
    bool display = (driver && strcasecmp(driver, "DISPLAY") == 0) ||
                   (!driver && device && strcasecmp(device, "DISPLAY") == 0);
    if (!display) {
        print_internal::EnsurePrinters();
        return g_providers.createDeviceDc ? g_providers.createDeviceDc(driver, device, output, init) : 0;
    }
    EnsureStarted();
    return NewDc(DcKind::Display, ScreenBitmap());
}

BOOL DeleteDC(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return FALSE;
    // The hook runs before FreeObject, while the DC and its state still exist.
    if (dc->kind == DcKind::Printer && g_printerDcDeleteHook) g_printerDcDeleteHook(dc);
    FreeObject(hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (window != 0) return g_providers.getWindowDc ? g_providers.getWindowDc(window) : 0;
    EnsureStarted();
    return NewDc(DcKind::Display, ScreenBitmap());
}

int ReleaseDC(HWND window, HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc || dc->kind == DcKind::Memory) return 0;
    // A window DC goes back through the provider even when the caller passes window 0, since it
    // was not made by NewDc in GetDC.
    if (window != 0 || dc->kind == DcKind::Window)
        return g_providers.releaseWindowDc ? g_providers.releaseWindowDc(window, hdc) : 0;
    FreeObject(hdc);
    return 1;
}

int SaveDC(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    DcState s = *dc;
    // The region copy is made before the references are taken, so a failed copy can return with
    // nothing to undo.
    if (s.clipRgn) {
        s.clipRgn = NewRegionHandle(GetRegion(s.clipRgn));
        if (!s.clipRgn) return 0;
    }
    RetainObject(s.pen);
    RetainObject(s.brush);
    RetainObject(s.font);
    RetainObject(s.palette);
    RetainObject(s.bitmap);
    dc->saved.push_back(s);
    // Levels count from 1: the first save returns 1, and that number can be passed to RestoreDC.
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return FALSE;
    int count = int(dc->saved.size());
    // Negative levels count back from the newest. With three saved, -1 becomes 3 and -3 becomes 1,
    // while -4 becomes 0 and is refused below.
    if (level < 0) level = count + 1 + level;
    if (level < 1 || level > count) return FALSE;
    // Levels newer than the requested one are discarded, so they cannot be restored later.
    while (int(dc->saved.size()) > level) {
        ReleaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    // Copied by value because pop_back destroys the element. Its references pass to the DC with
    // the copy, so they are neither retained nor released here.
    DcState s = dc->saved.back();
    dc->saved.pop_back();
    if (BitmapObj* bm = Get<BitmapObj>(dc->bitmap))
        if (bm->selectedIn == hdc) bm->selectedIn = 0;
    ReleaseState(*dc);
    // Only the DcState part is replaced; the kind, the surface and the remaining saved levels
    // stay, and the surface and clip are then brought into line below.
    static_cast<DcState&>(*dc) = s;
    if (dc->kind == DcKind::Memory) AttachBitmap(dc, hdc);
    else UpdateClipBox(dc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    // A DC with its own callback bypasses both the screen values and the screen hook.
    if (dc->deviceCaps) return dc->deviceCaps(dc, index);
    // Memory DCs answer for the device they are compatible with.
    int value = CapsOf(ScreenFormat(), index);
    // The hook gets the computed value and has the last word on it.
    return gdi::g_screenCapsHook ? gdi::g_screenCapsHook(index, value) : value;
}

// The colour is stored as given, without matching it to the surface. A result of 0 may be a bad
// handle or black as the old colour.
COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    COLORREF old = dc->textColor;
    dc->textColor = colour;
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    return dc ? dc->textColor : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    COLORREF old = dc->bkColor;
    dc->bkColor = colour;
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    return dc ? dc->bkColor : 0;
}

int SetBkMode(HDC hdc, int mode) { return SetMode(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC hdc) { return GetMode(hdc, &DcState::bkMode); }
int SetROP2(HDC hdc, int mode) { return SetMode(hdc, &DcState::rop2, mode, R2_BLACK, R2_WHITE); }
int GetROP2(HDC hdc) { return GetMode(hdc, &DcState::rop2); }
int SetStretchBltMode(HDC hdc, int mode) {
    return SetMode(hdc, &DcState::stretchMode, mode, BLACKONWHITE, COLORONCOLOR);
}
int GetStretchBltMode(HDC hdc) { return GetMode(hdc, &DcState::stretchMode); }
int SetPolyFillMode(HDC hdc, int mode) { return SetMode(hdc, &DcState::polyFillMode, mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC hdc) { return GetMode(hdc, &DcState::polyFillMode); }

DWORD SetViewportOrg(HDC hdc, int x, int y) { return SetPoint(hdc, &DcState::viewportOrg, x, y); }
DWORD GetViewportOrg(HDC hdc) { return GetPoint(hdc, &DcState::viewportOrg); }
DWORD SetWindowOrg(HDC hdc, int x, int y) { return SetPoint(hdc, &DcState::windowOrg, x, y); }
DWORD GetWindowOrg(HDC hdc) { return GetPoint(hdc, &DcState::windowOrg); }
DWORD SetBrushOrg(HDC hdc, int x, int y) { return SetPoint(hdc, &DcState::brushOrg, x, y); }
DWORD GetBrushOrg(HDC hdc) { return GetPoint(hdc, &DcState::brushOrg); }

DWORD GetDCOrg(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    return dc ? PackPoint(dc->dcOrg) : 0;
}
