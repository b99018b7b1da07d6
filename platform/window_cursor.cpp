// Cursors, icons and bitmaps from resources, the caret, beeps and help.
#include "platform/window_internal.h"

#include "platform/backend.h"
#include "platform/kernel.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace user {

namespace {

// A shape is 32 x 32 pixels at one bit a pixel: 4 bytes a row times 32 rows gives the 128 bytes of
// each mask, the leftmost pixel in the high bit. Cursors and icons share this record and one
// table, so FindCursor resolves either kind of handle.
struct CursorRec {
    bool icon;
    int16_t hotX, hotY;
    uint8_t andMask[128];
    uint8_t xorMask[128];
};

// Slot 0 holds null from the start, so no shape ever gets the handle CURSOR_BASE itself. The table
// is on the heap and never destroyed, so it can still be used while other statics go down at exit.
std::vector<CursorRec*>& Cursors() {
    static auto* t = new std::vector<CursorRec*>(1, nullptr);
    return *t;
}

// Handles of cursors and icons count from here, apart from windows and menus.
constexpr HCURSOR CURSOR_BASE = 0x7000;

// Copies the record and appends it. Entries are never removed or moved to another index, so a
// handle stays good until the process ends. The first shape lands at index 1 and gets 0x7001.
HCURSOR NewCursor(const CursorRec& r) {
    Cursors().push_back(new CursorRec(r));
    return HCURSOR(CURSOR_BASE + Cursors().size() - 1);
}

// Gives null for handle 0, for anything below the base, for the empty slot 0 and for an index past
// the end. The test against the base comes first so that the subtraction can't wrap. 0x7003 means
// index 3.
CursorRec* FindCursor(HCURSOR h) {
    if (h < CURSOR_BASE) return nullptr;
    size_t i = size_t(h - CURSOR_BASE);
    return i < Cursors().size() ? Cursors()[i] : nullptr;
}

// Stock shapes drawn from a few strokes: 1 in the XOR mask over 0 in the AND
// mask paints white, 0 over 0 black, AND 1 leaves the screen.
void Ink(CursorRec& r, int x, int y, bool white) {
    // Points off the 32 x 32 grid are dropped, so a stroke may run over the edge without writing
    // outside the masks.
    if (x < 0 || x >= 32 || y < 0 || y >= 32) return;
    // For x = 10, y = 2 this is byte 2 * 4 + 1 = 9 and bit 0x80 >> 2 = 0x20.
    int b = y * 4 + x / 8;
    uint8_t bit = uint8_t(0x80 >> (x % 8));
    r.andMask[b] &= uint8_t(~bit);
    if (white) r.xorMask[b] |= bit;
    else r.xorMask[b] &= uint8_t(~bit);
}

// Starts with a fully transparent shape (AND all ones, XOR all zeros) and inks the opaque pixels.
// An id without a case of its own gets the arrow.
CursorRec StockShape(uintptr_t id) {
    CursorRec r{};
    std::memset(r.andMask, 0xFF, sizeof r.andMask);
    auto ink = [&](int x, int y, bool white) { Ink(r, x, y, white); };
    switch (id) {
    case IDC_IBEAM:
        r.hotX = 4;
        r.hotY = 8;
        for (int y = 0; y < 16; ++y) ink(4, y, false);
        // The two serifs leave out x = 4, which the stem has already inked.
        for (int x = 2; x <= 6; ++x) {
            if (x != 4) {
                ink(x, 0, false);
                ink(x, 15, false);
            }
        }
        break;
    case IDC_CROSS:
        r.hotX = 8;
        r.hotY = 8;
        for (int i = 0; i < 17; ++i) {
            ink(8, i, false);
            ink(i, 8, false);
        }
        break;
    case IDC_WAIT:
        r.hotX = 8;
        r.hotY = 8;
        // An hourglass: row 0 spans x 0 to 15, rows 7 and 8 just x 7 to 8, and row 15 spans 0 to
        // 15 again. The first and last rows are white, the rest black.
        for (int y = 0; y < 16; ++y)
            for (int x = y < 8 ? y : 15 - y; x <= (y < 8 ? 15 - y : y); ++x) ink(x, y, y == 0 || y == 15);
        break;
    default:  // the arrow
        for (int y = 0; y < 16; ++y) {
            // The arrow widens by a pixel a row down to row 10, then drops to w = 5 at row 11 and
            // tapers to w = 1 at row 15. Its left and right edges and last row are black, the
            // inside white.
            int w = y < 11 ? y : 16 - y;
            for (int x = 0; x <= w; ++x) ink(x, y, !(x == 0 || x == w || y == 15));
        }
        break;
    }
    return r;
}

HCURSOR g_cursor = 0;
int g_showCount = 0;

// There is one caret at a time, and window 0 means none. The drawn flag says whether its pixels
// are inverted on the screen now; it must match the screen, or the next toggle would draw where it
// should erase.
struct Caret {
    HWND window;
    int width, height;
    POINT pos;
    int hide;  // hide count
    bool drawn;
    DWORD nextBlink;  // clock time of the next flip while shown
} g_caret{};
UINT g_blinkMs = 530;

// Inverting the same rectangle twice restores it, so this one call both draws and erases. Position
// and size must therefore not change while the caret is drawn. If the window is gone, nothing
// happens and the flag keeps its value.
void ToggleCaret() {
    Wnd* w = Find(g_caret.window);
    if (!w) return;
    HDC dc = GetDC(g_caret.window);
    RECT r{g_caret.pos.x, g_caret.pos.y, int16_t(g_caret.pos.x + g_caret.width),
           int16_t(g_caret.pos.y + g_caret.height)};
    InvertRect(dc, &r);
    ReleaseDC(g_caret.window, dc);
    g_caret.drawn = !g_caret.drawn;
}

// Cursors and icons compiled in as resources: hot spot x and y (16-bit
// little-endian; icons have none), then the 128-byte AND and XOR masks.
// Each resource becomes one handle, made on first use.
HCURSOR FromResource(HINSTANCE instance, LPCSTR name, LPCSTR type, bool icon) {
    HRSRC r = FindResource(instance, name, type);
    if (!r) return 0;
    static std::vector<std::pair<HRSRC, HCURSOR>> made;
    // The key is the HRSRC, not the name, so two names that lead to the same resource share a
    // handle.
    for (const auto& [res, h] : made)
        if (res == r) return h;
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(instance, r)));
    // A cursor needs 4 bytes of hot spot and 2 * 128 of masks, 260 in all; an icon has just the
    // masks, 256. A shorter resource is refused before any byte is read, and the failure isn't
    // cached.
    size_t need = icon ? 256 : 260;
    if (!p || SizeofResource(instance, r) < need) return 0;
    CursorRec rec{};
    rec.icon = icon;
    if (!icon) {
        rec.hotX = int16_t(p[0] | (p[1] << 8));
        rec.hotY = int16_t(p[2] | (p[3] << 8));
        p += 4;
    }
    std::memcpy(rec.andMask, p, 128);
    std::memcpy(rec.xorMask, p + 128, 128);
    HCURSOR h = NewCursor(rec);
    made.push_back({r, h});
    return h;
}

}  // namespace

