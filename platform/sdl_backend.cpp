#include "platform/sdl_backend.h"

#include "platform/gdi_internal.h"
#include "platform/user.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool g_sdlVideo = false;

// UTF-8 of one character to the 8-bit character set of the texts; 0 when it
// has no place there.
uint32_t Utf8ToLatin(const char* s) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    if (u[0] < 0x80) return u[0];
    if ((u[0] & 0xE0) == 0xC0 && (u[1] & 0xC0) == 0x80) {
        uint32_t c = (uint32_t(u[0] & 0x1F) << 6) | (u[1] & 0x3F);
        return c <= 0xFF ? c : 0;
    }
    return 0;
}

}  // namespace

int VirtualKeyFromHost(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

SdlBackend::~SdlBackend() {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlBackend::Open(int width, int height, int scale) {
    if (!g_sdlVideo) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        g_sdlVideo = true;
    }
    if (const char* s = std::getenv("ZS_SCALE")) scale = std::atoi(s);
    if (scale <= 0) {
        SDL_DisplayMode mode;
        scale = 1;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            while ((scale + 1) * width <= mode.w * 9 / 10 && (scale + 1) * height <= mode.h * 9 / 10) ++scale;
    }
    scale = std::clamp(scale, 1, 8);
    window_ = SDL_CreateWindow("Zabe Sarnoth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                               height * scale, 0);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return false;
    width_ = width;
    height_ = height;
    scale_ = scale;
    pixels_.assign(size_t(width) * size_t(height), 0);
    SDL_StartTextInput();
    return true;
}

void SdlBackend::Present(const ScreenFrame& frame) {
    if (!texture_) return;
    const gdi::BitmapObj* s = gdi::ScreenBitmap();
    int w = std::min(width_, int(s->width)), h = std::min(height_, int(s->height));
    RECT d = frame.dirty;
    int x0 = std::max(0, int(d.left)), y0 = std::max(0, int(d.top));
    int x1 = std::min(w, int(d.right)), y1 = std::min(h, int(d.bottom));
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
        for (int x = x0; x < x1; ++x) {
            COLORREF c = gdi::PixelToRgb(s->format, gdi::ReadPixel(*s, x, y));
            row[x] = 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    }
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlBackend::Convert(const SDL_Event& e, InputEvent* out) {
    *out = InputEvent{};
    out->time = GetTickCount();
    auto at = [&](int x, int y) {
        out->x = int16_t(x / scale_);
        out->y = int16_t(y / scale_);
        mouseX_ = out->x;
        mouseY_ = out->y;
    };
    switch (e.type) {
    case SDL_MOUSEMOTION:
        out->kind = InputEvent::MouseMove;
        at(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out->kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
        out->button = e.button.button == SDL_BUTTON_RIGHT ? 2 : e.button.button == SDL_BUTTON_MIDDLE ? 3 : 1;
        at(e.button.x, e.button.y);
        return true;
    case SDL_MOUSEWHEEL:
        out->kind = InputEvent::Wheel;
        out->x = mouseX_;
        out->y = mouseY_;
        out->character = uint32_t(e.wheel.y);
        return e.wheel.y != 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = VirtualKeyFromHost(e.key.keysym.sym);
        if (!vk) return false;
        out->kind = e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
        out->key = uint16_t(vk);
        return true;
    }
    case SDL_TEXTINPUT: {
        // Plain characters come from the keys; only the others are typed here.
        uint32_t c = Utf8ToLatin(e.text.text);
        if (c < 0x80) return false;
        out->kind = InputEvent::Char;
        out->character = c;
        return true;
    }
    case SDL_DROPFILE:
        if (e.drop.file) {
            dropping_.push_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        return false;
    case SDL_DROPCOMPLETE:
        if (dropping_.empty()) return false;
        dropped_ = std::move(dropping_);
        dropping_.clear();
        out->kind = InputEvent::DropFiles;
        out->x = mouseX_;
        out->y = mouseY_;
        return true;
    case SDL_QUIT: out->kind = InputEvent::Quit; return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_RenderPresent(renderer_);
        return false;
    default: return false;
    }
}

bool SdlBackend::NextInput(InputEvent* out) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Convert(e, out)) return true;
    return false;
}

bool SdlBackend::WaitInput(int timeoutMs) {
    // A wait that times out still lets the caller look again; the host
    // window never runs dry the way a test script does.
    SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? 250 : timeoutMs);
    return true;
}

bool SdlBackend::TakeDrop(std::vector<std::string>* files) {
    if (dropped_.empty()) return false;
    *files = std::move(dropped_);
    dropped_.clear();
    return true;
}

void SdlBackend::PlaySound(const void* wave, size_t bytes) {
    if (!wave || bytes < 44) return;
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(wave, int(bytes));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &len)) return;
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (audio_) {
        SDL_QueueAudio(audio_, data, len);
        SDL_PauseAudioDevice(audio_, 0);
    }
    SDL_FreeWAV(data);
}

void SdlBackend::SetPointer(const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) {
    if (!window_) return;
    if (!andMask || !xorMask) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // The host draws data 1 / mask 1 black, 0 / 1 white, 0 / 0 nothing and
    // 1 / 0 inverted; the AND and XOR masks say the same four things.
    const int scale = scale_;
    const int size = 32 * scale, rowBytes = size / 8;
    std::vector<Uint8> data(size_t(rowBytes) * size), mask(size_t(rowBytes) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sx = x / scale, sy = y / scale;
            uint8_t bit = uint8_t(0x80 >> (sx % 8));
            bool a = andMask[sy * 4 + sx / 8] & bit, xo = xorMask[sy * 4 + sx / 8] & bit;
            size_t at = size_t(y) * rowBytes + size_t(x / 8);
            Uint8 out = Uint8(0x80 >> (x % 8));
            if (!(a ^ xo)) data[at] |= out;
            if (!a) mask[at] |= out;
        }
    SDL_Cursor* c = SDL_CreateCursor(data.data(), mask.data(), size, size, hotX * scale, hotY * scale);
    if (!c) return;
    SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = c;
}

Backend* DisplayBackend(bool forced) {
    static SdlBackend* backend = nullptr;
    static bool tried = false;
    if (backend) return backend;
    if (tried) return nullptr;
    tried = true;
    if (!forced && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
    const gdi::BitmapObj* s = gdi::ScreenBitmap();
    SdlBackend* b = new SdlBackend();
    if (!b->Open(s->width, s->height, 0)) {
        delete b;
        return nullptr;
    }
    backend = b;
    return backend;
}
