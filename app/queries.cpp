/*
 * Wraps platform calls in the program's own types: structures are widened to the platform's
 * integers for the call and narrowed to 16 bits afterwards, and memory sizes are capped to fit a
 * signed 32-bit result. Point conversion depends on DrawingPane, so the same point can convert
 * differently once another pane draws.
 */
#include "app/queries.h"

#include <cstdio>

#include "app/pane.h"
#include "platform/kernel.h"
#include "platform/pool.h"
#include "platform/user.h"

namespace {

// GetKeyState sets the top bit for a held key, which makes its result negative. It reflects the
// messages already taken from the queue, not the key at this instant.
bool Down(int key) { return GetKeyState(key) < 0; }

}  // namespace

uint32_t GetModifierBits() {
    uint32_t bits = 0;
    if (Down(VK_LBUTTON)) bits |= MODIFIER_LEFT_BUTTON;
    if (Down(VK_RBUTTON) || Down(VK_CONTROL)) bits |= MODIFIER_CTRL;
    if (Down(VK_SHIFT)) bits |= MODIFIER_SHIFT;
    if (Down(VK_MENU)) bits |= MODIFIER_ALT;
    return bits;
}

int16_t PointInRect(Point point, const Rect& rect) {
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    return PtInRect(&r, POINT{point.x, point.y}) ? 1 : 0;
}

namespace {

HWND DrawingWindow() { return DrawingPane ? DrawingPane->Handle() : 0; }

}  // namespace

void ClientToScreenPoint(Point* point) {
    POINT p{point->x, point->y};
    ClientToScreen(DrawingWindow(), &p);
    *point = Point{int16_t(p.x), int16_t(p.y)};
}

void ScreenToClientPoint(Point* point) {
    POINT p{point->x, point->y};
    ScreenToClient(DrawingWindow(), &p);
    *point = Point{int16_t(p.x), int16_t(p.y)};
}

uint32_t QueueStatus(uint16_t flags) { return GetQueueStatus(flags); }

int16_t ScrollThumbSize() { return int16_t(GetSystemMetrics(SM_CYVTHUMB) + 1); }

int16_t CaptionHeight() { return int16_t(GetSystemMetrics(SM_CYCAPTION)); }

void GetScreenRect(Rect* out) {
    HDC screen = GetDC(0);
    *out = Rect{0, 0, int16_t(GetDeviceCaps(screen, HORZRES)), int16_t(GetDeviceCaps(screen, VERTRES))};
    ReleaseDC(0, screen);
}

void GetScreenRectClamped(Rect* out) {
    GetScreenRect(out);
    if (out->right - out->left > 640) out->right = int16_t(out->left + 640);
    if (out->bottom - out->top > 480) out->bottom = int16_t(out->top + 480);
}

int32_t FreeMemory() {
    // Held in 64 bits so the comparison is unsigned: 3,000,000,000 free bytes would turn negative
    // in int32_t and are reported as INT32_MAX.
    uint64_t free = GetFreeSpace(0);
    return free > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(free);
}

int32_t FreeMemoryTotal() {
    // Two large host figures overflow 32 bits: add wide and clamp.
    uint64_t total = PoolFreeBytes() + uint64_t(GetFreeSpace(0));
    return total > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(total);
}

int16_t UserAbortRequested() { return 0; }
int16_t MouseStillDown() { return 0; }

void ShowErrorNumber(int32_t number) {
    char text[32];
    // The longest number, -2147483648, makes 18 characters, so the buffer suffices.
    std::snprintf(text, sizeof text, "Error #%d", int(number));
    ShowAlert(text);
}
