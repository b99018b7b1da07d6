// The info line: along the bottom 20 pixels of every document frame, a bare
// pop-up window holding one O_InfoBar pane that shows a one-line hint at the
// left and a free-memory gauge at the right. Texts and gauge refreshes go to
// the info line of the current document, whichever window the mouse is over.
//
// Hints change at every mouse move, so an unchanged text costs a comparison
// and no drawing, a changed one repaints only the text field, and the gauge
// repaints only its bar and only when the whole percentage changed (the
// partial update type -12345).
#pragma once

#include <cstdint>

#include "app/pane.h"

class O_InfoBar;

constexpr int16_t UPDATE_INFO_CHANGES = -12345;
constexpr int16_t INFO_LINE_HEIGHT = 20;

// What a frame keeps of its info line.
struct InfoBarRecord {
    O_Window* window;
    O_InfoBar* pane;
};

class O_InfoBar : public O_Pane {
public:
    void Draw(int16_t type, int16_t h, int16_t v) override;
    void UpdateHint(Point point, int32_t flags) override { HelpText(point, flags); }

    static int16_t Build(InfoBarRecord* record, const Rect& rect);
    static void Destroy(InfoBarRecord* record);
    static O_Window* GetWindow(InfoBarRecord* record) { return record->window; }
    static void SetText(InfoBarRecord* record, const char* text);
    static void RefreshGauge(InfoBarRecord* record);
    using O_Pane::Destroy;

    void InitPane();
    // Copies at most 255 characters; flags a change only when they differ.
    void StoreText(const char* text);
    // The free memory as a whole percentage of the start-up free memory,
    // kept within 0 .. 100.
    void GaugePercent();
    void DrawText(const Rect& rect);
    void DrawGauge(const Rect& bar);
    void HelpText(Point point, int32_t flags);

    const char* Text() const { return text; }
    int16_t Percentage() const { return percentage; }

    char text[256] = {};
    int16_t textChanged = 0;
    int16_t gaugeChanged = 0;
    int16_t percentage = 0;
};

// The switch: on from start, nothing turns it off.
int16_t IsInfoBarEnabled();
InfoBarRecord* CreateInfoBar(const Rect& client);
void DestroyInfoBar(InfoBarRecord* record);
// On the current document's info line; nothing without one or for null.
void SetInfoText(const char* text);
void UpdateMemoryGauge();
// The info line's pane in a frame's info-line window, or null.
O_InfoBar* InfoBarOf(O_Window* window);
// Puts the info line behind the frames', panes' and progress window's hooks.
void InstallInfoLineServices();
