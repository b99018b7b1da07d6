/*
 * Shows the desktop in an SDL window, turns SDL events into input events for the layer above and
 * plays its sounds. Present converts the changed part of a frame into a texture, and Redraw draws
 * that texture enlarged. NextInput polls SDL through Translate, which keeps the button, modifier
 * and mouse state that later events carry and queues what it makes. The first Present creates the
 * window and fixes the scale that drawing, mouse positions and the pointer share, so a pointer set
 * earlier is stored until then. One instance exists at a time, from Start to Shutdown.
 */
#include "platform/sdl_backend.h"

#include "platform/pixel_format.h"
#include "platform/wave.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Owned here: set by Start, deleted and cleared by Shutdown.
SdlBackend* g_sdl = nullptr;

// Virtual-key codes, written out here so the backend needs no window-layer header.
namespace vk {
constexpr uint16_t BACK = 0x08, TAB = 0x09, CLEAR = 0x0C, RETURN = 0x0D, SHIFT = 0x10, CONTROL = 0x11,
                   MENU = 0x12, PAUSE = 0x13, CAPITAL = 0x14, ESCAPE = 0x1B, SPACE = 0x20, PRIOR = 0x21,
                   NEXT = 0x22, END = 0x23, HOME = 0x24, LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28,
                   SNAPSHOT = 0x2C, INSERT = 0x2D, DELETE_ = 0x2E, APPS = 0x5D, NUMPAD0 = 0x60,
                   MULTIPLY = 0x6A, ADD = 0x6B, SUBTRACT = 0x6D, DECIMAL = 0x6E, DIVIDE = 0x6F, F1 = 0x70,
                   NUMLOCK = 0x90, SCROLL = 0x91, OEM_1 = 0xBA, OEM_PLUS = 0xBB, OEM_COMMA = 0xBC,
                   OEM_MINUS = 0xBD, OEM_PERIOD = 0xBE, OEM_2 = 0xBF, OEM_3 = 0xC0, OEM_4 = 0xDB,
                   OEM_5 = 0xDC, OEM_6 = 0xDD, OEM_7 = 0xDE;
}  // namespace vk

// MK_ bits of the mouse messages.
constexpr uint16_t MK_LBUTTON_BIT = 0x01, MK_RBUTTON_BIT = 0x02, MK_SHIFT_BIT = 0x04, MK_CONTROL_BIT = 0x08,
                   MK_MBUTTON_BIT = 0x10;

// Upper limit for both the environment's scale and the computed one.
constexpr int MAX_SCALE = 16;
constexpr int WAIT_SLICE_MS = 50;

// ---- Pixels ------------------------------------------------------------------

constexpr uint32_t HostRgb(uint8_t r, uint8_t g, uint8_t b) {
    // Red goes into bits 16 to 23, as the RGB888 texture expects. A COLORREF has red in its low
    // byte, so it has to be taken apart and repacked.
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// True for the formats whose pixel values are colour numbers; ConvertRect looks those up in a
// table and computes the others directly.
template <gdi::PixelFormat F>
constexpr bool IsIndexed() {
    return F == gdi::PixelFormat::Mono1 || F == gdi::PixelFormat::Planar4 || F == gdi::PixelFormat::Packed4 ||
           F == gdi::PixelFormat::Indexed8;
}

// The host colour of a direct-colour value.
template <gdi::PixelFormat F>
uint32_t DirectRgb(uint32_t v) {
    if constexpr (F == gdi::PixelFormat::Rgb565) {
        // Widening repeats the high bits, so full intensity stays 0xFF.
        uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // Value 0x8000 has r = 16, which widens to 128 | 4 = 132 and gives 0x840000; r = 31 gives
        // 248 | 7 = 255.
        return HostRgb(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)));
    } else {
        return v & 0xFFFFFF;  // 0x00RRGGBB already
    }
}

