// The sdl backend: one host window shows the desktop framebuffer scaled by a
// whole factor; host mouse, wheel, keys, text and dropped files become
// InputEvents,
// and sounds play through the host's audio. SDL itself stays inside the .cpp.
#pragma once

#include "platform/backend.h"
#include "platform/gdi_internal.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

class SdlBackend : public Backend {
public:
    // Starts SDL's video (once; later calls return the same backend). With
    // needDisplay, only a driver that shows windows on a real display will do
    // (not the offscreen or dummy ones). Null when none starts.
    static SdlBackend* Start(bool needDisplay);
    // Closes the window and the audio and shuts SDL down; the default backend
    // choice applies again if this one was in use.
    static void Shutdown();

    const char* Name() const override { return "sdl"; }
    bool HasDisplay() const override { return true; }
    void Present(const ScreenFrame& frame) override;
    bool NextInput(InputEvent* out) override;
    bool WaitInput(int timeoutMs) override;
    bool TakeDrop(std::vector<std::string>* files) override;
    // The shape is kept and shown, scaled, from the first frame on.
    void SetPointer(const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) override;
    // Plays the WAV data at once, stopping the sound before; null stops.
    // Data that is not PCM WAV is ignored.
    void PlaySound(const void* wave, size_t bytes) override;

    // The whole factor from desktop to host pixels.
    int Scale() const { return scale_; }
    // The host window's pixels as 0x00RRGGBB, row by row, from the last
    // frame presented; false before the first.
    bool ReadHostPixels(std::vector<uint32_t>* out, int* width, int* height);
    // Bytes of sound waiting in the host's audio queue.
    uint32_t QueuedSoundBytes() const;

private:
    SdlBackend() = default;
    ~SdlBackend() override;
    bool EnsureWindow(int width, int height);
    void Redraw(bool show);
    void Translate(const SDL_Event& event);
    void PushKey(InputEvent::Kind kind, uint16_t vk);
    void PushMouse(InputEvent::Kind kind, int hostX, int hostY, uint8_t button);
    void ReleaseModifiers();
    uint16_t Modifiers() const;
    bool OpenAudio();
    void ShowPointer();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;  // of the desktop shown
    int scale_ = 1;
    bool presented_ = false;

    std::deque<InputEvent> pending_;
    std::deque<std::vector<std::string>> drops_;  // one list per DropFiles not yet taken
    std::vector<std::string> dropping_;           // the paths of a drop still arriving
    bool inDrop_ = false;
    int mouseX_ = 0, mouseY_ = 0;    // desktop coordinates
    uint8_t buttons_ = 0;            // bit b-1 for InputEvent button b
    uint8_t shift_ = 0, ctrl_ = 0, lalt_ = 0, ralt_ = 0;  // held keys of each

    SDL_Cursor* cursor_ = nullptr;
    bool pointerHidden_ = false;
    bool pointerSet_ = false;  // a shape waits in the masks
    uint8_t pointerAnd_[128] = {}, pointerXor_[128] = {};
    int pointerHotX_ = 0, pointerHotY_ = 0;

    uint32_t audio_ = 0;  // the device, 0 when closed
    bool audioTried_ = false;
    int audioRate_ = 0, audioChannels_ = 0;
    uint16_t audioFormat_ = 0;
};

// Converts the pixels of rect (within the frame) to 0x00RRGGBB, rowPixels
// apart in out. One routine for every screen format: the frame's planes and
// bits give the format; indexed values take their colours from the frame.
void ConvertFrame(const ScreenFrame& frame, const RECT& rect, uint32_t* out, int rowPixels);

// The virtual-key code of an SDL key (keycode first, else the key's
// position for letters and digits), 0 for keys the layer does not know.
uint16_t VirtualKeyOf(int32_t sdlKeycode, int sdlScancode, bool numLock);

// The host cursor's data and mask bits (rows of 4 x scale bytes) of a
// 32 x 32 pointer given as AND and XOR masks, scaled whole.
void PointerBits(const uint8_t* andMask, const uint8_t* xorMask, int scale, std::vector<uint8_t>* data,
                 std::vector<uint8_t>* mask);

// Host text (UTF-8) as Windows-1252 bytes: characters with no 8-bit form,
// control characters and malformed sequences are dropped.
std::string Utf8To1252(const char* utf8);
