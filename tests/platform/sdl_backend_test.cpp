// The sdl backend under SDL's offscreen video and dummy audio drivers: what
// reaches the host window, and what host events become.
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_object.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/sdl_backend.h"
#include "platform/shell.h"
#include "platform/window_driver.h"
#include "platform/wave.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A test gets a freshly started backend and works from both ends. Host events go in through SDL's
// own queue with the static helpers and come out of NextInput as InputEvents; frames go in through
// Present and come back as host pixels through ReadHostPixels. Start hands out the pointer and
// Shutdown ends it, so a test that restarts the backend must store the new pointer in sdl before
// it uses a helper again.
class SdlTest : public testing::Test {
protected:
    void SetUp() override {
        // The environment has to be set before Start, since SDL picks its drivers while it
        // initialises. The fixed scale of 2 is what the expected sizes rest on: a frame of 4 x 2
        // must come back as 8 x 4.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZS_SCALE", "2", 1);
        sdl = SdlBackend::Start(false);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        // Whatever starting up left in the queue is thrown away, because the tests compare exact
        // event counts.
        Drain();
    }
    // The scale setting is removed so that it does not leak into later tests in the same process.
    // The driver variables stay set.
    void TearDown() override {
        SdlBackend::Shutdown();
        unsetenv("ZS_SCALE");
    }
    void Drain() {
        InputEvent e;
        while (sdl->NextInput(&e)) {
        }
    }
    // Collects what the backend made of all events pushed so far, in order. An empty result means
    // that they were turned into nothing.
    std::vector<InputEvent> Take() {
        std::vector<InputEvent> got;
        InputEvent e;
        while (sdl->NextInput(&e)) got.push_back(e);
        return got;
    }
    // SDL_PushEvent copies the event, so a local one will do, and it returns 1 when the event was
    // queued. A failed ASSERT here leaves this helper but not the test that called it.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Pushing an event does not change SDL's own keyboard state, and mod stays 0 even for Shift or
    // Ctrl unless the test gives it. Tests that expect modifiers therefore rely on the backend
    // following the key events themselves.
    static void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        e.key.keysym.mod = mod;
        Push(e);
    }
    static void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds its text in a small fixed array. SDL_strlcpy ends it with a zero byte
        // and cuts what does not fit, so test strings must stay short.
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        Push(e);
    }
    static void Drop(Uint32 type, const char* file) {
        SDL_Event e{};
        e.type = type;
        e.drop.file = file ? SDL_strdup(file) : nullptr;  // the backend frees it, as SDL's own
        Push(e);
    }
    // Shows a black desktop of w x h, which sets the scale.
    void ShowBlack(int w, int h) {
        // The pixels belong to the fixture and not to this call, so the frame's pointer still
        // leads to live memory after the return.
        black.assign(size_t(w) * size_t(h), 0);
        ScreenFrame f{};
        f.bits = reinterpret_cast<const uint8_t*>(black.data());
        // With one plane the whole row and the plane's row are equally long, here 4 bytes for each
        // 32-bit pixel.
        f.width = w, f.height = h, f.rowBytes = 4 * w, f.widthBytes = 4 * w, f.planes = 1, f.bitsPixel = 32;
        // The rectangle has 16-bit coordinates, so w and h must stay below 32768.
        f.dirty = RECT{0, 0, int16_t(w), int16_t(h)};
        sdl->Present(f);
        // Showing the first frame or a new size can bring window events of its own; they are
        // dropped so that the test counts its own pushes alone.
        Drain();
    }
    // Presents the frame and reads the host window back.
    std::vector<uint32_t> Show(const ScreenFrame& f, int* w, int* h) {
        // The sizes returned through w and h are in host pixels. The check below is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        sdl->Present(f);
        std::vector<uint32_t> host;
        EXPECT_TRUE(sdl->ReadHostPixels(&host, w, h));
        return host;
    }

    SdlBackend* sdl = nullptr;
    std::vector<uint32_t> black;
};

// A frame of 4 x 2 pixels over rows given byte by byte.
struct FrameCase {
    const char* name;
    // widthBytes is the length of one plane's row, not of the whole row: the planar case has 8
    // here while its rows hold 4 x 8 = 32 bytes.
    int planes, bitsPixel, widthBytes;
    std::vector<uint8_t> row0, row1;  // all planes of the row
    bool palette;                     // the frame brings TEST_PALETTE
    // Given in frame pixels; at scale 2 each entry is looked for in a block of 2 x 2 host pixels.
    uint32_t expect[2][4];            // 0x00RRGGBB
};

// The three channels follow different formulas so that a swapped channel or a wrong index shows.
// Entry 200 is red 200, green 55 and blue 1400 mod 256 = 120.
PALETTEENTRY PaletteEntry(int i) { return PALETTEENTRY{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0}; }
// The same colour packed as the host gives it, so entry 200 is 0xC83778. The two formulas must be
// changed together.
uint32_t PaletteRgb(int i) { return (uint32_t(uint8_t(i)) << 16) | (uint32_t(uint8_t(255 - i)) << 8) | uint8_t(i * 7); }

// The frame merely points into bits, which the caller must keep alive until the frame has been
// presented.
ScreenFrame MakeFrame(const FrameCase& c, std::vector<uint8_t>* bits, const PALETTEENTRY* palette) {
    *bits = c.row0;
    // Row 1 starts right behind row 0, and the row length is taken from row 0 alone, so a case
    // must give both rows the same size.
    bits->insert(bits->end(), c.row1.begin(), c.row1.end());
    ScreenFrame f{};
    f.bits = bits->data();
    f.width = 4;
    f.height = 2;
    // The step from one row to the next covers all planes: 32 for the planar case, 8 for the
    // packed one.
    f.rowBytes = int(c.row0.size());
    f.widthBytes = c.widthBytes;
    f.planes = c.planes;
    f.bitsPixel = c.bitsPixel;
    f.colours = c.palette ? palette : nullptr;
    f.dirty = RECT{0, 0, 4, 2};
    return f;
}

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }
// Fills a row up to its full length with zero bytes, which lie beyond the four visible pixels. A
// smaller n would cut the row instead.
std::vector<uint8_t> Padded(std::vector<uint8_t> v, size_t n) {
    v.resize(n, 0);
    return v;
}
// One row of four planes of 8 bytes, each plane's first byte given.
std::vector<uint8_t> Planes(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    // The planes of a row lie one after the other, 8 bytes apart. Four pixels need just the top
    // half of each plane's first byte.
    std::vector<uint8_t> v(32, 0);
    v[0] = p0, v[8] = p1, v[16] = p2, v[24] = p3;
    return v;
}

