/*
 * Builds the bar window with its single pane, decides what each repaint touches, and plugs both
 * into the frame hooks. A new hint or gauge reading travels from a free function through the
 * current document's bar window to its pane, which stores the value, flags a change and asks for a
 * partial update; Draw then reads the flags and repaints one part. The hooks hand frames only the
 * window, so the record pairing window and pane is remade from pane 0 when needed.
 * InstallInfoLineServices must run before frames can get a bar through the hook table.
 */
#include "app/info_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/button_list.h"
#include "app/drawing.h"
#include "app/frame.h"
#include "app/frame_services.h"
#include "app/progress.h"
#include "app/queries.h"
#include "app/window.h"
#include "platform/pool.h"

namespace {

int16_t InfoLineSwitch = 1;

constexpr Colour BLACK = {0, 0, 0};
constexpr Colour LOW_MEMORY = {0xFFFF, 0, 0};
constexpr Colour NORMAL_BAR = {0, 0, 0xFFFF};
constexpr int16_t LOW_PERCENT = 10;
constexpr uint16_t INFO_WINDOW_FLAGS = WF_PALETTE_PLAIN | 0x0020;

// The bar along the bottom of the gauge frame: 100 pixels by 4.
Rect GaugeBar(int16_t w, int16_t h) {
    return Rect{int16_t(w - 105), int16_t(h - 9), int16_t(w - 5), int16_t(h - 5)};
}

// Made by value for calls that take a record. Never pass its address to O_InfoBar::Destroy, which
// gives the record back to the pool.
InfoBarRecord RecordOf(O_Window* window) { return InfoBarRecord{window, InfoBarOf(window)}; }

// The hook returns just the window, so the pool record is freed here while window and pane live
// on; DestroyService therefore has only the window to end.
O_Window* CreateService(const Rect& client) {
    InfoBarRecord* record = CreateInfoBar(client);
    if (!record) return nullptr;
    O_Window* window = record->window;
    PoolFree(record);
    return window;
}

void DestroyService(O_Window* window) {
    if (!window) return;
    window->Destroy();
}

}  // namespace

// ---- Free functions ------------------------------------------------------------------------------

int16_t IsInfoBarEnabled() { return InfoLineSwitch; }

// The caller owns the record and ends it with DestroyInfoBar, or frees the record alone if it
// keeps the window.
InfoBarRecord* CreateInfoBar(const Rect& client) {
    if (!InfoLineSwitch) return nullptr;
    auto* record = static_cast<InfoBarRecord*>(PoolAllocate(sizeof(InfoBarRecord), true));
    if (!record) return nullptr;
    if (O_InfoBar::Build(record, client) != 0) {
        PoolFree(record);
        return nullptr;
    }
    return record;
}

void DestroyInfoBar(InfoBarRecord* record) {
    if (InfoLineSwitch && record) O_InfoBar::Destroy(record);
}

// Build adds its pane to a fresh window, hence index 0. The cast yields null when the first pane
// is of another type, so callers test the result.
O_InfoBar* InfoBarOf(O_Window* window) {
    if (!window || window->PaneCount() < 1) return nullptr;
    return dynamic_cast<O_InfoBar*>(window->PaneAtIndex(0));
}

void SetInfoText(const char* text) {
    O_DocFrame* document = CurrentDocument();
    if (!document || !document->InfoBar() || !text) return;
    InfoBarRecord record = RecordOf(document->InfoBar());
    if (record.pane) O_InfoBar::SetText(&record, text);
}

void UpdateMemoryGauge() {
    O_DocFrame* document = CurrentDocument();
    if (!document || !document->InfoBar()) return;
    InfoBarRecord record = RecordOf(document->InfoBar());
    if (record.pane) O_InfoBar::RefreshGauge(&record);
}

