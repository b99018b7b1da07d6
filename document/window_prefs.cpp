/*
 * Stores where a document's windows stand and brings them back into view on other screens. The
 * preference object owns an array of pointers to pool-allocated placements. Writing puts out the
 * placements and then the rectangles of the current screens; reading rebuilds the placements,
 * compares the stored screens with the current ones and refits the rectangles only if they differ.
 * The screens and the default layout's area come through two replaceable source functions shared
 * by all instances.
 */
#include "document/window_prefs.h"

#include <algorithm>

#include "app/frame.h"
#include "core/fields.h"
#include "core/stream.h"
#include "platform/pool.h"
#include "platform/user.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"

namespace {

int16_t DeviceScreens(Rect* out, int16_t max) {
    int16_t n = 0;
    for (O_Offscreen* port = FirstDevice(); port && n < max; port = NextDevice(port))
        port->GetBounds(&out[n++]);
    return n;
}

void CurrentFrameArea(Rect* client, int16_t* infoHeight) {
    *client = Rect{0, 0, 0, 0};
    *infoHeight = 0;
    O_DocFrame* frame = CurrentDocument();
    if (!frame || !frame->FrameWindow()) return;
    frame->ClientRect(client);
    Rect info = {0, 0, 0, 0};
    frame->InfoBarRect(&info);
    *infoHeight = int16_t(info.bottom - info.top);
}

ScreenListSource g_screens = DeviceScreens;
FrameAreaSource g_frameArea = CurrentFrameArea;

// The product needs 64 bits: sides of 65535, the widest span of 16-bit coordinates, give
// 4294836225, beyond a signed 32-bit value.
int64_t Area(const Rect& r) { return int64_t(r.right - r.left) * int64_t(r.bottom - r.top); }

// The largest screen (the first of equal ones); the system's screen size
// when there are no screen ports.
Rect MainScreen() {
    Rect list[MAX_PLACEMENT_SCREENS];
    int16_t n = g_screens(list, MAX_PLACEMENT_SCREENS);
    if (n <= 0)
        return Rect{0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)), int16_t(GetSystemMetrics(SM_CYSCREEN))};
    Rect best = list[0];
    for (int16_t i = 1; i < n; ++i)
        if (Area(list[i]) > Area(best)) best = list[i];
    return best;
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Rectangles read from files may hold any values, so every sum is taken in
// 32 bits and only the stored result is brought back into 16.
Rect FitRect(Rect r, const Rect& s, int32_t fx, int32_t fy, int32_t cy) {
    int32_t left = r.left, top = r.top;
    // Raises the size to at least 72, which also repairs a rectangle whose right or bottom lies
    // before its left or top.
    int32_t right = std::max<int32_t>(r.right, left + 72);
    int32_t bottom = std::max<int32_t>(r.bottom, top + 72);
    int32_t w = std::min<int32_t>(right - left, (s.right - s.left) - 2 * fx);
    int32_t h = std::min<int32_t>(bottom - top, (s.bottom - s.top) - 2 * fy - cy);
    // Leaves room for the caption and frame above the rectangle, but keeps its top at least 8
    // pixels above the screen's bottom edge. The height moves along with the top.
    top = std::min<int32_t>(std::max<int32_t>(top, s.top + fy + cy), s.bottom - 8);
    bottom = top + h;
    // Keeps 28 pixels in view at either side. On a screen from 0 to 1920, a rectangle from -900 to
    // -500 moves to -372 to 28, and one from 2000 to 2400 moves to 1892 to 2292.
    if (right < s.right) {
        right = std::max<int32_t>(right, s.left + 28);
        left = right - w;
    } else {
        left = std::min<int32_t>(std::max<int32_t>(left, s.left), s.right - 28);
        right = left + w;
    }
    return Rect{Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom)};
}

}  // namespace

void SetPlacementScreenSource(ScreenListSource source) { g_screens = source ? source : DeviceScreens; }
void SetDefaultLayoutSource(FrameAreaSource source) { g_frameArea = source ? source : CurrentFrameArea; }

void InitPlacementEntry(WindowPlacement* p) { *p = WindowPlacement{{0, 0, 0, 0}, 0, FIXED_ONE, 0}; }
void SetPlacementRect(WindowPlacement* p, const Rect& rect) { p->rect = rect; }
void SetPlacementScale(WindowPlacement* p, Fixed scale) { p->scale = scale; }
void SetPlacementKind(WindowPlacement* p, uint16_t kind) { p->kind = kind; }
void DeletePlacementEntry(WindowPlacement* p) { PoolFree(p); }

namespace {
WindowPlacement* NewPlacement() {
    auto* p = static_cast<WindowPlacement*>(PoolAllocate(sizeof(WindowPlacement), true));
    if (p) InitPlacementEntry(p);
    return p;
}
}  // namespace

int16_t SerializePlacement(O_Stream* stream, WindowPlacement* p) {
    // Reading and writing share this order, so it fixes the stored format; the first nonzero
    // result ends the transfer.
    if (int16_t r = TransferField(stream, &p->rect, FIELD_RECT)) return r;
    if (int16_t r = TransferField(stream, &p->reserved, FIELD_LONG_LOW_FIRST)) return r;
    if (int16_t r = TransferField(stream, &p->scale, FIELD_LONG)) return r;
    return stream->TransferValue(&p->kind, VALUE_WORD);
}

namespace {
// Indexed by view code, with slot 0 unused. The two numberings part from 3 on: view 3 is kind 5,
// and view 5 is kind 4.
constexpr uint16_t KIND_FOR_VIEW[7] = {0, PLACE_TOP, PLACE_BOTTOM, PLACE_FRONT, PLACE_BACK, PLACE_RIGHT, PLACE_LEFT};
}