TEST_F(SdlTest, EveryScreenFormatReachesTheHostInItsColoursScaledWhole) {
    const uint32_t W = 0xFFFFFF, K = 0;
    // Some rows worked out: 0xA0 is 1010, so white and black alternate. Packed 0x12 0x4F reads
    // high half first, giving 1, 2, 4, 15. The 16-bit bytes 0x10 0x84 form 0x8410: red 16, green
    // 32, blue 16, which widen to 0x84, 0x82, 0x84. The 24- and 32-bit bytes 1, 2, 3 are blue,
    // green, red, hence 0x030201.
    const FrameCase cases[] = {
        {"1-bit without colours", 1, 1, 8, Padded({0xA0}, 8), Padded({0x50}, 8), false, {{W, K, W, K}, {K, W, K, W}}},
        // Plane p holds bit p: the pixels are 1, 2, 4, 8, then all 15.
        {"4-bit planar", 4, 1, 8, Planes(0x80, 0x40, 0x20, 0x10), Planes(0xF0, 0xF0, 0xF0, 0xF0), true,
         {{PaletteRgb(1), PaletteRgb(2), PaletteRgb(4), PaletteRgb(8)}, {PaletteRgb(15), PaletteRgb(15), PaletteRgb(15), PaletteRgb(15)}}},
        {"4-bit packed", 1, 4, 8, Padded({0x12, 0x4F}, 8), Zeros(8), true,
         {{PaletteRgb(1), PaletteRgb(2), PaletteRgb(4), PaletteRgb(15)}, {PaletteRgb(0), PaletteRgb(0), PaletteRgb(0), PaletteRgb(0)}}},
        {"8-bit", 1, 8, 8, Padded({0, 7, 200, 255}, 8), Padded({1, 1, 2, 2}, 8), true,
         {{PaletteRgb(0), PaletteRgb(7), PaletteRgb(200), PaletteRgb(255)}, {PaletteRgb(1), PaletteRgb(1), PaletteRgb(2), PaletteRgb(2)}}},
        // 5-6-5 widens by repeating its high bits.
        {"16-bit", 1, 16, 8, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}, {0xFF, 0xFF, 0, 0, 0x21, 0x08, 0x01, 0x00}, false,
         {{0xFF0000, 0x00FF00, 0x0000FF, 0x848284}, {W, K, 0x080408, 0x000008}}},
        {"24-bit", 1, 24, 16, Padded({1, 2, 3, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}, 16), Zeros(16), false,
         {{0x030201, 0x0000FF, 0x00FF00, 0xFF0000}, {K, K, K, K}}},
        {"32-bit, x ignored", 1, 32, 16, {1, 2, 3, 0x99, 0xFF, 0, 0, 0x99, 0, 0xFF, 0, 0x99, 0, 0, 0xFF, 0x99},
         Padded({0x10, 0x20, 0x30, 0xFF}, 16), false, {{0x030201, 0x0000FF, 0x00FF00, 0xFF0000}, {0x302010, K, K, K}}},
    };
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry(i);
    // One backend takes all the formats in turn at the same frame size, so a change of format
    // alone must also be drawn correctly.
    for (const FrameCase& c : cases) {
        std::vector<uint8_t> bits;
        int w = 0, h = 0;
        std::vector<uint32_t> host = Show(MakeFrame(c, &bits, palette), &w, &h);
        // The sizes are asserted first because the loops below index host with a fixed width of 8.
        ASSERT_EQ(w, 8) << c.name;
        ASSERT_EQ(h, 4) << c.name;
        // Halving the host position finds the frame pixel: host (5, 3) must show pixel (2, 1).
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(host[y * 8 + x], c.expect[y / 2][x / 2]) << c.name << " at host " << x << "," << y;
    }
    EXPECT_EQ(sdl->Scale(), 2);
}