// The rectangle must already lie inside the frame, as nothing is checked per pixel. The first
// pixel of out is the rectangle's top left corner, and rowPixels is the step between output rows.
template <gdi::PixelFormat F>
void ConvertRect(const ScreenFrame& f, const RECT& r, uint32_t* out, int rowPixels) {
    using P = gdi::Pixels<F>;
    // Direct formats do not use the table but still need a legal array size, hence the 1.
    uint32_t table[IsIndexed<F>() ? P::MASK + 1 : 1];
    if constexpr (IsIndexed<F>()) {
        for (uint32_t v = 0; v <= P::MASK; ++v) {
            // A colour array passed with the frame must have MASK + 1 entries; without one the
            // format's own colours are used.
            if (f.colours) {
                table[v] = HostRgb(f.colours[v].peRed, f.colours[v].peGreen, f.colours[v].peBlue);
            } else {
                COLORREF c = gdi::PixelToRgb(F, v);
                table[v] = HostRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            }
        }
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = f.bits + size_t(y) * size_t(f.rowBytes);
        uint32_t* dst = out + size_t(y - r.top) * size_t(rowPixels);
        for (int x = r.left; x < r.right; ++x) {
            uint32_t v = P::Get(row, x, f.widthBytes);
            if constexpr (IsIndexed<F>()) {
                // The mask keeps the index inside the table.
                dst[x - r.left] = table[v & P::MASK];
            } else {
                dst[x - r.left] = DirectRgb<F>(v);
            }
        }
    }
}