void DrawCursorOverlay() {}

void CaretTick() {
    // The hide count is above 0 from CreateCaret until a matching ShowCaret, and no blinking
    // happens in that time.
    if (!g_caret.window || g_caret.hide > 0) return;
    DWORD now = Now();
    // The signed difference stays right when the clock wraps: with nextBlink 0xFFFFFFF0 and now
    // 0x10 it is 32, so the flip is due.
    if (int32_t(now - g_caret.nextBlink) < 0) return;
    ToggleCaret();
    // Counted from now rather than from the missed due time, so a late tick gives one flip and not
    // a burst.
    g_caret.nextBlink = now + g_blinkMs;
}

// Forgets the caret without erasing it, unlike DestroyCaret, and puts back the default blink time.
void ResetCaret() {
    g_caret = Caret{};
    g_blinkMs = 530;
}

}  // namespace user

using namespace user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // The name is either a string pointer or a small integer id. With no instance and a value up
    // to 0xFFFF it is an id.
    uintptr_t id = uintptr_t(name);
    if (instance == 0 && id <= 0xFFFF) {
        // One handle a slot, made on first use. Ids from IDC_SIZE to IDC_SIZENS share slot 4, and
        // ids not listed fall to the arrow's slot 0, so repeated calls don't grow the table.
        static HCURSOR stock[5] = {};
        int slot = id == IDC_IBEAM ? 1 : id == IDC_CROSS ? 2 : id == IDC_WAIT ? 3 : 0;
        if (id >= IDC_SIZE && id <= IDC_SIZENS) slot = 4;
        if (!FindCursor(stock[slot])) stock[slot] = NewCursor(StockShape(id));
        return stock[slot];
    }
    // The program's own cursors are resources of type "CURSOR"; without
    // one, the arrow.
    if (HCURSOR own = FromResource(instance, name, "CURSOR", false)) return own;
    // Instance 0 with a small id takes the stock branch above, so the recursion is one level deep.
    return LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
}

