// The one progress window of long operations: a title, up to two text lines,
// a bar and a Cancel, a Stop or no button. Each advance repaints the done
// part of the bar and pumps the pending messages, so the user can move
// windows and press the button; there are no threads and no timers.
//
//     if (ProgressOpenCancel() == 0) {       // -1: one is open already
//         ProgressSetLine1("Reading: Plan.z3");
//         ProgressSetTotal(count);
//         ProgressShow();
//         for (...) if (ProgressAdvance(1)) break;   // core/services.h
//         ProgressFinish();
//     }
//
// ProgressAdvance, ProgressCurrent and ProgressSetCurrent are the core's
// (core/services.h): InstallDialogServices puts this window behind them.
#pragma once

#include <cstdint>

#include "app/dialog_pane.h"

class O_Array;

// The open progress window's button: it clicks like a dialog button, and
// the pump takes its end-of-modal as the cancel.
class O_ProgressButton : public O_DialogButton {};

class O_ProgressPane : public O_DialogPane {
public:
    // Update type -1 paints the done part of the bar; any other repaints
    // the whole pane with the bar empty.
    void Draw(int16_t type, int16_t h, int16_t v) override;

    void SetTotal(int32_t n);
    // Places the window, the lines, the bar and the button; shows and pumps.
    void Layout();
    // 1 at once when cancelled; else advances, repaints the bar and pumps.
    int16_t Advance(int32_t n);
    // Re-lays the window around a picture and a long text (characters).
    void LayoutPicture(O_Drawable* shown, O_Array* textList);
    // Takes the pending messages: the button's end-of-modal is the cancel
    // (counted only during an advance), a quit is kept for after.
    void Pump(bool advancing);

    int16_t DoneWidth() const;
    O_StaticText* Line(int index) const { return index == 1 ? line1 : line2; }
    O_StaticText* LineOnFirstUse(int index);

    O_ProgressButton* button = nullptr;
    O_StaticText* line1 = nullptr;
    O_StaticText* line2 = nullptr;
    double scale = 0;
    int32_t current = 0;
    int32_t total = 0;
    Rect bar = {0, 0, 0, 0};
    char progressTitle[256] = {};
    O_StaticText* longText = nullptr;
    O_Drawable* picture = nullptr;
};

// The open progress window, null when none.
extern O_ProgressPane* ProgressPane;

// 0 when the window was made, -1 when one is open already.
int16_t ProgressOpenCancel();
int16_t ProgressOpenStop();
int16_t ProgressOpenPlain();
void ProgressSetTitle(const char* text);
// The first line shows at the next full repaint; the second at once.
void ProgressSetLine1(const char* text);
void ProgressSetLine2(const char* text);
void ProgressSetTotal(int32_t n);
void ProgressShow();
// Closes the window; after a picture layout with a button, first waits
// for OK.
void ProgressFinish();

// The front document's memory gauge, refreshed by each advance; the info
// line installs it (nothing until then).
extern void (*RefreshMemoryGauge)();

// Puts the alert, the save-changes question and the progress window behind
// the lower layers' seams, where they still hold their defaults (a fake a
// test installed stays). RemoveDialogServices puts back what was there.
void InstallDialogServices();
void RemoveDialogServices();
