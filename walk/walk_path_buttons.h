// The Walk View's path buttons (Record, Stop, Play) in the document's shared
// palette, and the lens pane, an empty area of that palette.
#pragma once

#include <cstdint>

#include "app/pane.h"
#include "app/tool_group.h"
#include "app/commander.h"

class O_Commander;

constexpr uint8_t GLYPH_PATH_RECORD = 121;
constexpr uint8_t GLYPH_PATH_STOP = 122;
constexpr uint8_t GLYPH_PATH_PLAY = 123;
// Path modes of the Walk View window.
constexpr int16_t PATH_RECORDING = 1;
constexpr int16_t PATH_PLAYING = 2;
constexpr int16_t PATH_STOPPED = 4;

// The Walk View window's SetPathMode, installed by the window; by default
// nothing happens.
using PathModeSetter = void (*)(O_Commander* window, int16_t mode);
extern PathModeSetter SetWindowPathMode;

class O_WalkPathButtons : public O_ToolGroup {
public:
    // Record, Stop and Play in three columns.
    void Fill() override;
    // The glyph chosen sets the owner window's path mode.
    void Choose(int16_t index, int32_t flags) override;
    // All up, then the button of the mode down; the pane redraws.
    void ShowMode(int16_t mode);
};

class O_LensPane : public O_Pane {
public:
    void Init(uint16_t flags) override;
    void Draw(int16_t, int16_t, int16_t) override {}
    // Its place between the colour bar and the orientation pane, from the
    // owner window; without an owner the rectangle stays.
    void Layout(Rect* rect, ScrollPair*, int16_t mode, int16_t) override;
    void MouseDown(Point, int32_t) override {}
    void MouseUp(Point, int32_t) override {}
    int16_t KeyDown(uint16_t, int32_t) override { return 0; }
    void MouseMove(Point, int32_t, int16_t) override {}
    void UpdateHint(Point, int32_t) override {}

    void SetOwner(O_Commander* window) { ownerWindow = window; }
    // The lens is shown nowhere: nothing to do.
    void SetLens(int16_t) {}
    // Writes the pane's lens into the navigation preferences as a change and
    // tells the window (7, 1014). Nothing calls it.
    void StoreLens();

    O_Commander* ownerWindow = nullptr;
    int16_t lens = 36;
};