namespace user {
namespace {

// The message icons: a white disc ringed in black bearing a black sign (a
// white bar on a black disc for the hand); 8 x 12 signs drawn twice as large.
bool SystemIcon(uintptr_t id, CursorRec* out) {
    static const char* const question[12] = {"..XXXX..", ".XX..XX.", ".XX..XX.", ".....XX.", "....XX..", "...XX...",
                                             "...XX...", "...XX...", "........", "...XX...", "...XX...", "........"};
    static const char* const exclamation[12] = {"...XX...", "...XX...", "...XX...", "...XX...", "...XX...", "...XX...",
                                                "...XX...", "........", "........", "...XX...", "...XX...", "........"};
    static const char* const info[12] = {"...XX...", "...XX...", "........", "..XXX...", "...XX...", "...XX...",
                                         "...XX...", "...XX...", "...XX...", "..XXXX..", "........", "........"};
    static const char* const bar[12] = {"........", "........", "........", "........", "XXXXXXXX", "XXXXXXXX",
                                        "XXXXXXXX", "XXXXXXXX", "........", "........", "........", "........"};
    // An id outside these four gives null; the function then returns false and leaves out
    // untouched, and LoadIcon draws its placeholder instead.
    const char* const* sign = id == IDI_QUESTION      ? question
                              : id == IDI_EXCLAMATION ? exclamation
                              : id == IDI_ASTERISK    ? info
                              : id == IDI_HAND        ? bar
                                                      : nullptr;
    if (!sign) return false;
    bool hand = id == IDI_HAND;
    CursorRec r{};
    r.icon = true;
    std::memset(r.andMask, 0xFF, sizeof r.andMask);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Doubling keeps the centre at 15.5 in whole numbers: x = 15 gives -1 and x = 16 gives
            // 1. The disc's radius is 31 / 2 and the white inside's 27 / 2. In row 15, x = 0 is
            // outside (962 > 961), x = 1 and 2 are ring, and x = 3 is white (626 < 729).
            int dx = 2 * x - 31, dy = 2 * y - 31, d = dx * dx + dy * dy;  // twice the distance, squared
            if (d <= 31 * 31) Ink(r, x, y, !hand && d < 27 * 27);
        }
    // The doubled sign is 16 x 24 pixels, set at (8, 4) to sit in the middle. It must come after
    // the disc, whose pixels it overwrites.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 16; ++x)
            if (sign[y / 2][x / 2] == 'X') Ink(r, 8 + x, 4 + y, hand);
    *out = r;
    return true;
}

}  // namespace
}  // namespace user

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    // The program's own resource wins; with no instance, or none found, the name is taken as a
    // system id.
    if (instance)
        if (HICON own = FromResource(instance, name, "ICON", true)) return own;
    // One record per id: painting asks again and again.
    static std::vector<std::pair<uintptr_t, HICON>> made;
    // Names given as strings become key 0 here and share one record.
    uintptr_t id = uintptr_t(name) <= 0xFFFF ? uintptr_t(name) : 0;
    for (const auto& [k, h] : made)
        if (k == id && FindCursor(h)) return h;
    CursorRec r = StockShape(IDC_ARROW);
    if (SystemIcon(id, &r)) {
        HICON h = NewCursor(r);
        made.push_back({id, h});
        return h;
    }
    r.icon = true;
    // A framed square marks an icon that has no picture of its own.
    std::memset(r.andMask, 0, sizeof r.andMask);
    // AND 0 with XOR 1 makes a solid white square. The loop then clears XOR bits to blacken the
    // frame and one diagonal, falling from the top left for an odd name and from the top right for
    // an even one.
    std::memset(r.xorMask, 0xFF, sizeof r.xorMask);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x == 0 || y == 0 || x == 31 || y == 31 || (uintptr_t(name) & 1 ? x == y : x == 31 - y))
                r.xorMask[y * 4 + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    (void)instance;
    HICON h = NewCursor(r);
    made.push_back({id, h});
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // The backend is called just when the handle changes, so setting the same cursor at each mouse
    // move costs nothing. An unknown handle passes null masks as a null cursor does.
    if (cursor != old) {
        // The host shows the shape; a null cursor hides the pointer.
        CursorRec* r = FindCursor(cursor);
        CurrentBackend()->SetPointer(r ? r->andMask : nullptr, r ? r->xorMask : nullptr, r ? r->hotX : 0,
                                     r ? r->hotY : 0);
    }
    return old;
}