// Nothing left gives all zeros, so callers need to test just left against right. On a 640 by 480
// frame, (-5, 10, 700, 500) becomes (0, 10, 640, 480).
RECT ClipToFrame(const RECT& r, int width, int height) {
    int left = std::max<int>(r.left, 0), top = std::max<int>(r.top, 0);
    int right = std::min<int>(r.right, width), bottom = std::min<int>(r.bottom, height);
    if (left >= right || top >= bottom) return RECT{0, 0, 0, 0};
    return RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

// ---- Scale -------------------------------------------------------------------

// ZS_SCALE when it is a whole number in range, else the largest factor at
// which the desktop fits the host display (leaving room for a title bar).
int ChooseScale(int width, int height) {
    if (const char* s = std::getenv("ZS_SCALE")) {
        char* end = nullptr;
        long v = std::strtol(s, &end, 10);
        // The whole string must be a number: an empty value, 2x, 0 or 17 falls through to the
        // computed scale.
        if (end != s && *end == 0 && v >= 1 && v <= MAX_SCALE) return int(v);
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    // A 640 by 480 desktop on 1920 by 1080 usable pixels gives min(3, 1048 / 480) = 2. The clamp
    // raises the 0 of a desktop larger than the display to 1.
    int k = std::min(usable.w / width, (usable.h - 32) / height);
    return std::clamp(k, 1, MAX_SCALE);
}

// Host pixels to desktop ones, rounding towards minus infinity so that a
// captured mouse left of or above the window stays negative.
int16_t ToDesktop(int host, int scale) {
    // At scale 3, host -1 gives -((1 + 2) / 3) = -1 and host -4 gives -2; plain division would put
    // host -1 on desktop pixel 0.
    int d = host >= 0 ? host / scale : -((-host + scale - 1) / scale);
    return int16_t(std::clamp(d, -32768, 32767));
}

// SDL reports a null driver name when video is not running, which counts as no display too.
bool IsDisplayless(const char* driver) {
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// ---- Keys --------------------------------------------------------------------

struct KeyMap {
    SDL_Keycode sdl;
    uint16_t vk;
};

// Left and right modifiers share one code here; Translate tells the sides apart by the SDL key.
// Letters, digits, F1 to F12 and the keypad digits are handled in VirtualKeyOf before this table
// is searched.
const KeyMap KEYS[] = {
    {SDLK_BACKSPACE, vk::BACK},     {SDLK_TAB, vk::TAB},           {SDLK_RETURN, vk::RETURN},
    {SDLK_ESCAPE, vk::ESCAPE},      {SDLK_SPACE, vk::SPACE},       {SDLK_PAGEUP, vk::PRIOR},
    {SDLK_PAGEDOWN, vk::NEXT},      {SDLK_END, vk::END},           {SDLK_HOME, vk::HOME},
    {SDLK_LEFT, vk::LEFT},          {SDLK_UP, vk::UP},             {SDLK_RIGHT, vk::RIGHT},
    {SDLK_DOWN, vk::DOWN},          {SDLK_INSERT, vk::INSERT},     {SDLK_DELETE, vk::DELETE_},
    {SDLK_LSHIFT, vk::SHIFT},       {SDLK_RSHIFT, vk::SHIFT},      {SDLK_LCTRL, vk::CONTROL},
    {SDLK_RCTRL, vk::CONTROL},      {SDLK_LALT, vk::MENU},         {SDLK_RALT, vk::MENU},
    {SDLK_MODE, vk::MENU},          {SDLK_PAUSE, vk::PAUSE},       {SDLK_CAPSLOCK, vk::CAPITAL},
    {SDLK_NUMLOCKCLEAR, vk::NUMLOCK}, {SDLK_SCROLLLOCK, vk::SCROLL}, {SDLK_PRINTSCREEN, vk::SNAPSHOT},
    {SDLK_APPLICATION, vk::APPS},   {SDLK_KP_ENTER, vk::RETURN},   {SDLK_KP_MULTIPLY, vk::MULTIPLY},
    {SDLK_KP_PLUS, vk::ADD},        {SDLK_KP_MINUS, vk::SUBTRACT}, {SDLK_KP_DIVIDE, vk::DIVIDE},
    {SDLK_SEMICOLON, vk::OEM_1},    {SDLK_EQUALS, vk::OEM_PLUS},   {SDLK_COMMA, vk::OEM_COMMA},
    {SDLK_MINUS, vk::OEM_MINUS},    {SDLK_PERIOD, vk::OEM_PERIOD}, {SDLK_SLASH, vk::OEM_2},
    {SDLK_BACKQUOTE, vk::OEM_3},    {SDLK_LEFTBRACKET, vk::OEM_4}, {SDLK_BACKSLASH, vk::OEM_5},
    {SDLK_RIGHTBRACKET, vk::OEM_6}, {SDLK_QUOTE, vk::OEM_7},
};

// The keypad's digit keys in order 0..9 and its point: digits with Num Lock
// on, the keys printed beside them with it off.
const SDL_Keycode KEYPAD[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4, SDLK_KP_5,
                              SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9, SDLK_KP_PERIOD};
// Runs parallel to KEYPAD, so the two must keep the same order: index 7 is keypad 7 and Home,
// index 10 the point and Delete.
const uint16_t KEYPAD_NAVIGATION[] = {vk::INSERT, vk::END,   vk::DOWN, vk::NEXT,  vk::LEFT,   vk::CLEAR,
                                      vk::RIGHT,  vk::HOME,  vk::UP,   vk::PRIOR, vk::DELETE_};

// ---- Text --------------------------------------------------------------------

// Windows-1252's characters 0x80..0x9F, by code point (0: none).
const uint16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int To1252(uint32_t cp) {
    if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    // This also keeps code point 0 away from the search below, where it would match the table's
    // empty slots.
    if (cp < 0x100) return -1;  // control characters: keys make those
    // The slot number gives the byte: 0x20AC sits in slot 0 and becomes 0x80.
    for (int i = 0; i < 32; ++i)
        if (CP1252_HIGH[i] == cp) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at s; false when malformed (then *len is the
// bytes to skip).
bool DecodeUtf8(const unsigned char* s, uint32_t* cp, int* len) {
    unsigned char c = s[0];
    // The lead byte's high bits give the length. A stray continuation byte, or one from 0xF8 up,
    // gives 0.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    *len = 1;
    if (n == 0) return false;
    // Keeps the lead byte's payload, and each continuation byte adds six bits: E2 82 AC goes 2,
    // then 130, then 0x20AC.
    uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return false;  // also stops at the terminator
        v = (v << 6) | (s[i] & 0x3F);
    }
    // Smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is refused as an
    // overlong form; such a sequence is skipped whole, since the length is already set.
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    *len = n;
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    *cp = v;
    return true;
}

}  // namespace

// ---- Free functions ----------------------------------------------------------

void ConvertFrame(const ScreenFrame& frame, const RECT& rect, uint32_t* out, int rowPixels) {
    // With no bits or an unknown format the output is left untouched.
    gdi::PixelFormat format;
    if (!frame.bits || !gdi::FormatFromPlanesBits(frame.planes, frame.bitsPixel, &format)) return;
    // Clipping can move the top left corner, and out then starts at the clipped corner, not at the
    // one passed in.
    RECT r = ClipToFrame(rect, frame.width, frame.height);
    if (r.left >= r.right) return;
    // Picks the format once and runs a loop compiled for it, so no pixel has to test the format.
    gdi::WithFormat(format, [&](auto tag) { ConvertRect<decltype(tag)::value>(frame, r, out, rowPixels); });
}

uint16_t VirtualKeyOf(int32_t keycode, int scancode, bool numLock) {
    // SDL names letter keys by their lower-case character, while virtual keys use the capital:
    // 0x61 becomes 0x41.
    if (keycode >= 'a' && keycode <= 'z') return uint16_t(keycode - 'a' + 'A');
    if (keycode >= '0' && keycode <= '9') return uint16_t(keycode);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return uint16_t(vk::F1 + (keycode - SDLK_F1));
    for (int i = 0; i < 11; ++i)
        if (KEYPAD[i] == keycode) return numLock ? uint16_t(i < 10 ? vk::NUMPAD0 + i : vk::DECIMAL) : KEYPAD_NAVIGATION[i];
    for (const KeyMap& k : KEYS)
        if (k.sdl == keycode) return k.vk;
    // Layouts whose letter keys give other scripts still give the letters' codes.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return uint16_t('A' + (scancode - SDL_SCANCODE_A));
    // Covers layouts whose digit row gives other characters unshifted. SDL numbers the 0 key after
    // 9, so it needs a test of its own.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return uint16_t('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return '0';
    // No code for this key; Translate drops the event.
    return 0;
}

// Characters that the code page lacks are dropped, as are malformed bytes. The bytes C3 A9 become
// the single byte E9.
std::string Utf8To1252(const char* utf8) {
    std::string out;
    if (!utf8) return out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        uint32_t cp = 0;
        int len = 1;
        if (DecodeUtf8(s, &cp, &len)) {
            int c = To1252(cp);
            if (c >= 0) out.push_back(char(c));
        }
        s += len;
    }
    return out;
}

// The host's cursor bits say the same four things as the AND and XOR masks:
// data 1 / mask 1 black, 0 / 1 white, 0 / 0 clear, 1 / 0 inverted.
void PointerBits(const uint8_t* andMask, const uint8_t* xorMask, int scale, std::vector<uint8_t>* data,
                 std::vector<uint8_t>* mask) {
    // The source masks are 32 by 32 with 4 bytes a row, so each must hold 128 bytes. A scaled row
    // is 4 * scale bytes, with no padding at any scale.
    const int size = 32 * scale, rowBytes = size / 8;
    data->assign(size_t(rowBytes) * size_t(size), 0);
    mask->assign(data->size(), 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sx = x / scale, sy = y / scale;
            uint8_t bit = uint8_t(0x80 >> (sx % 8));
            bool a = andMask[sy * 4 + sx / 8] & bit, xo = xorMask[sy * 4 + sx / 8] & bit;
            size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
            uint8_t out = uint8_t(0x80 >> (x % 8));
            // Traced by AND and XOR bit: 0 0 sets both outputs (black), 0 1 just the mask (white),
            // 1 0 neither (clear) and 1 1 just the data (inverted).
            if (a == xo) (*data)[at] |= out;
            if (!a) (*mask)[at] |= out;
        }
}

// ---- The backend -------------------------------------------------------------

SdlBackend* SdlBackend::Start(bool needDisplay) {
    // A running backend is returned as it is, whatever needDisplay says.
    if (g_sdl) return g_sdl;
    // Checked before SDL is touched, so a host without a display server costs no start-up.
    if (needDisplay && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SDL_Quit();
        return nullptr;
    }
    // SDL may still have settled on a driver that shows nothing, which does not count as a
    // display.
    if (needDisplay && IsDisplayless(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return nullptr;
    }
    // The click that activates the host window also reaches the desktop, as
    // a click on an inactive window did.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL sends the text events that Translate reads for non-ASCII characters while text input is
    // on.
    SDL_StartTextInput();
    g_sdl = new SdlBackend;
    // The static makes the exit handler register once, even if the backend is shut down and
    // started again.
    static const bool atExit = (std::atexit(Shutdown), true);
    (void)atExit;
    return g_sdl;
}

void SdlBackend::Shutdown() {
    if (!g_sdl) return;
    // The order matters: the backend is withdrawn while it still exists, and deleted before
    // SDL_Quit because its destructor calls SDL. A second call, such as the one at exit, returns
    // at the top.
    ForgetBackend(g_sdl);
    delete g_sdl;
    g_sdl = nullptr;
    SDL_Quit();
}

SdlBackend::~SdlBackend() {
    // Goes from dependent to owner: destroying a renderer frees its textures as well, so the
    // texture has to go first.
    if (cursor_) SDL_FreeCursor(cursor_);
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Makes the window, renderer and texture for a desktop of the size; true
// when the texture is new and must be filled whole.
bool SdlBackend::EnsureWindow(int width, int height) {
    // False means either nothing changed or something failed; Present tells the two apart by
    // looking at texture_.
    if (texture_ && width == width_ && height == height_) return false;
    if (texture_) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (!window_) {
        // Chosen once with the window; a later change of desktop size keeps the scale and resizes
        // the window.
        scale_ = ChooseScale(width, height);
        window_ = SDL_CreateWindow("Zabe Sarnoth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale_,
                                   height * scale_, SDL_WINDOW_SHOWN);
        if (!window_) return false;
        // Without a display there is nothing to accelerate, and loading the
        // host's GL stack for nothing only costs time.
        if (IsDisplayless(SDL_GetCurrentVideoDriver())) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        // Without a default renderer, SDL's software one is tried before giving up.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        // Shows a pointer that was set before the window existed, now that the scale is known.
        ShowPointer();
    } else {
        SDL_SetWindowSize(window_, width * scale_, height * scale_);
    }
    // SDL reads this hint when a texture is created, so it has to be set before the next call.
    // Nearest keeps enlarged pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    width_ = width;
    height_ = height;
    return texture_ != nullptr;
}

void SdlBackend::Present(const ScreenFrame& frame) {
    if (!frame.bits || frame.width < 1 || frame.height < 1) return;
    bool whole = EnsureWindow(frame.width, frame.height);
    if (!texture_) return;
    // Only the rows and columns that changed are converted and uploaded.
    RECT all{0, 0, int16_t(frame.width), int16_t(frame.height)};
    // A new texture has no content yet, so the frame's dirty rectangle alone would leave the rest
    // unfilled.
    RECT r = ClipToFrame(whole ? all : frame.dirty, frame.width, frame.height);
    if (r.left < r.right) {
        SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        void* pixels = nullptr;
        int pitch = 0;
        // The lock returns the address of the area's first pixel, which is where ConvertFrame
        // starts writing. The pitch is in bytes and is divided by 4 to count pixels.
        if (SDL_LockTexture(texture_, &area, &pixels, &pitch) == 0) {
            ConvertFrame(frame, r, static_cast<uint32_t*>(pixels), pitch / 4);
            SDL_UnlockTexture(texture_);
        }
    }
    // From here on an expose event may redraw and ReadHostPixels has something to read.
    presented_ = true;
    Redraw(true);
}

// With show false the picture is drawn but not put on the window, which is what ReadHostPixels
// needs.
void SdlBackend::Redraw(bool show) {
    if (!texture_) return;
    SDL_Rect dst{0, 0, width_ * scale_, height_ * scale_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    if (show) SDL_RenderPresent(renderer_);
}

bool SdlBackend::ReadHostPixels(std::vector<uint32_t>* out, int* width, int* height) {
    if (!presented_ || !renderer_) return false;
    // After a present the back buffer's content is undefined, so the picture is drawn again before
    // it is read.
    Redraw(false);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w < 1 || h < 1) return false;
    out->assign(size_t(w) * size_t(h), 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, out->data(), w * 4) != 0) return false;
    // Clears the unused top byte so that pixels compare as plain 0x00RRGGBB values.
    for (uint32_t& p : *out) p &= 0xFFFFFF;
    *width = w;
    *height = h;
    return true;
}

// ---- Input -------------------------------------------------------------------

bool SdlBackend::NextInput(InputEvent* out) {
    SDL_Event event;
    // One SDL event can yield no input event or several, so polling goes on until something is
    // queued or SDL has no more.
    while (pending_.empty()) {
        if (!SDL_PollEvent(&event)) return false;
        Translate(event);
    }
    *out = pending_.front();
    pending_.pop_front();
    return true;
}

// A DropFiles event carries no names. Each one has its list queued here in the same order, so take
// one list per event.
bool SdlBackend::TakeDrop(std::vector<std::string>* files) {
    if (drops_.empty()) return false;
    *files = std::move(drops_.front());
    drops_.pop_front();
    return true;
}

bool SdlBackend::WaitInput(int timeoutMs) {
    // The host never runs dry the way a test script does, so the answer is
    // always "look again"; an endless wait is cut into slices so that the
    // layer's clock-driven work (timers, the caret) still gets its turn.
    if (!pending_.empty()) return true;
    // The null event pointer leaves the arrived event in SDL's queue, where NextInput will find
    // it.
    SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? WAIT_SLICE_MS : timeoutMs);
    return true;
}

// The bits of buttons_ follow this class's button numbers, and the middle one differs from its
// message bit: 4 becomes 0x10. Left button with Ctrl gives 0x09.
uint16_t SdlBackend::Modifiers() const {
    uint16_t m = 0;
    if (buttons_ & 1) m |= MK_LBUTTON_BIT;
    if (buttons_ & 2) m |= MK_RBUTTON_BIT;
    if (buttons_ & 4) m |= MK_MBUTTON_BIT;
    if (shift_) m |= MK_SHIFT_BIT;
    if (ctrl_) m |= MK_CONTROL_BIT;
    return m;
}

// Keys carry the last known mouse position.
void SdlBackend::PushKey(InputEvent::Kind kind, uint16_t key) {
    InputEvent e{};
    e.kind = kind;
    e.key = key;
    e.modifiers = Modifiers();
    e.x = int16_t(mouseX_);
    e.y = int16_t(mouseY_);
    pending_.push_back(e);
}

void SdlBackend::PushMouse(InputEvent::Kind kind, int hostX, int hostY, uint8_t button) {
    // The position is stored before the event is filled in, and later key, wheel and drop events
    // reuse it.
    mouseX_ = ToDesktop(hostX, scale_);
    mouseY_ = ToDesktop(hostY, scale_);
    InputEvent e{};
    e.kind = kind;
    e.button = button;
    e.modifiers = Modifiers();
    e.x = int16_t(mouseX_);
    e.y = int16_t(mouseY_);
    pending_.push_back(e);
}

// Keys held when the host window loses the keyboard would never see their
// release: let them go now, so Alt or Ctrl do not stick.
void SdlBackend::ReleaseModifiers() {
    // All go at once: each release already shows none held.
    bool shift = shift_, ctrl = ctrl_, alt = lalt_ || ralt_;
    shift_ = ctrl_ = lalt_ = ralt_ = 0;
    if (shift) PushKey(InputEvent::KeyUp, vk::SHIFT);
    if (ctrl) PushKey(InputEvent::KeyUp, vk::CONTROL);
    if (alt) PushKey(InputEvent::KeyUp, vk::MENU);
}

void SdlBackend::Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: {
        InputEvent e{};
        e.kind = InputEvent::Quit;
        pending_.push_back(e);
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED && presented_) Redraw(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseModifiers();
        break;
    case SDL_MOUSEMOTION: PushMouse(InputEvent::MouseMove, event.motion.x, event.motion.y, 0); break;
    case SDL_MOUSEWHEEL: {
        // SDL reverses the sign when the host scrolls in the flipped direction; this turns it
        // back.
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches == 0) break;  // sideways only
        InputEvent e{};
        e.kind = InputEvent::Wheel;
        // The signed count travels in an unsigned field: -1 is stored as 0xFFFFFFFF and has to be
        // read back as int32_t.
        e.character = uint32_t(int32_t(notches));
        e.modifiers = Modifiers();
        e.x = int16_t(mouseX_);
        e.y = int16_t(mouseY_);
        pending_.push_back(e);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        uint8_t b = event.button.button == SDL_BUTTON_LEFT     ? 1
                    : event.button.button == SDL_BUTTON_RIGHT  ? 2
                    : event.button.button == SDL_BUTTON_MIDDLE ? 3
                                                               : 0;
        if (!b) break;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Updated before the event is pushed, so a press carries its own button bit and a release
        // does not: a lone right press has b = 2 and modifiers 0x02.
        buttons_ = down ? uint8_t(buttons_ | (1 << (b - 1))) : uint8_t(buttons_ & ~(1 << (b - 1)));
        PushMouse(down ? InputEvent::MouseDown : InputEvent::MouseUp, event.button.x, event.button.y, b);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& k = event.key.keysym;
        uint16_t key = VirtualKeyOf(k.sym, k.scancode, (k.mod & KMOD_NUM) != 0);
        if (!key) break;
        bool down = event.type == SDL_KEYDOWN;
        // Each side has its own bit, so a modifier counts as held until both keys are up: with
        // both Shifts down shift_ is 3, and releasing the left leaves 2.
        auto hold = [&](uint8_t& held, uint8_t side) { held = down ? uint8_t(held | side) : uint8_t(held & ~side); };
        switch (k.sym) {
        case SDLK_LSHIFT: hold(shift_, 1); break;
        case SDLK_RSHIFT: hold(shift_, 2); break;
        case SDLK_LCTRL: hold(ctrl_, 1); break;
        case SDLK_RCTRL: hold(ctrl_, 2); break;
        case SDLK_LALT: hold(lalt_, 1); break;
        case SDLK_RALT:
        case SDLK_MODE: hold(ralt_, 1); break;
        default: break;
        }
        // Pushed after the state change, so pressing Shift already shows Shift as held.
        PushKey(down ? InputEvent::KeyDown : InputEvent::KeyUp, key);
        break;
    }
    case SDL_TEXTINPUT: {
        // The layer makes the plain (ASCII) characters from the keys, as the
        // platform's key translation did; text brings only the others. With
        // Ctrl or the left Alt alone the keys mean commands; Ctrl with Alt,
        // or the right Alt, is how many layouts type their third-level
        // characters.
        bool alt = lalt_ || ralt_;
        if ((ctrl_ && !alt) || (lalt_ && !ctrl_)) break;
        for (char c : Utf8To1252(event.text.text)) {
            // The cast matters where char is signed: 0xE9 would be negative there and be skipped
            // as if it were ASCII.
            if (uint8_t(c) < 0x80) continue;
            InputEvent e{};
            e.kind = InputEvent::Char;
            e.character = uint8_t(c);
            e.modifiers = Modifiers();
            e.x = int16_t(mouseX_);
            e.y = int16_t(mouseY_);
            pending_.push_back(e);
        }
        break;
    }
    case SDL_DROPBEGIN:
        // Files between begin and complete are gathered into one list and reported as a single
        // drop.
        inDrop_ = true;
        dropping_.clear();
        break;
    case SDL_DROPFILE:
        if (event.drop.file) {
            if (event.drop.file[0]) dropping_.push_back(event.drop.file);
            // SDL hands over the name's memory with the event, so it is freed here once copied.
            SDL_free(event.drop.file);
        }
        if (inDrop_) break;
        [[fallthrough]];  // a lone file is a drop of its own
    case SDL_DROPCOMPLETE:
        inDrop_ = false;
        if (!dropping_.empty()) {
            // The list is queued before its event, so TakeDrop finds it when the event is handled.
            // A drop without names makes neither.
            drops_.push_back(std::move(dropping_));
            dropping_.clear();
            InputEvent e{};
            e.kind = InputEvent::DropFiles;
            e.modifiers = Modifiers();
            e.x = int16_t(mouseX_);
            e.y = int16_t(mouseY_);
            pending_.push_back(e);
        }
        break;
    case SDL_DROPTEXT:
        // Dropped text is not used, but its memory still has to be released.
        SDL_free(event.drop.file);
        break;
    default: break;
    }
}

