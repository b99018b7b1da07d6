// The Walk View's tool strip: one row of 20 buttons above the walk pane
// (toggle window; walk, select-surface and select-object modes; six step
// buttons that walk while held; Home and Level; Record, Stop and Play), and
// the holder pane that shows it and keeps the walk mode.
//
// The strip reaches its window through WalkStripHooks: the window installs
// its notices, its posted commands, the window toggle and the walk pane's
// collision bit.
#pragma once

#include <cstdint>

#include "app/button_list.h"
#include "app/button_pane.h"

class O_Observer;
class O_Commander;

constexpr int16_t STRIP_BUTTON_COUNT = 20;
// Buttons by index.
constexpr int16_t STRIP_TOGGLE_WINDOW = 0;
constexpr int16_t STRIP_WALK = 2;
constexpr int16_t STRIP_SELECT_SURFACE = 3;
constexpr int16_t STRIP_SELECT_OBJECT = 4;
constexpr int16_t STRIP_FORWARD = 6;
constexpr int16_t STRIP_DOWN = 11;
constexpr int16_t STRIP_HOME = 13;
constexpr int16_t STRIP_LEVEL = 14;
constexpr int16_t STRIP_RECORD = 16;
constexpr int16_t STRIP_STOP = 17;
constexpr int16_t STRIP_PLAY = 18;
// The holder's walk modes (the walk pane's mode plus 2).
constexpr int16_t HOLDER_MODE_WALK = 2;

// One strip button: its glyph, its hint and, for the step buttons, the step.
struct StripButton {
    uint8_t glyph;
    const char* hint;
    int16_t forward, up, heading;
};
extern const StripButton STRIP_BUTTONS[STRIP_BUTTON_COUNT];

// What the strip asks of its window. Null entries take the defaults: no
// notice, no command, no toggle, collision off.
struct WalkStripServices {
    void (*notify)(O_Commander* window, int16_t kind, int16_t reason);
    void (*postCommand)(O_Commander* window, int32_t code);
    void (*toggleWindow)(O_Commander* window);
    int16_t (*collision)(O_Commander* window);
};
extern WalkStripServices WalkStripHooks;
WalkStripServices InstallWalkStripServices(const WalkStripServices& services);

class O_WalkToolHolder;

class O_WalkToolStrip : public O_ButtonList {
public:
    void Chosen(int16_t index, int32_t flags) override { Press(index); }
    void Release(int16_t under, int16_t pressed, int32_t flags) override { ReleaseButton(under); }
    void Repeat(int16_t previous, int32_t flags) override;
    virtual void Fill();

    void Press(int16_t index);
    void ReleaseButton(int16_t index);

    O_Commander* window = nullptr;
    O_Observer* observer = nullptr;
    O_WalkToolHolder* holder = nullptr;

private:
    // The pressed one of first .. last down, the others up.
    void Radio(int16_t first, int16_t last, int16_t pressed);
    void SetWalkMode(int16_t mode);
    void Step(int16_t index);
    void PathButtonsShow(int16_t pressed);
    void Redraw();
};

class O_WalkToolHolder : public O_ButtonPane {
public:
    void Draw(int16_t type, int16_t h, int16_t v) override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;
    // A new filled strip on the window and the Observer; walk mode 2.
    virtual void BuildStrip(O_Commander* window, O_Observer* observer);

    O_WalkToolStrip* Strip() const { return static_cast<O_WalkToolStrip*>(buttons); }

    O_Commander* anchorWindow = nullptr;
    int16_t walkMode = HOLDER_MODE_WALK;
};

// The layout of the holder by the window's layout seam (WalkPaneHooks).
void LayoutToolHolder(O_WalkToolHolder* holder, Rect* rect, int16_t mode);