HCURSOR GetCursor() { return g_cursor; }
int ShowCursor(BOOL show) { return show ? ++g_showCount : --g_showCount; }

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    CursorRec* r = FindCursor(icon);
    if (!r) return FALSE;
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col) {
            int b = row * 4 + col / 8;
            uint8_t bit = uint8_t(0x80 >> (col % 8));
            bool a = r->andMask[b] & bit, xo = r->xorMask[b] & bit;
            if (a && !xo) continue;
            if (a && xo) {
                // AND 1 with XOR 1 inverts the screen, so the pixel must be read first: 0x0000FF
                // becomes 0xFFFF00.
                COLORREF c = GetPixel(dc, x + col, y + row);
                SetPixel(dc, x + col, y + row, c ^ 0xFFFFFF);
            } else {
                SetPixel(dc, x + col, y + row, xo ? RGB(255, 255, 255) : RGB(0, 0, 0));
            }
        }
    return TRUE;
}

// Checks the handle but frees nothing. LoadCursor, LoadIcon and FromResource keep handles in their
// caches and hand them out again, so the record has to stay.
BOOL DestroyCursor(HCURSOR cursor) { return FindCursor(cursor) ? TRUE : FALSE; }
BOOL DestroyIcon(HICON icon) { return FindCursor(icon) ? TRUE : FALSE; }

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andMask,
                     const void* xorMask) {
    // The record has room for 32 x 32 alone, so other sizes fail with 0. The caller must supply
    // 128 readable bytes for each mask.
    if (width != 32 || height != 32 || !andMask || !xorMask) return 0;
    CursorRec r{};
    r.hotX = int16_t(hotX);
    r.hotY = int16_t(hotY);
    std::memcpy(r.andMask, andMask, 128);
    std::memcpy(r.xorMask, xorMask, 128);
    return NewCursor(r);
}

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const void* andMask,
                 const void* xorMask) {
    if (width != 32 || height != 32 || planes != 1 || bitsPixel != 1 || !andMask || !xorMask) return 0;
    CursorRec r{};
    r.icon = true;
    std::memcpy(r.andMask, andMask, 128);
    std::memcpy(r.xorMask, xorMask, 128);
    return NewCursor(r);
}

void CreateCaret(HWND window, HBITMAP, int width, int height) {
    // The old caret goes before the window is checked, so a call with a bad window leaves no caret
    // at all.
    DestroyCaret();
    if (!Find(window)) return;
    // Starts with a hide count of 1, so the caret appears at the first ShowCaret. A width or
    // height of 0 or less becomes 1.
    g_caret = Caret{window, width > 0 ? width : 1, height > 0 ? height : 1, POINT{0, 0}, 1, false, 0};
}

void DestroyCaret() {
    // Erasing needs the window and rectangle that the next line clears.
    if (g_caret.drawn) ToggleCaret();
    g_caret = Caret{};
}

