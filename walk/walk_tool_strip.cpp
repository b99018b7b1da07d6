/*
 * Fills a row of buttons from one table and turns presses, repeats and releases into Observer
 * moves, path recording or playback, and calls through WalkStripHooks. A press shows the button
 * and takes a step or posts a command at once; path buttons only change their look then and act on
 * release. The walk mode lives in the holder, so the strip reads and writes it there. Button
 * numbers are positions in the table, which the STRIP_ constants and the range tests rely on.
 */
#include "walk/walk_tool_strip.h"

#include "app/drawing.h"
#include "walk/observer.h"
#include "walk/walk_pane.h"

namespace {

// These do-nothing defaults let the strip call its hooks without testing them for null.
void NoNotice(O_Commander*, int16_t, int16_t) {}
void NoCommand(O_Commander*, int32_t) {}
void NoToggle(O_Commander*) {}
int16_t NoCollision(O_Commander*) { return 0; }
constexpr WalkStripServices DEFAULT_STRIP_SERVICES = {NoNotice, NoCommand, NoToggle, NoCollision};

// The range tests need the buttons of a group to stay next to each other in the table: steps 6 to
// 11, modes 2 to 4, path 16 to 18.
bool IsStep(int16_t i) { return i >= STRIP_FORWARD && i <= STRIP_DOWN; }
bool IsMode(int16_t i) { return i >= STRIP_WALK && i <= STRIP_SELECT_OBJECT; }
bool IsPath(int16_t i) { return i >= STRIP_RECORD && i <= STRIP_PLAY; }

}  // namespace

// A row's position is its button index, spacers included. The last three numbers are forward, up
// and heading of one step and are nonzero only in rows 6 to 11: row 8 turns by 4, row 9 by -4.
const StripButton STRIP_BUTTONS[STRIP_BUTTON_COUNT] = {
    {214, "Use the Toggle Window button to toggle between the Design View and the Walk View windows.", 0, 0, 0},
    {GLYPH_SPACER, "", 0, 0, 0},
    {150, "Press the Walk Mode button, click on the Walk window to move through space.", 0, 0, 0},
    {154, "Press the Select Surface button, click on an object's surface to edit it.", 0, 0, 0},
    {152, "Press the Select Object button, click on an object above to select it to be edited.", 0, 0, 0},
    {GLYPH_SPACER, "", 0, 0, 0},
    {162, "Press this button to move forward.", 20, 0, 0},
    {196, "Press this button to move backward.", -20, 0, 0},
    {160, "Press this button to turn left.", 0, 0, 4},
    {164, "Press this button to turn right.", 0, 0, -4},
    {166, "Press this button to move up.", 0, 10, 0},
    {168, "Press this button to move down.", 0, -10, 0},
    {GLYPH_SPACER, "", 0, 0, 0},
    {170, "Press the Home button to move back to the center of the world.", 0, 0, 0},
    {216, "Press the Level Observer button to level your view.", 0, 0, 0},
    {GLYPH_SPACER, "", 0, 0, 0},
    {218, "Press this button to Record a new walk path.", 0, 0, 0},
    {208, "Press this button to Stop the walk path.", 0, 0, 0},
    {206, "Press this button to Play the walk path.", 0, 0, 0},
    {GLYPH_SEPARATOR, "", 0, 0, 0},
};

WalkStripServices WalkStripHooks = DEFAULT_STRIP_SERVICES;

// Null entries are replaced here, which keeps the hooks callable. The table in force before is
// returned, so a caller can put it back later.
WalkStripServices InstallWalkStripServices(const WalkStripServices& s) {
    WalkStripServices previous = WalkStripHooks;
    const WalkStripServices& d = DEFAULT_STRIP_SERVICES;
    WalkStripHooks = {s.notify ? s.notify : d.notify, s.postCommand ? s.postCommand : d.postCommand,
                      s.toggleWindow ? s.toggleWindow : d.toggleWindow, s.collision ? s.collision : d.collision};
    return previous;
}

// ---- O_WalkToolStrip

void O_WalkToolStrip::Fill() {
    ResetButtonList(this, STRIP_BUTTON_COUNT);
    for (int16_t i = 0; i < STRIP_BUTTON_COUNT; ++i) {
        AddButton(this, STRIP_BUTTONS[i].glyph);
        // The button's value is the hint's address held as an integer; the hints are string
        // literals, so it stays valid.
        SetButtonValueAt(this, i, uintptr_t(STRIP_BUTTONS[i].hint));
    }
    // Walk and Stop start pressed, in agreement with the holder's initial walk mode 2, which is
    // also the index of the Walk button.
    SetButtonStateAt(this, STRIP_WALK, 1);
    SetButtonStateAt(this, STRIP_STOP, 1);
}

void O_WalkToolStrip::Radio(int16_t first, int16_t last, int16_t pressed) {
    for (int16_t i = first; i <= last; ++i) SetButtonStateAt(this, i, int16_t(i == pressed ? 1 : 0));
}

void O_WalkToolStrip::SetWalkMode(int16_t mode) {
    if (holder) holder->walkMode = mode;
}

void O_WalkToolStrip::Redraw() {
    if (ownerPane) ownerPane->Update(UPDATE_DIRTY_BUTTONS);
}

// The distances come from the button's table row, so Forward moves by 20 and nothing else. The
// collision setting is asked for at each step, and a change of it counts from the next one.
void O_WalkToolStrip::Step(int16_t index) {
    if (!observer) return;
    const StripButton& b = STRIP_BUTTONS[index];
    if (WalkStripHooks.collision(window))
        observer->MoveWithCollision(b.forward, 0, b.up, b.heading, 0, 0);
    else
        observer->Move(b.forward, 0, b.up, b.heading, 0, 0);
    WalkStripHooks.notify(window, NOTICE_MOVED_KIND, NOTICE_MOVED);
}