TEST_F(SdlTest, OnlyTheDirtyRectangleIsRedrawnUntilTheSizeChanges) {
    std::vector<uint32_t> pixels(4 * 2, 0);
    ScreenFrame f{};
    f.bits = reinterpret_cast<const uint8_t*>(pixels.data());
    f.width = 4, f.height = 2, f.rowBytes = 16, f.widthBytes = 16, f.planes = 1, f.bitsPixel = 32;
    f.dirty = RECT{0, 0, 4, 2};
    int w, h;
    // The first frame puts a known black picture on the host, against which the partial redraw can
    // be told apart.
    Show(f, &w, &h);
    // The whole frame turns white, but just a part of it is announced as dirty. Host pixels
    // outside that part must keep the old black, although the frame no longer has it.
    for (uint32_t& p : pixels) p = 0xFFFFFF;
    // Right and bottom are exclusive, so this is columns 1 and 2 of row 0, which is host columns 2
    // to 5 in rows 0 and 1.
    f.dirty = RECT{1, 0, 3, 1};
    std::vector<uint32_t> host = Show(f, &w, &h);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            bool dirty = x / 2 >= 1 && x / 2 < 3 && y / 2 == 0;
            EXPECT_EQ(host[y * 8 + x], dirty ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    f.dirty = RECT{-5, -5, 100, 100};  // clipped to the frame
    host = Show(f, &w, &h);
    EXPECT_EQ(host, std::vector<uint32_t>(8 * 4, 0xFFFFFF));

    // A new size fills the new picture whole, whatever the dirty part says.
    std::vector<uint32_t> small(2 * 3, 0x123456);
    f.bits = reinterpret_cast<const uint8_t*>(small.data());
    f.width = 2, f.height = 3, f.rowBytes = 8, f.widthBytes = 8;
    // An empty rectangle would draw nothing at an unchanged size. Here 2 x 3 must become a full 4
    // x 6 picture.
    f.dirty = RECT{0, 0, 0, 0};
    host = Show(f, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(host, std::vector<uint32_t>(4 * 6, 0x123456));
}

TEST_F(SdlTest, TheLayersScreenShowsThroughPresentScreen) {
    const gdi::PixelFormat formats[] = {gdi::PixelFormat::Planar4, gdi::PixelFormat::Packed4, gdi::PixelFormat::Indexed8,
                                        gdi::PixelFormat::Rgb565, gdi::PixelFormat::Bgr24, gdi::PixelFormat::Bgrx32};
    // Full or empty channels come through each of these formats without rounding, so one expected
    // value serves for palette, 5-6-5 and true colour alike.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (gdi::PixelFormat format : formats) {
        // Each pass starts GDI again in another format; StopGdi comes once, after the loop.
        ASSERT_TRUE(gdi::StartGdi(8, 4, format));
        SetBackend(sdl);
        HDC s = GetDC(0);
        for (int i = 0; i < 4; ++i) SetPixel(s, i, 1, colours[i]);
        ReleaseDC(0, s);
        PresentScreen(nullptr);
        std::vector<uint32_t> host;
        int w, h;
        ASSERT_TRUE(sdl->ReadHostPixels(&host, &w, &h));
        ASSERT_EQ(w, 16);
        for (int i = 0; i < 4; ++i) {
            COLORREF c = colours[i];
            // A COLORREF keeps red in its low byte, the host pixel has it in the third, so the
            // channels are put together anew.
            uint32_t want = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
            // Screen pixel (i, 1) covers host rows 2 and 3 and columns 2i and 2i + 1. The lower
            // right corner of that block is read, which a picture that was not enlarged would
            // miss.
            EXPECT_EQ(host[3 * 16 + 2 * i + 1], want) << int(format) << " pixel " << i;
        }
        // Row 0 was not drawn on, so its first pixel must still be black.
        EXPECT_EQ(host[0], 0u) << int(format);
    }
    // The layer lets go of the backend here, before TearDown shuts it down.
    SetBackend(nullptr);
    gdi::StopGdi();
}

TEST_F(SdlTest, HostKeysBecomeVirtualKeys) {
    // The table covers three kinds of rule. Left and right modifiers fold into one code. Keypad
    // keys depend on Num Lock: 7 is 0x67 with it and Home, 0x24, without. When the key symbol is
    // foreign to the layer, the physical key decides, so a Greek alpha on the A key gives 'A'.
    struct Case { SDL_Keycode sym; SDL_Scancode scan; Uint16 mod; uint16_t vk; } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 'A'},           {SDLK_z, SDL_SCANCODE_Z, 0, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, 0, '0'},           {SDLK_9, SDL_SCANCODE_9, 0, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, 0, 0x70},        {SDLK_F10, SDL_SCANCODE_F10, 0, 0x79},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 0x7B},      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 0x25},
        {SDLK_UP, SDL_SCANCODE_UP, 0, 0x26},        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 0x27},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 0x28},    {SDLK_HOME, SDL_SCANCODE_HOME, 0, 0x24},
        {SDLK_END, SDL_SCANCODE_END, 0, 0x23},      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 0x21},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 0x22}, {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 0x2D},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 0x2E}, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 0x08},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, 0x09},      {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 0x1B}, {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 0x20},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, 0x10}, {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, 0x10},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 0x11},  {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, 0x11},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, 0x12},    {SDLK_RALT, SDL_SCANCODE_RALT, 0, 0x12},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0x67}, {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 0x60},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x6E},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 0x24},     {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, 0x22},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, 0x0C},     {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 0x2E},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 0x0D}, {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 0x6B},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 0x6D}, {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, 0x6A},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, 0x6F}, {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 0xBC},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0xBD},  {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, 0xBE},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 0xBF},  {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 0xBB}, {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 0xDE},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 0xDB}, {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 0xDC},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, 0xDD}, {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 0xC0},
        // A layout whose letter keys type another script still gives the letters.
        {SDL_Keycode(0x3B1), SDL_SCANCODE_A, 0, 'A'}, {SDL_Keycode(0x436), SDL_SCANCODE_2, 0, '2'},
    };
    // The release must carry the same code as the press, or the layer would keep a key down that
    // the user has let go.
    for (const Case& c : cases) {
        Key(SDL_KEYDOWN, c.sym, c.scan, c.mod);
        Key(SDL_KEYUP, c.sym, c.scan, c.mod);
        std::vector<InputEvent> got = Take();
        ASSERT_EQ(got.size(), 2u) << c.sym;
        EXPECT_EQ(got[0].kind, InputEvent::KeyDown);
        EXPECT_EQ(got[1].kind, InputEvent::KeyUp);
        EXPECT_EQ(got[0].key, c.vk) << "SDL key " << c.sym;
        EXPECT_EQ(got[1].key, c.vk);
    }
    // Such a key must give no event at all, rather than one with an empty code.
    Key(SDL_KEYDOWN, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP);
    EXPECT_TRUE(Take().empty()) << "keys the layer has no code for are left out";
}

TEST_F(SdlTest, LosingTheHostFocusLetsHeldModifiersGo) {
    // Presses are queued for two modifiers and a letter; the two releases that the backend must
    // add itself make up the five events.
    Key(SDL_KEYDOWN, SDLK_LALT);
    Key(SDL_KEYDOWN, SDLK_RCTRL);
    Key(SDL_KEYDOWN, SDLK_a);  // not a modifier: the layer keeps its own key state
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    Push(e);  // a second loss finds nothing held
    // The made-up releases come in a fixed order, Ctrl (0x11) before Alt (0x12), although Alt was
    // pressed first.
    std::vector<InputEvent> got = Take();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3].kind, InputEvent::KeyUp);
    EXPECT_EQ(got[3].key, 0x11);
    EXPECT_EQ(got[4].kind, InputEvent::KeyUp);
    EXPECT_EQ(got[4].key, 0x12);
    // An event carries the state after it, so the last release leaves no modifier.
    EXPECT_EQ(got[4].modifiers, 0);
}

TEST_F(SdlTest, TheScaleIsZsScaleElseTheLargestThatFitsTheDisplay) {
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const int w = 100, h = 60;
    // The expected factor follows the rule step by step: 32 rows of the usable height are kept
    // back, divisions round down, and the result is at least 1. A display of 1024 x 768 would give
    // min(1024 / 100, 736 / 60) = min(10, 12) = 10.
    int fits = std::max(1, std::min(usable.w / w, (usable.h - 32) / h));
    // Both ends of the accepted range are tried: 1 and 16 are taken, 0 and 17 fall back to the
    // computed factor. A number with something behind it, as in 2x, counts as no setting.
    struct Case { const char* setting; int scale; } cases[] = {
        {"3", 3}, {"1", 1}, {"16", 16}, {nullptr, fits}, {"0", fits}, {"17", fits}, {"2x", fits}, {"", fits},
    };
    for (const Case& c : cases) {
        // The setting must be in place before the backend starts, so each case shuts the old one
        // down, changes the variable and starts anew.
        SdlBackend::Shutdown();
        c.setting ? setenv("ZS_SCALE", c.setting, 1) : unsetenv("ZS_SCALE");
        sdl = SdlBackend::Start(false);
        ASSERT_NE(sdl, nullptr);
        // The scale is read after a frame, since the frame's size decides which factor fits.
        ShowBlack(w, h);
        EXPECT_EQ(sdl->Scale(), c.scale) << (c.setting ? c.setting : "unset");
        std::vector<uint32_t> host;
        int hw = 0, hh = 0;
        ASSERT_TRUE(sdl->ReadHostPixels(&host, &hw, &hh));
        EXPECT_EQ(hw, w * c.scale);
        EXPECT_EQ(hh, h * c.scale);
    }
}

