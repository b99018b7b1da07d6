// The display backend: one host window shows the desktop framebuffer, in any
// screen format, scaled by a whole factor; host mouse, wheel, keyboard, text
// and dropped files become platform input; sounds play.
#pragma once

#include "platform/backend.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

class SdlBackend : public Backend {
public:
    ~SdlBackend() override;
    // Opens the host window for a screen of width x height; scale 0 picks
    // the largest whole factor that fits the host display (ZS_SCALE forces
    // one). False when no display can be opened.
    bool Open(int width, int height, int scale);

    const char* Name() const override { return "sdl"; }
    bool HasDisplay() const override { return window_ != nullptr; }
    void Present(const ScreenFrame& frame) override;
    bool NextInput(InputEvent* out) override;
    bool WaitInput(int timeoutMs) override;
    void PlaySound(const void* wave, size_t bytes) override;

    int Scale() const { return scale_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    bool TakeDrop(std::vector<std::string>* files) override;
    void SetPointer(const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) override;

private:
    bool Convert(const SDL_Event& e, InputEvent* out);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0, scale_ = 1;
    std::vector<uint32_t> pixels_;
    uint32_t audio_ = 0;
    SDL_Cursor* cursor_ = nullptr;
    std::vector<std::string> dropping_;
    std::vector<std::string> dropped_;
    int16_t mouseX_ = 0, mouseY_ = 0;  // the last mouse position, screen pixels
};

// Maps a host key (SDL keycode) to the platform's virtual-key code; 0 for
// keys it has none for.
int VirtualKeyFromHost(int32_t sdlKey);