// The button states are set and redrawn before the step is taken, so the pressed button is up to
// date before the move. Home and Level are only posted as commands, and for a path button nothing
// but the look changes until ReleaseButton.
void O_WalkToolStrip::Press(int16_t i) {
    if (IsStep(i)) SetButtonStateAt(this, i, 1);
    if (IsMode(i)) {
        Radio(STRIP_WALK, STRIP_SELECT_OBJECT, i);
        SetWalkMode(i);
    }
    if (IsPath(i)) Radio(STRIP_RECORD, STRIP_PLAY, i);
    Redraw();
    if (IsStep(i)) Step(i);
    if (i == STRIP_TOGGLE_WINDOW) WalkStripHooks.toggleWindow(window);
    if (i == STRIP_HOME) WalkStripHooks.postCommand(window, COMMAND_GO_HOME);
    if (i == STRIP_LEVEL) WalkStripHooks.postCommand(window, COMMAND_LEVEL);
}

// Pressing again is what makes a held step button keep walking. Home, Level and the toggle are
// left out, so holding them does not repeat their action.
void O_WalkToolStrip::Repeat(int16_t index, int32_t) {
    if (IsMode(index) || IsStep(index) || IsPath(index)) {
        Press(index);
        return;
    }
    // A negative index or the end cell 19 raises buttons 0 to 14 and presses the kept mode again;
    // the path buttons 16 to 18 keep their state.
    if (index >= STRIP_BUTTON_COUNT - 1 || index < 0) {
        for (int16_t i = 0; i <= STRIP_LEVEL; ++i) SetButtonStateAt(this, i, 0);
        SetButtonStateAt(this, holder ? holder->walkMode : STRIP_WALK, 1);
        Redraw();
    }
}

void O_WalkToolStrip::PathButtonsShow(int16_t pressed) {
    Radio(STRIP_RECORD, STRIP_PLAY, pressed);
    Redraw();
}

void O_WalkToolStrip::ReleaseButton(int16_t i) {
    // These are the spacer rows of the table; a release over one changes nothing.
    if (i == 1 || i == 5 || i == 12 || i == 15) return;
    if (IsMode(i)) {
        Radio(STRIP_WALK, STRIP_SELECT_OBJECT, i);
        SetWalkMode(i);
        Redraw();
        return;
    }
    if (IsPath(i)) {
        PathButtonsShow(i);
        if (!observer) return;
        if (i == STRIP_PLAY) {
            // Play was already shown pressed, so an empty path has to bring Stop back before
            // leaving.
            if (observer->PathCount() == 0) {
                PathButtonsShow(STRIP_STOP);
                PathBeep();
                return;
            }
            // Recording is switched off and the path index rewound before playback starts; Stop is
            // shown once PlayPath returns.
            observer->SetRecording(0, 0);
            observer->pathIndex = 0;
            observer->PlayPath();
            PathButtonsShow(STRIP_STOP);
            return;
        }
        observer->SetRecording(int16_t(i == STRIP_RECORD ? 1 : 0), int16_t(i == STRIP_RECORD ? 1 : 0));
        observer->pathIndex = 0;
        WalkStripHooks.notify(window, NOTICE_MOVED_KIND, NOTICE_MOVED);
        return;
    }
    // A step, Home, Level, the toggle or the end cell: back to walking.
    for (int16_t b : {0, 6, 7, 8, 9, 10, 11, 13, 14}) SetButtonStateAt(this, b, 0);
    // A select mode ends here too: releasing Forward while selecting surfaces leaves the holder in
    // mode 2.
    Radio(STRIP_WALK, STRIP_SELECT_OBJECT, STRIP_WALK);
    SetWalkMode(HOLDER_MODE_WALK);
    Redraw();
    WalkStripHooks.notify(window, NOTICE_VIEW_KIND, NOTICE_ORIENTATION);
}

// ---- O_WalkToolHolder

void O_WalkToolHolder::BuildStrip(O_Commander* w, O_Observer* o) {
    anchorWindow = w;
    O_WalkToolStrip* strip = new O_WalkToolStrip;
    if (!strip) return;
    strip->Fill();
    // Press and ReleaseButton work through these three links, so they are set before the strip is
    // handed to the pane.
    strip->window = w;
    strip->observer = o;
    strip->holder = this;
    SetButtons(strip);
    walkMode = HOLDER_MODE_WALK;
}

// The window's hook sets the rectangle first; the buttons are then laid out in it and its right
// edge is moved to theirs. Without buttons the hook's rectangle stands.
void O_WalkToolHolder::Layout(Rect* rect, ScrollPair*, int16_t mode, int16_t) {
    WalkPaneHooks.layoutPart(anchorWindow, PART_TOOL_HOLDER, rect, mode);
    if (!buttons) return;
    LayoutButtons(buttons, rect, nullptr);
    Rect bounds;
    GetButtonListBounds(buttons, &bounds);
    rect->right = bounds.right;
}

void O_WalkToolHolder::Draw(int16_t type, int16_t h, int16_t v) {
    O_ButtonPane::Draw(type, h, v);
    // A button-only update leaves the line below alone. In a full draw it runs along the last row
    // of the frame: a height of 30 puts it at 29.
    if (type == UPDATE_DIRTY_BUTTONS) return;
    BeginDraw();
    SetForeColor(Colour{0, 0, 0});
    int16_t bottom = int16_t(frame.bottom - frame.top - 1);
    MoveTo(0, bottom);
    LineTo(int16_t(frame.right - frame.left), bottom);
    EndDraw();
}