void InstallInfoLineServices() {
    // Starts from the installed table, not an empty one: null entries would reset the printer and
    // save-changes hooks to their defaults.
    FrameServiceTable table = FrameServices;
    table.infoLineEnabled = IsInfoBarEnabled;
    table.createInfoBar = CreateService;
    table.destroyInfoBar = DestroyService;
    table.setInfoText = SetInfoText;
    InstallFrameServices(table);
    // Each step of a progress window refreshes the gauge.
    RefreshMemoryGauge = UpdateMemoryGauge;
}

// ---- The record ------------------------------------------------------------------------------------

int16_t O_InfoBar::Build(InfoBarRecord* record, const Rect& rect) {
    Rect r = rect;
    // Only the bottom strip of the client rectangle is used: a bottom of 400 gives a top of 380.
    r.top = int16_t(r.bottom - INFO_LINE_HEIGHT);
    O_Window* window = new O_Window;
    if (!window) return -4;
    window->Init(r, "", WindowSize{0, 0}, WindowSize{0, 0}, WindowSize{0, 0}, INFO_WINDOW_FLAGS, CLOSE_DESTROY);
    window->SetDocument(CurrentDocument());
    window->Show();
    window->DeactivatePanes();
    O_InfoBar* pane = new O_InfoBar;
    if (!pane) {
        window->Destroy();
        return -4;
    }
    pane->InitPane();
    window->AddPane(pane);
    // The record is filled only once both objects exist, so a failed Build leaves nothing in it
    // for CreateInfoBar to undo.
    record->window = window;
    record->pane = pane;
    // A full draw comes first, as the partial updates below paint no frames or ticks. They take
    // the record directly because the frame has not yet received the window.
    pane->Update(0);
    SetText(record, "");
    RefreshGauge(record);
    return 0;
}

void O_InfoBar::Destroy(InfoBarRecord* record) {
    if (record->window) record->window->Destroy();
    PoolFree(record);
}

void O_InfoBar::SetText(InfoBarRecord* record, const char* text) {
    record->pane->StoreText(text);
    record->pane->Update(UPDATE_INFO_CHANGES);
}

void O_InfoBar::RefreshGauge(InfoBarRecord* record) {
    record->pane->GaugePercent();
    record->pane->Update(UPDATE_INFO_CHANGES);
}

// ---- The pane ----------------------------------------------------------------------------------------

void O_InfoBar::InitPane() {
    O_Pane::Init(0);
    text[0] = 0;
    percentage = 100;
}

void O_InfoBar::StoreText(const char* given) {
    // Hint texts are any text a button carries: at most 255 characters are
    // compared and kept.
    size_t n = strnlen(given, sizeof text - 1);
    // The test of text[n] catches a stored text that merely begins with the new one: with "Open
    // file" stored and "Open" given, n is 4 and text[4] is a space, so it counts as changed.
    if (std::strncmp(text, given, n) == 0 && text[n] == 0) {
        textChanged = 0;
        return;
    }
    textChanged = 1;
    std::memcpy(text, given, n);
    text[n] = 0;
}

void O_InfoBar::GaugePercent() {
    int32_t free = FreeMemory();
    // The added 1 keeps the divisor above zero when the start-up figure is under 100. It also
    // rounds down slightly: 1000000 free of 1000000 gives 1000000 / 10001 = 99.
    int32_t p = free / (StartupFreeMemory / 100 + 1);
    p = std::clamp<int32_t>(p, 0, 100);
    if (p != percentage) {
        percentage = int16_t(p);
        gaugeChanged = 1;
    }
    CheckFreeMemory();
}