TEST_F(SdlTest, TextBringsTheCharactersBeyondAsciiInWindows1252UnlessCtrlOrAltMakeThem) {
    // The layer makes ASCII from the keys; text brings only the rest.
    Text("a\xC3\xA9\xE2\x82\xAC\xD0\xB6\xF0\x9F\x98\x80Z");  // a é € ж 😀 Z
    std::vector<InputEvent> got = Take();
    // Six characters go in and two come out: a and Z are ASCII, and the Cyrillic letter and the
    // emoji have no place in Windows-1252.
    ASSERT_EQ(got.size(), 2u);
    // The euro sign is U+20AC in Unicode but 0x80 in Windows-1252, so a backend that passed code
    // points on would fail here; é is 0xE9 in both.
    const uint32_t want[] = {0xE9, 0x80};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(got[i].kind, InputEvent::Char);
        EXPECT_EQ(got[i].character, want[i]) << i;
    }
    // Ctrl or left Alt alone: the characters are the layer's to make from the keys.
    struct Held { SDL_Keycode first, second; bool text; } holds[] = {
        {SDLK_LCTRL, 0, false}, {SDLK_LALT, 0, false}, {SDLK_RALT, 0, true}, {SDLK_LCTRL, SDLK_LALT, true},
        {SDLK_LSHIFT, 0, true},
    };
    // Right Alt is AltGr on many layouts, and Ctrl with Alt stands for the same, so both make real
    // characters and their text must come through.
    for (const Held& h : holds) {
        Key(SDL_KEYDOWN, h.first);
        // A second key of 0 means that just one key is held.
        if (h.second) Key(SDL_KEYDOWN, h.second);
        Text("\xC3\xA9");
        // The keys are released before the next case, because the backend remembers what is held
        // from one case to the next.
        if (h.second) Key(SDL_KEYUP, h.second);
        Key(SDL_KEYUP, h.first);
        int chars = 0;
        // Take also returns the presses and releases, so the characters are picked out by kind and
        // value.
        for (const InputEvent& e : Take()) chars += e.kind == InputEvent::Char && e.character == 0xE9;
        EXPECT_EQ(chars, h.text ? 1 : 0) << h.first << "+" << h.second;
    }
}

// The conversion needs no SDL, so this is a plain test without the fixture. ASCII text is kept
// here, unlike in text events, where the layer makes those characters from the keys: the two rules
// must not be merged.
TEST(Utf8To1252, KeepsWhatHasAnEightBitFormAndDropsTheRest) {
    struct Case { const char* in; std::string out; } cases[] = {
        {"plain", "plain"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                       // Latin-1 stays
        {"\xE2\x80\x9C\xE2\x80\x9D\xC5\xA0\xE2\x84\xA2", "\x93\x94\x8A\x99"},  // “ ” Š ™
        {"\xC2\x85", ""},                                        // C1 control, no character
        {"\t\r\x7F", ""},                                        // controls come from keys
        {"\xC3", ""},                                            // cut short
        {"\xC0\xAF", ""},                                        // overlong
        {"\xED\xA0\x80", ""},                                    // surrogate
        {"\xF4\x90\x80\x80", ""},                                // beyond U+10FFFF
        {"x\xFFy\x80z", "xyz"},                                  // stray bytes
    };
    // A bad sequence loses its own bytes and reading goes on behind it, which is why x, y and z
    // survive around the stray bytes.
    for (const Case& c : cases) EXPECT_EQ(Utf8To1252(c.in), c.out) << c.in;
    EXPECT_EQ(Utf8To1252(nullptr), "");
}

TEST_F(SdlTest, MouseCoordinatesAreDividedByTheScale) {
    // The frame fixes the scale at 2, by which all positions below are divided.
    ShowBlack(4, 4);
    auto motion = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    };
    auto button = [](Uint32 type, Uint8 b, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = b;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    };
    motion(7, 5);
    Key(SDL_KEYDOWN, SDLK_LSHIFT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 9, 9);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 0);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 0);
    Key(SDL_KEYUP, SDLK_LSHIFT);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 0);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 0);  // no such button on the desktop
    // Negative positions are rounded down and not towards zero: -1 becomes -1 and -3 becomes -2.
    // Plain integer division would give 0 and -1 and pull the pointer back to the window's edge.
    motion(-1, -3);                                    // captured, left of and above the window
    std::vector<InputEvent> got = Take();
    // Key events carry the last known pointer position, so the Shift press sits at (3, 2), from
    // host (7, 5). The modifiers gather keys and buttons: 0x04 for Shift, 0x02 for the right
    // button and 0x10 for the middle one, each set from its own press until its release.
    struct Want { InputEvent::Kind kind; int button, x, y; uint16_t modifiers; } want[] = {
        {InputEvent::MouseMove, 0, 3, 2, 0},
        {InputEvent::KeyDown, 0, 3, 2, 0x04},  // the state after the event, as for buttons
        {InputEvent::MouseDown, 2, 4, 4, 0x02 | 0x04},
        {InputEvent::MouseDown, 3, 0, 0, 0x02 | 0x04 | 0x10},
        {InputEvent::MouseUp, 2, 0, 0, 0x04 | 0x10},
        {InputEvent::KeyUp, 0, 0, 0, 0x10},
        {InputEvent::MouseUp, 3, 0, 0, 0},
        {InputEvent::MouseMove, 0, -1, -2, 0},
    };
    // Nine events were pushed and eight are wanted, as the extra button gives none. The count is
    // asserted before both lists are walked together.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].button, want[i].button) << i;
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].modifiers, want[i].modifiers) << i;
    }
}

