// The headless backend: the screen is a memory framebuffer; tests choose its
// size and format, inject input and read or save its pixels.
#pragma once

#include "platform/backend.h"
#include "platform/gdi_internal.h"

#include <deque>
#include <functional>
#include <vector>

class HeadlessBackend : public Backend {
public:
    const char* Name() const override { return "headless"; }
    bool HasDisplay() const override { return false; }
    void Present(const ScreenFrame& frame) override { ++presents_; }
    bool NextInput(InputEvent* out) override;

    void PushInput(const InputEvent& event) { input_.push_back(event); }
    int Presents() const { return presents_; }

    // Sounds are recorded, not played: the WAV bytes of each, oldest first.
    void PlaySound(const void* wave, size_t bytes) override {
        const uint8_t* p = static_cast<const uint8_t*>(wave);
        sounds_.emplace_back(p, p + bytes);
    }
    const std::vector<std::vector<uint8_t>>& PlayedSounds() const { return sounds_; }
    void ClearSounds() { sounds_.clear(); }

    // Test clock: once stepped or set, GetTickCount reads it and nothing
    // else moves it.
    bool OwnsClock() const override { return manualClock_; }
    uint32_t Clock() const override { return clock_; }
    void SetClock(uint32_t ms) {
        manualClock_ = true;
        clock_ = ms;
    }
    void StepClock(uint32_t ms) {
        manualClock_ = true;
        clock_ += ms;
    }
    void UseRealClock() { manualClock_ = false; }

    // What a waiting GetMessage does when nothing is queued: the hook may
    // inject input and answers whether it did; without one the wait ends.
    bool WaitInput(int) override { return idle_ ? idle_() : false; }
    void SetIdleHook(std::function<bool()> hook) { idle_ = std::move(hook); }
    void ClearInput() { input_.clear(); }
    // Files dropped at a desktop point, as a file manager would drop them.
    void PushDrop(std::vector<std::string> files, int16_t x, int16_t y) {
        drop_ = std::move(files);
        InputEvent e{};
        e.kind = InputEvent::DropFiles;
        e.x = x;
        e.y = y;
        input_.push_back(e);
    }
    bool TakeDrop(std::vector<std::string>* files) override {
        if (drop_.empty()) return false;
        *files = std::move(drop_);
        drop_.clear();
        return true;
    }

private:
    std::deque<InputEvent> input_;
    std::vector<std::vector<uint8_t>> sounds_;
    int presents_ = 0;
    bool manualClock_ = false;
    uint32_t clock_ = 0;
    std::function<bool()> idle_;
    std::vector<std::string> drop_;
};

HeadlessBackend* Headless();

// Restarts the layer's GDI on a screen of the size and format: every GDI
// object and DC of before is gone. False when the size is out of range.
bool HeadlessStart(int width, int height, gdi::PixelFormat format);
// "WIDTHxHEIGHTxDEPTH" with depth 1, 4p (planar), 4, 8, 16, 24 or 32, as
// ZS_SCREEN gives it; false and nothing changed when it does not parse.
bool ParseScreenSpec(const char* spec, int* width, int* height, gdi::PixelFormat* format);