void O_InfoBar::Draw(int16_t type, int16_t, int16_t) {
    int16_t w = int16_t(visible.right - visible.left), h = int16_t(visible.bottom - visible.top);
    if (type == UPDATE_INFO_CHANGES) {
        // Text goes first and alone; a gauge change pending in the same pass keeps its flag for a
        // later update that finds no text change.
        if (textChanged) {
            Rect field = {4, 4, int16_t(w - 111), int16_t(h - 4)};
            if (BlitDepth() < 4) {
                SetBackColor(Colour{0xFFFF, 0xFFFF, 0xFFFF});
                EraseRect(field);
            } else {
                SetForeColor(RaisedBevel.face);
                PaintRectCopy(field);
            }
            DrawText(field);
        } else if (gaugeChanged) {
            DrawGauge(GaugeBar(w, h));
        }
        return;
    }
    Rect outer = {1, 0, w, h};
    Rect textBox = {4, 3, int16_t(w - 110), int16_t(h - 3)};
    Rect gaugeBox = {int16_t(w - 107), 3, int16_t(w - 3), int16_t(h - 3)};
    if (BlitDepth() < 4) {
        DrawFramedCell(outer, 0);
        FrameRect(textBox);
        FrameRect(gaugeBox);
    } else {
        DrawBevel(outer, RaisedBevel);
        DrawBevel(textBox, PressedBevel);
        DrawBevel(gaugeBox, PressedBevel);
    }
    DrawText(textBox);
    int16_t left = int16_t(w - 105);
    SetNormalDrawMode();
    SetForeColor(BLACK);
    FrameRect(Rect{left, 5, int16_t(w - 5), int16_t(h - 5)});
    // Ticks at every tenth of the 100-pixel gauge, drawn upwards so that the pen ends on the
    // frame's top line and can run back along it to the middle.
    for (int16_t x = 10; x <= 90; x = int16_t(x + 10)) {
        MoveTo(int16_t(left + x), 7);
        LineTo(int16_t(left + x), 5);
    }
    // On from the last tick's top: the middle tick twice as long.
    LineTo(int16_t(left + 50), 5);
    LineTo(int16_t(left + 50), 9);
    DrawGauge(GaugeBar(w, h));
}

void O_InfoBar::DrawText(const Rect& r) {
    textChanged = 0;
    SetForeColor(BLACK);
    // Both callers' rectangles give the same starting point, 8,4, so a partial repaint puts the
    // text exactly where the full draw does.
    Rect at = {8, 4, r.right, int16_t(r.bottom + 4 - r.top)};
    SetTextFont(1, 9, 0);
    SetBackMode(BackModeTransparent);
    DrawTextClipped(text, 0, int16_t(std::strlen(text)), at);
    SetTextFont(0, 12, 0);
    SetNormalDrawMode();
}

void O_InfoBar::DrawGauge(const Rect& bar) {
    int16_t p = percentage;
    // One pixel per percent, used part on the left. For a bar from 100 to 200 and p = 40, used
    // covers 101 to 160 and free 160 to 199. At p = 100 the extra 1 starts the free part at 101,
    // sparing the frame's left line.
    Rect freePart = {int16_t(bar.right - p + (p == 100 ? 1 : 0)), bar.top, int16_t(bar.right - 1), bar.bottom};
    Rect usedPart = {int16_t(bar.left + 1), bar.top, int16_t(bar.right - p), bar.bottom};
    if (drawingDepth < 4) {
        SetFillPattern(FILL_BACK);
        PaintRect(freePart);
        SetFillPattern(p <= LOW_PERCENT ? FILL_SOLID : FILL_CHECKER);
        PaintRect(usedPart);
        SetFillPattern(FILL_SOLID);
    } else {
        SetFillPattern(FILL_SOLID);
        SetForeColor(RaisedBevel.face);
        PaintRectCopy(freePart);
        SetForeColor(p <= LOW_PERCENT ? LOW_MEMORY : NORMAL_BAR);
        PaintRectCopy(usedPart);
    }
    gaugeChanged = 0;
}

void O_InfoBar::HelpText(Point point, int32_t) {
    int16_t w = int16_t(visible.right - visible.left);
    // The gauge frame starts at w - 105, so this takes in its first column and everything to its
    // right.
    if (point.x > w - 106) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "Free memory space is %ld Kbytes.", long(FreeMemory() >> 10));
        SetInfoText(buffer);
    } else {
        SetInfoText("This displays information about an item or area pointed to by the cursor.");
    }
}