TEST_F(SdlTest, DropsComeAsOneListEachTakenInOrderWheelAndCloseToo) {
    ShowBlack(8, 8);
    // SDL's drop events carry no position, so the drop takes the pointer's last one: host (10, 6)
    // becomes (5, 3).
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 10;
    m.motion.y = 6;
    Push(m);
    // Between begin and complete the files are gathered, so these four events make a single
    // DropFiles event with two names.
    Drop(SDL_DROPBEGIN, nullptr);
    Drop(SDL_DROPFILE, "/tmp/a b.wld");
    Drop(SDL_DROPFILE, "/tmp/C.WLD");
    Drop(SDL_DROPCOMPLETE, nullptr);
    Drop(SDL_DROPFILE, "/lone");  // a driver that sends no begin and end
    Drop(SDL_DROPBEGIN, nullptr);
    Drop(SDL_DROPCOMPLETE, nullptr);  // nothing dropped: no event
    auto wheel = [](int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        Push(e);
    };
    wheel(-2, SDL_MOUSEWHEEL_NORMAL);
    // A flipped direction means that the host has turned the sign round; the backend must turn it
    // back, so 1 arrives as -1.
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    wheel(0, SDL_MOUSEWHEEL_NORMAL);  // sideways only: nothing
    SDL_Event q{};
    q.type = SDL_QUIT;
    Push(q);
    std::vector<InputEvent> got = Take();
    // The six are the motion, two drops, two wheel turns and the quit.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[1].kind, InputEvent::DropFiles);
    EXPECT_EQ(got[1].x, 5);
    EXPECT_EQ(got[1].y, 3);
    EXPECT_EQ(got[2].kind, InputEvent::DropFiles);
    const int32_t notches[] = {-2, -1};  // positive away from the user, whatever the host's setting
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(got[3 + i].kind, InputEvent::Wheel);
        EXPECT_EQ(got[3 + i].x, 5);
        // The signed number of notches travels in the unsigned character field and is cast back to
        // recover its sign.
        EXPECT_EQ(int32_t(got[3 + i].character), notches[i]);
    }
    EXPECT_EQ(got[5].kind, InputEvent::Quit);
    std::vector<std::string> files;
    // The names are not in the event. Each call hands over the oldest waiting list in place of
    // what files held, and returns false when none is left, so a consumer takes one list for each
    // DropFiles event.
    ASSERT_TRUE(sdl->TakeDrop(&files));
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/a b.wld", "/tmp/C.WLD"}));
    ASSERT_TRUE(sdl->TakeDrop(&files));
    EXPECT_EQ(files, std::vector<std::string>{"/lone"});
    EXPECT_FALSE(sdl->TakeDrop(&files));

    // The event is queued before the wait, which therefore has something to find and need not run
    // to its limit.
    Push(q);
    EXPECT_TRUE(sdl->WaitInput(1000));
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_TRUE(sdl->WaitInput(0)) << "the host never runs dry: the caller looks again";
}

// A RIFF/WAVE file from its fields, laid out by hand.
struct WaveSpec {
    // The defaults describe a good file: PCM, mono, 8-bit, with eight bytes of samples. A test
    // changes just the fields it is about.
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 11025;
    // Not worked out from channels and bits, so that a test can make them disagree. A good file
    // needs channels x bits / 8.
    uint16_t blockAlign = 1, bits = 8;
    // Above 16 the chunk is filled up with zeros. Below 16 just the size field changes and the 16
    // bytes of fields are still written.
    uint32_t fmtSize = 16;
    uint32_t dataBytes = 8;
    bool extraChunk = false;  // an odd-sized chunk (with its pad) before the data
};

// Writes the lowest byte first: 11025 is 0x2B11 and becomes 11 2B 00 00 in four bytes. More than
// four bytes would shift too far for 32 bits.
void PutLe(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint32_t x) { PutLe(v, x, 2); }
void Put32(std::vector<uint8_t>& v, uint32_t x) { PutLe(v, x, 4); }
// Copies exactly four characters without looking for an end, so t must have four readable bytes.
void PutTag(std::vector<uint8_t>& v, const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

// With a 16-byte format chunk and no extra chunk the parts have fixed places: RIFF at 0, its size
// at 4, WAVE at 8, the format tag at 12 with its size at 16, the data tag at 36, its size at 40
// and the samples from 44. The tests for damaged files change bytes at these offsets, so the
// layout must not move.
std::vector<uint8_t> MakeWave(const WaveSpec& s) {
    std::vector<uint8_t> v;
    PutTag(v, "RIFF");
    // The size is not known yet; it is filled in at the end.
    Put32(v, 0);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, s.fmtSize);
    Put16(v, s.tag);
    Put16(v, s.channels);
    Put32(v, s.rate);
    Put32(v, s.rate * s.blockAlign);
    Put16(v, s.blockAlign);
    Put16(v, s.bits);
    for (uint32_t i = 16; i < s.fmtSize; ++i) v.push_back(0);
    if (s.extraChunk) {
        PutTag(v, "LIST");
        // The size counts the three bytes without the pad. A reader must round it up to an even
        // number to find the next chunk.
        Put32(v, 3);
        // PutTag takes four bytes, so the string's closing zero serves as the pad.
        PutTag(v, "abc");  // three bytes and the pad
    }
    PutTag(v, "data");
    Put32(v, s.dataBytes);
    for (uint32_t i = 0; i < s.dataBytes; ++i) v.push_back(uint8_t(i * 37));
    // The size leaves out the tag and the size field themselves: the default file is 52 bytes long
    // and says 44.
    uint32_t riff = uint32_t(v.size() - 8);
    for (int i = 0; i < 4; ++i) v[4 + i] = uint8_t(riff >> (8 * i));
    return v;
}

TEST(Wave, GoodFilesGiveTheirFormatAndSamples) {
    WaveFormat w{};
    std::vector<uint8_t> mono = MakeWave({});
    ASSERT_EQ(ParseWave(mono.data(), mono.size(), &w), WaveResult::Ok);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 11025u);
    EXPECT_EQ(w.bitsPerSample, 8);
    // The samples are not copied but point into the file's own bytes, so the buffer must live as
    // long as the format is used.
    EXPECT_EQ(w.samples, mono.data() + 44);
    EXPECT_EQ(w.sampleBytes, 8u);

    WaveSpec s;
    // Fourteen bytes at 4 bytes a frame make three whole frames and two bytes over, so 12 are
    // expected below.
    s.channels = 2, s.bits = 16, s.blockAlign = 4, s.rate = 44100, s.fmtSize = 18, s.dataBytes = 14;
    s.extraChunk = true;
    std::vector<uint8_t> stereo = MakeWave(s);
    stereo.insert(stereo.end(), {0xDE, 0xAD});  // after the RIFF data: ignored
    ASSERT_EQ(ParseWave(stereo.data(), stereo.size(), &w), WaveResult::Ok);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.blockAlign, 4);
    // The way to the samples: 12 for the RIFF header, 8 + 18 for the format chunk, 8 + 4 for the
    // odd chunk with its pad, and 8 for the data header, which makes 58.
    EXPECT_EQ(w.samples, stereo.data() + 12 + 8 + 18 + 8 + 4 + 8);
    EXPECT_EQ(w.sampleBytes, 12u) << "a part frame at the end is left out";
}