// ---- Pointer -----------------------------------------------------------------

void SdlBackend::SetPointer(const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) {
    // Either mask being null hides the pointer.
    pointerHidden_ = !andMask || !xorMask;
    if (!pointerHidden_) {
        // The masks are copied because ShowPointer may need them after this call, when the window
        // is made.
        std::memcpy(pointerAnd_, andMask, sizeof pointerAnd_);
        std::memcpy(pointerXor_, xorMask, sizeof pointerXor_);
        // Keeps the hot spot inside the 32 by 32 picture, and so inside the enlarged one.
        pointerHotX_ = std::clamp(hotX, 0, 31);
        pointerHotY_ = std::clamp(hotY, 0, 31);
    }
    pointerSet_ = true;
    if (window_) ShowPointer();
}

void SdlBackend::ShowPointer() {
    if (!pointerSet_) return;
    if (pointerHidden_) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    std::vector<uint8_t> data, mask;
    PointerBits(pointerAnd_, pointerXor_, scale_, &data, &mask);
    const int size = 32 * scale_;
    SDL_Cursor* c = SDL_CreateCursor(data.data(), mask.data(), size, size, pointerHotX_ * scale_, pointerHotY_ * scale_);
    if (!c) return;  // drivers without pointers of their own
    SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
    // The old cursor is freed after the new one has taken its place, so the one in use stays valid
    // throughout.
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = c;
}