void ShowCaret(HWND window) {
    if (!g_caret.window || (window && window != g_caret.window)) return;
    // Hides nest: after two HideCaret calls it takes two ShowCaret calls to draw again. The test
    // for a count above 0 keeps extra shows from being saved up against a later hide.
    if (g_caret.hide > 0 && --g_caret.hide == 0 && !g_caret.drawn) {
        ToggleCaret();
        g_caret.nextBlink = Now() + g_blinkMs;
    }
}

void HideCaret(HWND window) {
    if (!g_caret.window || (window && window != g_caret.window)) return;
    // The count rises at each call, but just the step from 0 to 1 can erase.
    if (g_caret.hide++ == 0 && g_caret.drawn) ToggleCaret();
}

void SetCaretPos(int x, int y) {
    if (!g_caret.window) return;
    bool drawn = g_caret.drawn;
    // Erase at the old place before the position changes, or the inverted block would stay behind.
    if (drawn) ToggleCaret();
    g_caret.pos = POINT{int16_t(x), int16_t(y)};
    // A caret that moves shows at once at its new place, as typing expects.
    if (g_caret.hide == 0) {
        ToggleCaret();
        g_caret.nextBlink = Now() + g_blinkMs;
    }
}

UINT GetCaretBlinkTime() { return g_blinkMs; }
// With 0 the caret would be due again at every tick, so 1 ms is the least. The new time counts
// from the next flip.
void SetCaretBlinkTime(UINT ms) { g_blinkMs = ms ? ms : 1; }

void GetCaretPos(POINT* point) {
    if (point) *point = g_caret.pos;
}

namespace {
int g_beeps = 0;
}

void MessageBeep(UINT) {
    ++g_beeps;
    // A short square wave through the backend; silent where it has no sound.
    static std::vector<uint8_t> wave;
    // The WAV file is built at the first beep and kept for later ones.
    if (wave.empty()) {
        // 11025 / 10 gives 1102 samples of one byte, about a tenth of a second.
        const uint32_t rate = 11025, samples = rate / 10;
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) wave.push_back(uint8_t(v >> (8 * i)));
        };
        auto put16 = [&](uint16_t v) {
            wave.push_back(uint8_t(v));
            wave.push_back(uint8_t(v >> 8));
        };
        wave.insert(wave.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and
        // 8 for the data header make 36, so 1138 here.
        put32(36 + samples);
        wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put32(16);
        put16(1);
        put16(1);
        put32(rate);
        // Bytes per second equal the sample rate, since one mono 8-bit sample is one byte.
        put32(rate);
        put16(1);
        put16(8);
        wave.insert(wave.end(), {'d', 'a', 't', 'a'});
        put32(samples);
        // The level flips every 12 samples, a period of 24, so about 459 Hz. The two levels lie 32
        // below and above 0x80, the silence of unsigned 8-bit sound.
        for (uint32_t i = 0; i < samples; ++i) wave.push_back((i / 12) % 2 ? 0xA0 : 0x60);
    }
    CurrentBackend()->PlaySound(wave.data(), wave.size());
}

namespace user {
int BeepCount() { return g_beeps; }
}

BOOL WinHelp(HWND, LPCSTR file, UINT command, DWORD) {
    // The help file opens only where it exists; there is no viewer here, so
    // finding it is the whole of the work.
    if (command == HELP_QUIT) return TRUE;
    if (!file) return FALSE;
    char host[1024];
    // A path that can't be mapped counts as a missing help file.
    if (!MapPathToHost(file, host, sizeof host)) return FALSE;
    struct stat st;
    return stat(host, &st) == 0 ? TRUE : FALSE;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    HRSRC found = FindResource(instance, name, "BITMAP");
    if (!found) return 0;
    const void* packed = LockResource(LoadResource(instance, found));
    // The screen DC serves the conversion and is released whether or not a bitmap came out. Unlike
    // cursors, bitmaps aren't cached: each call converts the resource again.
    HDC screen = GetDC(0);
    HBITMAP b = CreateBitmapFromPackedDib(screen, packed, SizeofResource(instance, found));
    ReleaseDC(0, screen);
    return b;
}