TEST(Wave, DamagedFilesAreRefusedWithTheirReason) {
    // Builds a file whose chunk layout is whole but whose fields are changed, while the two
    // helpers below alter bytes of a finished file.
    auto with = [](auto change) {
        WaveSpec s;
        change(s);
        return MakeWave(s);
    };
    std::vector<uint8_t> good = MakeWave({});
    // The vector is taken by value, so good stays as it was for the next case; at() throws if an
    // offset lies outside the file.
    auto poke32 = [](std::vector<uint8_t> v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v.at(at + i) = uint8_t(x >> (8 * i));
        return v;
    };
    auto tag = [](std::vector<uint8_t> v, size_t at, const char* t) {
        for (int i = 0; i < 4; ++i) v.at(at + i) = uint8_t(t[i]);
        return v;
    };
    // Each case breaks one thing, so that one reason can apply: three channels come with a
    // matching block size of 3. Data size 9 is one more than the eight bytes present. The enormous
    // sizes catch a bounds check that wraps, as 44 + 0xFFFFFFFF is 43 in 32 bits. A file shorter
    // than its RIFF size is NotRiff, whereas a chunk that runs past the end is Truncated.
    struct Case { const char* name; std::vector<uint8_t> bytes; WaveResult result; } cases[] = {
        {"empty", {}, WaveResult::NotRiff},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 11), WaveResult::NotRiff},
        {"not RIFF", tag(good, 0, "RIFX"), WaveResult::NotRiff},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), WaveResult::NotRiff},
        {"RIFF size huge", poke32(good, 4, 0xFFFFFFF0u), WaveResult::NotRiff},
        {"other form", tag(good, 8, "AVI "), WaveResult::NotWave},
        {"data size past the end", poke32(good, 40, 9), WaveResult::Truncated},
        {"data size enormous", poke32(good, 40, 0xFFFFFFFFu), WaveResult::Truncated},
        {"fmt size enormous", poke32(good, 16, 0x7FFFFFFFu), WaveResult::Truncated},
        {"fmt too short", with([](WaveSpec& s) { s.fmtSize = 14; }), WaveResult::NoFormat},
        {"no fmt", tag(good, 12, "junk"), WaveResult::NoFormat},
        {"no data", tag(good, 36, "date"), WaveResult::NoData},
        {"float samples", with([](WaveSpec& s) { s.tag = 3; }), WaveResult::Unsupported},
        {"three channels", with([](WaveSpec& s) { s.channels = 3, s.blockAlign = 3; }), WaveResult::Unsupported},
        {"no channels", with([](WaveSpec& s) { s.channels = 0, s.blockAlign = 0; }), WaveResult::Unsupported},
        {"12-bit", with([](WaveSpec& s) { s.bits = 12; }), WaveResult::Unsupported},
        {"rate 0", with([](WaveSpec& s) { s.rate = 0; }), WaveResult::Unsupported},
        {"block size wrong", with([](WaveSpec& s) { s.bits = 16; }), WaveResult::BadFormat},
    };
    for (const Case& c : cases) {
        WaveFormat w{};
        // The value 77 is a marker: if it is still there afterwards, the refused file did not
        // write to the result.
        w.rate = 77;
        EXPECT_EQ(ParseWave(c.bytes.data(), c.bytes.size(), &w), c.result) << c.name;
        EXPECT_EQ(w.rate, 77u) << c.name << ": untouched when refused";
    }
    // Without a buffer the answer must come before the size is believed or the result is written,
    // since both pointers are null.
    EXPECT_EQ(ParseWave(nullptr, 100, nullptr), WaveResult::NotRiff);
}

TEST_F(SdlTest, SoundsQueueOnTheHostAndANewOneOrNoneCutsTheLastOff) {
    WaveSpec s;
    // At one byte a sample this is long enough for most of it to be still waiting when the queue
    // is read.
    s.dataBytes = 2 * 11025;  // two seconds
    std::vector<uint8_t> wave = MakeWave(s);
    sdl->PlaySound(wave.data(), wave.size());
    uint32_t queued = sdl->QueuedSoundBytes();
    EXPECT_GT(queued, 0u) << "the dummy driver takes a second's sound only slowly";
    sdl->PlaySound(wave.data(), wave.size());
    // Had the second sound been added to the first, the queue would hold about twice as much. The
    // allowance covers what the driver took between the two readings.
    EXPECT_LE(sdl->QueuedSoundBytes(), queued + 8192) << "the second replaces the first";
    // A null sound is the way to fall silent: it empties the queue and starts nothing.
    sdl->PlaySound(nullptr, 0);
    EXPECT_EQ(sdl->QueuedSoundBytes(), 0u);
    // The cut file still has its RIFF tag, but its size field promises more than 40 bytes. The
    // queue is already empty, so this shows that a refused file adds nothing.
    std::vector<uint8_t> damaged(wave.begin(), wave.begin() + 40);
    sdl->PlaySound(damaged.data(), damaged.size());
    EXPECT_EQ(sdl->QueuedSoundBytes(), 0u);
}

TEST_F(SdlTest, EveryPcmFormatIsConvertedToTheHostsAtItsOwnLength) {
    // One second of each: the host's queue holds about as much for each (a
    // missed rate or channel conversion would be off by twice or more).
    struct Format { uint16_t channels, bits; uint32_t rate; } formats[] = {
        {1, 8, 11025}, {2, 16, 44100}, {1, 16, 22050}, {2, 8, 8000},
    };
    uint32_t first = 0;
    for (const Format& f : formats) {
        WaveSpec s;
        s.channels = f.channels, s.bits = f.bits, s.rate = f.rate;
        // Two channels of 16 bits give 4 bytes a frame; one channel of 8 bits gives 1.
        s.blockAlign = uint16_t(f.channels * f.bits / 8);
        // One second in the source format, for instance 44100 x 4 = 176400 bytes against 11025.
        // After conversion both must fill the host's queue about equally.
        s.dataBytes = f.rate * s.blockAlign;
        std::vector<uint8_t> wave = MakeWave(s);
        sdl->PlaySound(wave.data(), wave.size());
        uint32_t queued = sdl->QueuedSoundBytes();
        // The first format is the measure for the rest. The 30 percent leave room for what the
        // driver takes meanwhile, yet are too narrow for a factor of two.
        if (!first) first = queued;
        EXPECT_GT(queued, 0u) << f.channels << "x" << f.bits << "@" << f.rate;
        EXPECT_NEAR(double(queued), double(first), first * 0.3) << f.channels << "x" << f.bits << "@" << f.rate;
    }
    sdl->PlaySound(nullptr, 0);
}

TEST_F(SdlTest, TheEnvironmentChoosesTheBackend) {
    // The values are copied into strings because a later setenv or unsetenv can invalidate what
    // getenv returned. An unset variable becomes empty here and is unset again on restoring.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    std::string forced = getenv("ZS_BACKEND") ? getenv("ZS_BACKEND") : "";
    struct Case { const char* backend; const char* display; const char* name; } cases[] = {
        {"headless", ":0", "headless"},
        {"sdl", nullptr, "sdl"},  // forced, even on the offscreen driver
        {nullptr, nullptr, "headless"},
        {nullptr, ":99", "headless"},  // a display, but SDL's driver shows nothing there
    };
    for (const Case& c : cases) {
        // The backend in use is dropped first, so that CurrentBackend has to choose again from the
        // changed environment.
        SdlBackend::Shutdown();
        SetBackend(nullptr);
        c.backend ? setenv("ZS_BACKEND", c.backend, 1) : unsetenv("ZS_BACKEND");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        // A Wayland session on the machine running the tests would otherwise count as a display
        // and spoil the cases without one.
        unsetenv("WAYLAND_DISPLAY");
        EXPECT_STREQ(CurrentBackend()->Name(), c.name) << (c.backend ? c.backend : "-") << " " << (c.display ? c.display : "-");
    }
    // The choice made for the last case is forgotten before the real environment comes back.
    SetBackend(nullptr);
    auto restore = [](const char* name, const std::string& value) {
        value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
    };
    restore("DISPLAY", display);
    restore("WAYLAND_DISPLAY", wayland);
    restore("ZS_BACKEND", forced);
    sdl = SdlBackend::Start(false);  // for TearDown
}