// ---- Sound -------------------------------------------------------------------

bool SdlBackend::OpenAudio() {
    // The device is tried once. A failure is remembered, so later sounds return at once instead of
    // probing the host again.
    if (audioTried_) return audio_ != 0;
    audioTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // The device may answer with another rate, channel count or format; the values it chose are
    // kept, and PlaySound converts to them.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!audio_) return false;
    audioRate_ = have.freq;
    audioChannels_ = have.channels;
    audioFormat_ = have.format;
    return true;
}

void SdlBackend::PlaySound(const void* wave, size_t bytes) {
    // A null wave stops the current sound and does not open a device for it.
    if (!wave) {
        if (audio_) SDL_ClearQueuedAudio(audio_);
        return;
    }
    WaveFormat w;
    // Bad or empty data is ignored, and a sound already playing goes on.
    if (ParseWave(wave, bytes, &w) != WaveResult::Ok || w.sampleBytes == 0) return;
    if (!OpenAudio()) return;
    SDL_AudioCVT cvt;
    // The result is negative when no conversion exists, 0 when the formats already match and
    // positive when one must be run.
    int need = SDL_BuildAudioCVT(&cvt, w.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB, uint8_t(w.channels),
                                 int(w.rate), SDL_AudioFormat(audioFormat_), uint8_t(audioChannels_), audioRate_);
    if (need < 0) return;
    // A sound is a few seconds at most; refuse what would take absurd memory.
    constexpr size_t MAX_CONVERTED = size_t(256) << 20;
    // SDL converts in place and the data can grow on the way, so the buffer must hold len_mult
    // times the input: 10,000 bytes with a factor of 4 need 40,000.
    size_t room = size_t(w.sampleBytes) * size_t(std::max(cvt.len_mult, 1));
    // The limit of 268,435,456 bytes also keeps sampleBytes within the int that cvt.len takes.
    if (room > MAX_CONVERTED) return;
    std::vector<uint8_t> buffer(room);
    std::memcpy(buffer.data(), w.samples, w.sampleBytes);
    uint32_t length = w.sampleBytes;
    if (need > 0) {
        cvt.buf = buffer.data();
        cvt.len = int(w.sampleBytes);
        if (SDL_ConvertAudio(&cvt) != 0) return;
        // The converted length, which is usually less than the room reserved.
        length = uint32_t(cvt.len_cvt);
    }
    // A new sound cuts off the one playing.
    SDL_ClearQueuedAudio(audio_);
    SDL_QueueAudio(audio_, buffer.data(), length);
    // SDL opens devices paused, so the first sound needs this to be heard; on later ones it
    // changes nothing.
    SDL_PauseAudioDevice(audio_, 0);
}

// Counts bytes in the device's format, not the wave's, and is 0 while no device is open.
uint32_t SdlBackend::QueuedSoundBytes() const { return audio_ ? SDL_GetQueuedAudioSize(audio_) : 0; }