uint16_t PlacementKindForView(int16_t viewCode) {
    return viewCode >= 1 && viewCode <= 6 ? KIND_FOR_VIEW[viewCode] : 0;
}

int16_t ViewForPlacementKind(uint16_t kind) {
    for (int16_t v = 1; v <= 6; ++v)
        if (KIND_FOR_VIEW[v] == kind) return v;
    return 0;
}

WindowPlacement* O_WindowPrefs::At(int32_t i) const {
    WindowPlacement** p = placements ? placements->At<WindowPlacement*>(i) : nullptr;
    return p ? *p : nullptr;
}

void O_WindowPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    if (placements) {
        // The entries go before the array, which holds only pointers to them.
        Clear();
        DestroyArray(placements);
    }
    placements = NewArray(0, sizeof(WindowPlacement*), 4);
    DefaultLayout();
}

void O_WindowPrefs::Delete() {
    Clear();
    DestroyArray(placements);
    O_PrefGroup::Delete();
}

int16_t O_WindowPrefs::AddPlacement(const Rect& rect, Fixed scale, int32_t, uint16_t kind) {
    if (!placements) return -4;
    WindowPlacement* p = NewPlacement();
    if (!p) return -4;
    p->rect = rect;
    p->scale = scale;
    p->kind = kind;
    // The array takes over the placement here, so a failed append must free it.
    if (placements->Append(&p) < 0) {
        DeletePlacementEntry(p);
        return -4;
    }
    return 0;
}

void O_WindowPrefs::Clear() {
    if (!placements) return;
    for (int32_t i = 0; i < placements->Count(); ++i) DeletePlacementEntry(At(i));
    placements->SetCount(0);
}

void O_WindowPrefs::DefaultLayout() {
    Rect c;
    int16_t infoHeight = 0;
    g_frameArea(&c, &infoHeight);
    // With a client area of 0, 0, 800, 600 and an info line of 20, b is 580: the top view gets 0,
    // 0, 800, 580 at half scale, and the walk view starts at 580 with no height.
    int16_t b = Clamp16(int32_t(c.bottom) - infoHeight);
    AddPlacement(c, FIXED_ONE, 0, PLACE_FRAME);
    AddPlacement(Rect{c.left, c.top, c.right, b}, FIXED_ONE / 2, 0, PLACE_TOP);
    AddPlacement(Rect{c.left, b, c.right, b}, FIXED_ONE, 0, PLACE_WALK);
}

void O_WindowPrefs::FitToScreen() {
    Rect s = MainScreen();
    int32_t fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    int32_t cy = GetSystemMetrics(SM_CYCAPTION);
    for (int32_t i = 0; i < Count(); ++i) At(i)->rect = FitRect(At(i)->rect, s, fx, fy, cy);
}

int16_t O_WindowPrefs::SameAsScreen(const O_Array* saved) {
    Rect list[MAX_PLACEMENT_SCREENS];
    int16_t n = g_screens(list, MAX_PLACEMENT_SCREENS);
    // Number and order both count: two different screens listed the other way round no longer
    // match, and Serialize then refits the placements.
    if (!saved || saved->Count() != n) return 0;
    for (int16_t i = 0; i < n; ++i) {
        const Rect* r = saved->At<Rect>(i);
        if (r->left != list[i].left || r->top != list[i].top || r->right != list[i].right ||
            r->bottom != list[i].bottom)
            return 0;
    }
    return 1;
}

int16_t O_WindowPrefs::Serialize(O_Stream* stream) {
    if (!placements) return -4;
    if (stream->GetMode() != STREAM_READ) {
        uint16_t n = uint16_t(Count());
        if (int16_t r = stream->TransferValue(&n, VALUE_WORD)) return r;
        // Runs to the written count rather than Count(), so the number and the entries in the
        // stream agree.
        for (int32_t i = 0; i < n; ++i)
            if (int16_t r = SerializePlacement(stream, At(i))) return r;
        Rect list[MAX_PLACEMENT_SCREENS];
        uint16_t m = uint16_t(std::max<int16_t>(0, g_screens(list, MAX_PLACEMENT_SCREENS)));
        if (int16_t r = stream->TransferValue(&m, VALUE_WORD)) return r;
        for (uint16_t i = 0; i < m; ++i)
            if (int16_t r = TransferField(stream, &list[i], FIELD_RECT)) return r;
        return 0;
    }
    uint16_t n = 0;
    if (int16_t r = stream->TransferValue(&n, VALUE_WORD)) return r;
    // A stored count of 0 leaves the present placements as they are, since Clear comes later.
    if (n == 0) return 0;
    Clear();
    for (uint16_t i = 0; i < n; ++i) {
        WindowPlacement* p = NewPlacement();
        if (!p) return -4;
        if (int16_t r = SerializePlacement(stream, p)) {
            // The placement is not in the array yet, so Clear would not reach it. Those read
            // before the error stay in the list.
            DeletePlacementEntry(p);
            return r;
        }
        if (placements->Append(&p) < 0) {
            DeletePlacementEntry(p);
            return -4;
        }
    }
    uint16_t m = 0;
    if (int16_t r = stream->TransferValue(&m, VALUE_WORD)) return r;
    O_Array* saved = NewArray(0, sizeof(Rect), 4);
    if (!saved) return -4;
    int16_t result = 0;
    // Errors end the loop through result instead of returning, so that saved is destroyed below in
    // either case.
    for (uint16_t i = 0; i < m && result == 0; ++i) {
        Rect r = {0, 0, 0, 0};
        result = TransferField(stream, &r, FIELD_RECT);
        if (result == 0 && saved->Append(&r) < 0) result = -4;
    }
    if (result == 0 && !SameAsScreen(saved)) FitToScreen();
    saved->Destroy();
    return result;
}
