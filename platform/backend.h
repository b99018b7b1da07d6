// The backend behind the layer: it shows the desktop framebuffer, delivers
// host input and says whether a display exists. `headless` keeps everything
// in memory for tests; others show the screen on the host.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The desktop framebuffer as a backend sees it.
struct ScreenFrame {
    const uint8_t* bits;        // top-down rows
    int width;
    int height;
    int rowBytes;               // all planes of one row
    int widthBytes;             // one plane of one row
    int planes;
    int bitsPixel;              // per plane
    const PALETTEENTRY* colours;  // the colour of each index of indexed formats, else null
    RECT dirty;                 // the part that changed since the last present
};

// One piece of host input, in screen coordinates.
struct InputEvent {
    enum Kind : uint8_t { MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, Char, DropFiles, Quit, Wheel };
    Kind kind;
    uint8_t button;      // 1 left, 2 right, 3 middle
    uint16_t key;        // virtual key code
    uint16_t modifiers;  // MK_ bits of the mouse messages
    int16_t x;
    int16_t y;
    uint32_t character;  // Char: the character; Wheel: the notches, positive away from the user
    uint32_t time;       // milliseconds
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual bool HasDisplay() const = 0;
    virtual void Present(const ScreenFrame& frame) = 0;
    // The next waiting input; false when there is none.
    virtual bool NextInput(InputEvent* out) = 0;
    virtual void PlaySound(const void* wave, size_t bytes) {}
    // Called when the queue is empty and a caller waits for input: blocks up
    // to timeoutMs (negative: until input comes) and answers whether input
    // may have arrived. Backends without a wait answer false at once.
    virtual bool WaitInput(int timeoutMs) { return false; }
    // Milliseconds of the backend's clock; 0 when the layer's steady clock
    // serves.
    virtual bool OwnsClock() const { return false; }
    virtual uint32_t Clock() const { return 0; }
    // The mouse pointer's shape: 32 x 32 AND and XOR masks of 4 bytes a row
    // (screen = screen AND and XOR xor); null masks hide it.
    virtual void SetPointer(const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) {}
    // The host paths of the files of the oldest DropFiles event not yet
    // taken; false when there are none.
    virtual bool TakeDrop(std::vector<std::string>* files) { return false; }
};

// The backend in use: the one installed, else the one ZS_BACKEND names
// (headless or sdl), else sdl when the host has a display, else headless.
Backend* CurrentBackend();
// Installs a backend (not owned); null returns to the default choice.
void SetBackend(Backend* backend);
// Returns to the default choice when the backend is the one installed; for
// backends that go away.
void ForgetBackend(Backend* backend);
// Hands the screen to the backend; dirty null means all of it.
void PresentScreen(const RECT* dirty);