// ---- The window layer on the sdl backend ----------------------------------------

std::vector<MSG> g_seen;
// The frame's procedure passes this on to DefFrameProc. It is still 0 while the frame is being
// created, because messages arrive before the client window exists.
HWND g_client = 0;
// The box's result, 0 until the user has answered; the button codes are not 0, so the test can
// wait on it.
int g_answer = 0;

// Notes each message before handling it. The time and point are left zero, so tests can compare
// the window, the message and its two parameters.
LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        // The red fill marks the window's area in the host picture. It is made of full and empty
        // channels, so 5-6-5 does not change it.
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(HDC(wParam), &r, b);
        DeleteObject(b);
        // A result other than 0 says that the background is done; the class has no brush of its
        // own.
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Here the whole window layer runs on the backend: host events pass through the message queue to
// window procedures, and what the windows draw comes back as host pixels. SetUp starts the layer
// first, then hands it the backend and presents once.
class SdlLayerTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZS_SCALE", "2", 1);
        ASSERT_TRUE(driver::Start(160, 120, gdi::PixelFormat::Rgb565));
        backend = SdlBackend::Start(false);
        ASSERT_NE(backend, nullptr);
        SetBackend(backend);
        PresentScreen(nullptr);  // the host window comes with the first frame
        g_seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = "Rec";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override {
        // The layer is moved to the headless backend afterwards, so that it does not go on using
        // one that has been shut down.
        SdlBackend::Shutdown();
        SetBackend(Headless());
        unsetenv("ZS_SCALE");
    }
    // Runs the layer until its queue is empty, host events included. Without TranslateMessage the
    // key presses would not lead to WM_CHAR.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Only the key symbol is filled in, so these tests depend on the translation by symbol and not
    // by physical key.
    static void PushKey(SDL_EventType type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    SdlBackend* backend = nullptr;
};

TEST_F(SdlLayerTest, TheScreenIsShownScaledByAWholeFactor) {
    EXPECT_EQ(CurrentBackend(), backend);
    EXPECT_TRUE(CurrentBackend()->HasDisplay());
    // A popup without a border is all client area, so the red covers screen columns 10 to 39 and
    // rows 20 to 59.
    HWND h = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, 0, 0, 0, nullptr);
    ASSERT_NE(h, 0);
    driver::RunUntilIdle();  // paints and presents
    std::vector<uint32_t> host;
    int hostW = 0, hostH = 0;
    ASSERT_TRUE(backend->ReadHostPixels(&host, &hostW, &hostH));
    ASSERT_EQ(hostW, 320);
    ASSERT_EQ(hostH, 240);
    auto hostPixel = [&](int x, int y) { return host[size_t(y) * size_t(hostW) + size_t(x)]; };
    EXPECT_EQ(hostPixel(2 * 10, 2 * 20), 0xFF0000u);
    EXPECT_EQ(hostPixel(2 * 10 + 1, 2 * 20 + 1), 0xFF0000u);
    // This is the last host pixel of the window's lower right corner; the check at column 40
    // further down is the first one beyond its right edge.
    EXPECT_EQ(hostPixel(2 * 39 + 1, 2 * 59 + 1), 0xFF0000u);
    // The desktop's colour is asked of the layer, at a point outside the window, so the test does
    // not depend on what it is.
    COLORREF desk = driver::Pixel(5, 5);
    uint32_t want = (uint32_t(GetRValue(desk)) << 16) | (uint32_t(GetGValue(desk)) << 8) | GetBValue(desk);
    EXPECT_EQ(hostPixel(2 * 5, 2 * 5), want);
    EXPECT_EQ(hostPixel(2 * 40, 2 * 20), want);
}

TEST_F(SdlLayerTest, HostMouseAndKeysBecomeMessages) {
    HWND h = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 10, 20, 100, 80, 0, 0, 0, nullptr);
    // The messages of creating and painting are let through first, then forgotten, so that the
    // record holds just the input.
    Pump();
    g_seen.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Host (31, 51) halves to screen (15, 25). The window starts at (10, 20), so the message must
    // say (5, 5) in client coordinates.
    e.button.x = 2 * 15 + 1;  // host pixels: screen (15, 25)
    e.button.y = 2 * 25 + 1;
    SDL_PushEvent(&e);
    // The same event is sent again as a release, with button and position unchanged.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYUP, SDLK_a);
    // SDL_Event is a union, so it is cleared before another kind is filled in; otherwise the
    // button's fields would be read as the wheel's.
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    Pump();
    bool down = false, key = false, chr = false;
    for (const MSG& m : g_seen) {
        if (m.hwnd != h) continue;
        if (m.message == WM_LBUTTONDOWN) down = m.lParam == MAKELPARAM(5, 5);
        if (m.message == WM_KEYDOWN) key = m.wParam == 'A';
        // The character is small because Shift is not held, while the key code above is the
        // capital letter in either case.
        if (m.message == WM_CHAR) chr = m.wParam == 'a';
    }
    EXPECT_TRUE(down);
    EXPECT_TRUE(key);
    EXPECT_TRUE(chr);
    // These tie the backend's numbers to the layer's own names for the keys.
    EXPECT_EQ(VirtualKeyOf(SDLK_F10, SDL_SCANCODE_F10, false), VK_F10);
    EXPECT_EQ(VirtualKeyOf(SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, false), VK_OEM_1);
}

