// The headless backend: the screen is a memory framebuffer; tests choose its
// size and format, inject input and read or save its pixels.
#pragma once

#include "platform/backend.h"
#include "platform/gdi_internal.h"

#include <deque>

class HeadlessBackend : public Backend {
public:
    const char* Name() const override { return "headless"; }
    bool HasDisplay() const override { return false; }
    void Present(const ScreenFrame& frame) override { ++presents_; }
    bool NextInput(InputEvent* out) override;

    void PushInput(const InputEvent& event) { input_.push_back(event); }
    int Presents() const { return presents_; }

private:
    std::deque<InputEvent> input_;
    int presents_ = 0;
};

HeadlessBackend* Headless();

// Restarts the layer's GDI on a screen of the size and format: every GDI
// object and DC of before is gone. False when the size is out of range.
bool HeadlessStart(int width, int height, gdi::PixelFormat format);
// "WIDTHxHEIGHTxDEPTH" with depth 1, 4p (planar), 4, 8, 16, 24 or 32, as
// ZS_SCREEN gives it; false and nothing changed when it does not parse.
bool ParseScreenSpec(const char* spec, int* width, int* height, gdi::PixelFormat* format);