TEST(PointerBits, TheFourMaskCasesBecomeTheHostsScaledWhole) {
    // Row 0 starts black (AND 0, XOR 0), white (0, 1), clear (1, 0), inverted (1, 1).
    uint8_t andMask[128], xorMask[128];
    // A pointer is 32 x 32 with one bit a pixel, so 4 bytes x 32 rows = 128. AND 1 with XOR 0
    // leaves the screen as it is, which makes all but the start of row 0 clear.
    std::fill(andMask, andMask + 128, 0xFF);
    std::fill(xorMask, xorMask + 128, 0x00);
    andMask[0] = 0x3F;  // 0, 0, 1, 1, ...
    xorMask[0] = 0x50;  // 0, 1, 0, 1, 0, ...
    std::vector<uint8_t> data, mask;
    PointerBits(andMask, xorMask, 2, &data, &mask);
    // Doubled, the shape is 64 x 64, or 8 bytes a row for 64 rows.
    ASSERT_EQ(data.size(), size_t(8 * 64));
    // Host pixels 0-1 black, 2-3 white, 4-5 clear, 6-7 inverted; rows 0 and 1 alike.
    for (int row = 0; row < 2; ++row) {
        // SDL's pairs of data and mask are 1 1 for black, 0 1 for white, 0 0 for clear and 1 0 for
        // inverted. With each pixel doubled, data reads 11 00 00 11 and mask 11 11 00 00.
        EXPECT_EQ(data[row * 8], 0xC3) << row;  // 1 1 0 0 0 0 1 1
        EXPECT_EQ(mask[row * 8], 0xF0) << row;  // 1 1 1 1 0 0 0 0
    }
    EXPECT_EQ(data[1], 0x00) << "the rest is clear";
    EXPECT_EQ(mask[1], 0x00);
}

TEST_F(SdlTest, ThePointerShapeIsKeptUntilTheWindowComes) {
    // The offscreen driver has no pointer of its own; the calls must still be safe
    // before and after the window, with a hot spot outside the shape.
    uint8_t andMask[128] = {}, xorMask[128] = {};
    // No frame has been shown yet, so there is no window to put the shape on. There is nothing to
    // compare afterwards: the test passes if the calls return.
    sdl->SetPointer(andMask, xorMask, 40, -3);
    ShowBlack(8, 8);
    sdl->SetPointer(nullptr, nullptr, 0, 0);
    sdl->SetPointer(andMask, xorMask, 0, 0);
}

TEST_F(SdlLayerTest, FreeMemoryIsTheHostsOnAScreenThatShows) {
    // The headless backend answers a fixed 16 MB; on a backend that has a display, the figure
    // comes from the host.
    EXPECT_NE(GetFreeSpace(0), 16u << 20);  // the fixed headless answer
    EXPECT_GT(GetFreeSpace(0), 0u);
}

TEST_F(SdlLayerTest, MessageBeepSoundsThroughTheHost) {
    // The queue is shown to be empty first, so the bytes found later must come from the beep.
    EXPECT_EQ(backend->QueuedSoundBytes(), 0u);
    MessageBeep(0);
    EXPECT_GT(backend->QueuedSoundBytes(), 0u);
}

TEST_F(SdlLayerTest, DroppedFilesReachAWindowThatAcceptsThem) {
    HWND h = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 10, 20, 100, 80, 0, 0, 0, nullptr);
    // The window has to say that it takes files before the drop is handled.
    DragAcceptFiles(h, TRUE);
    Pump();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Host (60, 80) is screen (30, 40), which lies at (20, 20) in the window that starts at (10,
    // 20).
    e.motion.x = 2 * 30;
    e.motion.y = 2 * 40;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_DROPFILE;
    // The name must come from SDL's allocator, because the receiver of the event frees it.
    e.drop.file = SDL_strdup("/tmp/House.TLV");
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&e);
    // The pushes have merely filled SDL's queue; the messages are made while Pump runs, so
    // clearing here loses none of them.
    g_seen.clear();
    Pump();
    HDROP drop = 0;
    for (const MSG& m : g_seen)
        if (m.hwnd == h && m.message == WM_DROPFILES) drop = HDROP(m.wParam);
    ASSERT_NE(drop, 0);
    // The index 0xFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 1u);
    char name[64];
    DragQueryFile(drop, 0, name, sizeof name);
    // The program sees the host's path as one on drive C, with its separators turned round and its
    // letters kept as they were.
    EXPECT_STREQ(name, "C:\\tmp\\House.TLV");
    POINT p;
    EXPECT_TRUE(DragQueryPoint(drop, &p));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 20);
    // The handle ends here, and a later query must find no files rather than the old list.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);
}

LRESULT DemoFrame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 100) {
        // MessageBox runs a message loop of its own and returns when it is answered. The N waiting
        // in the queue is therefore taken inside this call, before the frame's handler returns.
        g_answer = MessageBox(hwnd, "Save changes?", "Zabe Sarnoth", MB_YESNOCANCEL);
        return 0;
    }
    return DefFrameProc(hwnd, g_client, message, wParam, lParam);
}

TEST_F(SdlLayerTest, TheDemonstrationRunsThroughTheHostWindow) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DemoFrame;
    wc.lpszClassName = "DemoFrame";
    ASSERT_TRUE(RegisterClass(&wc));
    wc.lpfnWndProc = DefMDIChildProc;
    // A system colour number plus one stands for that colour's brush, as in Windows; the one keeps
    // colour 0 apart from no brush.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "DemoChild";
    ASSERT_TRUE(RegisterClass(&wc));
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Close");
    AppendMenu(bar, MF_POPUP, file, "&File");
    HWND frame = CreateWindow("DemoFrame", "Zabe Sarnoth", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 160, 120, 0, bar, 0,
                              nullptr);
    RECT r;
    GetClientRect(frame, &r);
    // No window menu is given, and MDI children are numbered from 1000, well clear of the command
    // 100.
    CLIENTCREATESTRUCT ccs{0, 1000};
    // The client fills the frame's inside. For a child window the menu argument carries its
    // identifier, here 1.
    g_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, frame, HMENU(1), 0, &ccs);
    MDICREATESTRUCT mcs{"DemoChild", "Untitled", 0, 4, 4, 100, 60, WS_VISIBLE, 0};
    // The client creates the child from the structure during the call and returns its handle, so 0
    // means that it failed.
    ASSERT_NE(SendMessage(g_client, WM_MDICREATE, 0, LPARAM(&mcs)), 0);
    Pump();
    // Alt+F, C opens the box from the menu; N answers it.
    PushKey(SDL_KEYDOWN, SDLK_LALT);
    PushKey(SDL_KEYDOWN, SDLK_f);
    PushKey(SDL_KEYUP, SDLK_f);
    PushKey(SDL_KEYUP, SDLK_LALT);
    PushKey(SDL_KEYDOWN, SDLK_c);
    PushKey(SDL_KEYUP, SDLK_c);
    PushKey(SDL_KEYDOWN, SDLK_n);
    PushKey(SDL_KEYUP, SDLK_n);
    // The answer is reset before pumping; so far the keys have only been queued.
    g_answer = 0;
    // All keys are waiting already, so one pass may do. The limit of 20 keeps a lost key from
    // hanging the test, and the short pause gives the host time between tries.
    for (int i = 0; i < 20 && g_answer == 0; ++i) {
        Pump();
        SDL_Delay(1);
    }
    EXPECT_EQ(g_answer, IDNO);
    // When the box has closed, the frame must be active again.
    EXPECT_EQ(GetActiveWindow(), frame);
}

}  // namespace
