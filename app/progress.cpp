/*
 * Runs the one progress window, from opening and layout through each advance to the close. The
 * pane in ProgressPane is the shared state; setters, ProgressShow and ProgressFinish do nothing
 * while it is null. After an open, the setters fill in texts and total, ProgressShow computes the
 * geometry, and the working loop advances through the core's service table. Each advance repaints
 * the bar and pumps messages; a button press met there sets the pane's result, which the advance
 * returns as the signal to stop.
 */
#include "app/progress.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/alerts.h"
#include "app/drawing.h"
#include "app/frame_services.h"
#include "app/window.h"
#include "core/array.h"
#include "core/services.h"
#include "platform/user.h"
#include "raster/copy_bits.h"
#include "raster/port_services.h"

O_ProgressPane* ProgressPane = nullptr;

namespace {

void NoGauge() {}

constexpr int16_t WIDTH = 297;
constexpr int16_t PAINT_BAR = -1;
constexpr Rect ROW_1 = {13, 13, 263, 31};
constexpr Rect ROW_2 = {13, 33, 263, 51};
constexpr Colour DONE_GREY = {0x451F, 0x451F, 0x451F};
constexpr Colour BAR_BLUE = {0xCCCD, 0xCCCD, 0xFFFF};
constexpr Colour BLACK = {0, 0, 0};

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }
int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }
Point ScreenCentre() { return Point{int16_t(GetSystemMetrics(SM_CXSCREEN) / 2), int16_t(GetSystemMetrics(SM_CYSCREEN) / 2)}; }

// Removal comes before Destroy so that the pane does not keep a destroyed control. The caller must
// replace or clear its own pointer.
void DestroyControl(O_DialogPane* pane, O_Control* control) {
    if (!control) return;
    pane->RemoveControl(control);
    control->Destroy();
}

// Erases the control's rect at once and, when asked, draws it again.
void RedrawControl(O_DialogPane* pane, O_Control* control, bool draw) {
    if (!pane->owner || !pane->owner->IsVisible()) return;
    Rect r;
    control->GetRect(&r);
    pane->BeginDraw();
    EraseRect(r);
    if (draw) control->Draw();
    pane->EndDraw();
}

// Kinds of window: the button's title and result (none for the plain kind).
int16_t Open(const char* buttonTitle, int16_t buttonResult) {
    if (ProgressPane) return -1;
    O_ProgressPane* pane = new O_ProgressPane;
    if (!pane) return -1;
    pane->Init(0);
    pane->SetKind(KIND_DIALOG_PANE);
    pane->enabled = 1;
    const int16_t sw = int16_t(GetSystemMetrics(SM_CXSCREEN)), sh = int16_t(GetSystemMetrics(SM_CYSCREEN));
    O_Window* window = new O_Window;
    if (!window) {
        pane->Destroy();
        return -1;
    }
    window->Init(Rect{0, 0, sw, sh}, "Progress", WindowSize{WIDTH, 66}, WindowSize{int16_t(sw - 20), int16_t(sh - 80)},
                 WindowSize{WIDTH, 0}, WF_CAPTION | WF_DIALOG, CLOSE_DESTROY);
    window->AddPane(pane);
    std::strcpy(pane->progressTitle, "Progress");
    ProgressPane = pane;
    if (buttonTitle) {
        O_ProgressButton* b = new O_ProgressButton;
        if (b) {
            b->Init();
            b->SetTitle(buttonTitle);
            // Cancel carries 3 and Stop 1, but during an advance Pump sets the pane's result to 1
            // for either.
            b->SetResult(buttonResult);
            // IsDialogMessage, which Pump calls, turns Esc into an IDCANCEL command, so Esc acts
            // for this button.
            b->SetId(IDCANCEL);
            pane->button = b;
            pane->AddControl(b);
            pane->SetFocusControl(b);
        }
    }
    return 0;
}

// The core's progress seam.
void SetCurrentService(int32_t n) {
    if (ProgressPane) ProgressPane->current = n;
}
int32_t CurrentService() { return ProgressPane ? ProgressPane->current : 0; }
int16_t AdvanceService(int16_t n) {
    if (!ProgressPane) return 0;
    RefreshMemoryGauge();
    return ProgressPane->Advance(n);
}

}  // namespace

void (*RefreshMemoryGauge)() = NoGauge;

// ---- The pane ---------------------------------------------------------------------------------

O_StaticText* O_ProgressPane::LineOnFirstUse(int index) {
    O_StaticText*& line = index == 1 ? line1 : line2;
    if (!line && (line = new O_StaticText)) {
        line->Init();
        line->SetRect(index == 1 ? ROW_1 : ROW_2);
        AddControl(line);
    }
    return line;
}

// Rounds to the nearest pixel. Beside a button in the plain layout the bar is 197 wide (13 to
// 210); a total of 50 gives scale 3.94, so a count of 10 gives 39.4 and returns 39. A total of -1
// or a count past the total gives the full width.
int16_t O_ProgressPane::DoneWidth() const {
    const int16_t width = Width(bar);
    if (total == -1 || current > total) return width;
    return int16_t(double(current) * scale + 0.5);
}

// The scale depends on the bar's width, so both layouts call this again after setting the bar. A
// total of 0 or less skips the division.
void O_ProgressPane::SetTotal(int32_t n) {
    total = n;
    const int16_t width = Width(bar);
    scale = n > 0 ? double(width) / double(n) : double(width);
}

void O_ProgressPane::Draw(int16_t type, int16_t h, int16_t v) {
    if (type == PAINT_BAR) {
        const int16_t done = DoneWidth();
        // Stays one pixel inside the frame: 39 done pixels from left 13 paint 14 to 51, and 2 or
        // fewer paint nothing.
        Rect fill{int16_t(bar.left + 1), int16_t(bar.top + 1), int16_t(bar.left + done - 1), int16_t(bar.bottom - 1)};
        if (fill.right > fill.left && fill.bottom > fill.top) {
            SetForeColor(DONE_GREY);
            PaintRect(fill);
            SetForeColor(BLACK);
        }
        return;
    }
    EraseRect(visible);
    SetForeColor(BAR_BLUE);
    PaintRect(bar);
    SetForeColor(BLACK);
    FrameRect(bar);
    if (picture) {
        Rect source;
        picture->GetBounds(&source);
        const int16_t pw = Width(source), ph = Height(source);
        const int16_t room = int16_t(Width(visible) - 26);
        const int16_t left = int16_t(visible.left + 13 + (pw < room ? (room - pw) / 2 : 0));
        const int16_t top = int16_t(visible.top + 13);
        CopyBits(picture, this, source, Rect{left, top, int16_t(left + pw), int16_t(top + ph)});
    }
    O_DialogPane::Draw(type, h, v);
}

void O_ProgressPane::Layout() {
    const int lines = (line1 ? 1 : 0) + (line2 ? 1 : 0);
    // Two lines give 98. The offsets 148 and 49 are half of 297 and 98, so shorter windows keep
    // the same top edge.
    const int16_t height = int16_t(66 + 16 * lines);
    const Point centre = ScreenCentre();
    const Rect place{int16_t(centre.x - 148), int16_t(centre.y - 49), int16_t(centre.x - 148 + WIDTH),
                     int16_t(centre.y - 49 + height)};
    if (lines == 2) {
        line1->SetRect(ROW_1);
        line2->SetRect(ROW_2);
    } else if (line1 || line2) {
        (line1 ? line1 : line2)->SetRect(ROW_1);
    }
    if (owner) {
        owner->SetTitle(progressTitle);
        owner->MoveTo(place);
    }
    const int16_t w = WIDTH, h = height;
    // Measured from the bottom: at height 98 the bar spans 65 to 78, clear of the second row,
    // which ends at 51.
    bar = Rect{13, int16_t(h - 33), int16_t(button ? w - 87 : w - 13), int16_t(h - 20)};
    SetTotal(total);
    if (button) button->SetRect(Rect{int16_t(w - 74), int16_t(h - 41), int16_t(w - 13), int16_t(h - 13)});
    if (owner) owner->Show();
    Update(UPDATE_PAINT);
    Pump(false);
}

int16_t O_ProgressPane::Advance(int32_t n) {
    // A cancel lasts: later calls return 1 without counting, painting or pumping.
    if (result) return 1;
    if (total == -1) current = n;
    else current += n;
    Update(PAINT_BAR);
    Pump(true);
    return result ? 1 : 0;
}

void O_ProgressPane::Pump(bool advancing) {
    ProgressPumping = 1;
    MSG message;
    bool quit = false;
    WPARAM quitCode = 0;
    const HWND self = handle;
    while (PeekMessage(&message, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        // A quit meant for the main loop is kept and posted again after.
        if (message.message == WM_QUIT) {
            quit = true;
            quitCode = message.wParam;
            continue;
        }
        // The button's end-of-modal is the cancel itself: dispatched, the
        // frame would turn it into a quit.
        if (message.message == WM_APP_COMMAND && int32_t(message.lParam) == CMD_END_MODAL) {
            if (advancing) result = 1;
            continue;
        }
        if (self && IsDialogMessage(self, &message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    ProgressPumping = 0;
    // Posted only after the loop, which would otherwise keep fetching the same quit.
    if (quit) PostQuitMessage(int(quitCode));
}

// Grows the window from a base height of 62: a picture adds its height plus 13, a text 14 per line
// plus 13. Only the picture's pointer is kept, so it must outlive the pane's drawing.
void O_ProgressPane::LayoutPicture(O_Drawable* shown, O_Array* textList) {
    picture = shown;
    O_Window* window = owner;
    if (!window) return;
    window->Hide();
    window->RemovePane(this);
    int16_t w = WIDTH, h = 62, ph = 0;
    if (picture) {
        Rect pr;
        picture->GetBounds(&pr);
        ph = Height(pr);
        h = int16_t(h + ph + 13);
        w = std::max<int16_t>(w, int16_t(Width(pr) + 26));
    }
    if (textList && textList->Count() > 0) {
        std::string text(static_cast<const char*>(textList->ElementAt(0)), size_t(textList->Count()));
        text = text.c_str();  // up to a terminator, when the list holds one
        // The text is measured on a borrowed screen DC; the former drawing DC is put back before
        // the release.
        HDC screen = ::GetDC(0);
        HDC before = GetDrawDC();
        SetDrawDC(screen);
        SelectFontNumber(1, 10, 0);
        const int16_t width = TextWidth(text.c_str(), 0, int16_t(std::min<size_t>(text.size(), 32767)));
        SetDrawDC(before);
        ::ReleaseDC(0, screen);
        // Estimates wrapping at 10 pixels less than the text's rect. With w at 297, a 600-pixel
        // text gives 600 / 261 + 1 = 3 lines and adds 55 to the height.
        const int16_t lines = int16_t(width / std::max(1, w - 36) + 1);
        h = int16_t(h + 14 * lines + 13);
        DestroyControl(this, longText);
        if ((longText = new O_StaticText)) {
            longText->Init();
            longText->SetFont(ControlFont{0, 1, 1, 10, 3});
            longText->SetText(text.c_str());
            const int16_t top = int16_t(picture ? 26 + ph : 13);
            longText->SetRect(Rect{13, top, int16_t(w - 13), int16_t(top + 14 * lines)});
            AddControl(longText);
        }
    }
    const Point centre = ScreenCentre();
    const WindowSize minimum = window->MinimumSize();
    const int16_t ww = std::max(w, minimum.width), wh = std::max(h, minimum.height);
    window->MoveTo(Rect{int16_t(centre.x - ww / 2), int16_t(centre.y - wh / 2), int16_t(centre.x - ww / 2 + ww),
                        int16_t(centre.y - wh / 2 + wh)});
    const int16_t barRight = int16_t(button ? w - 87 : w - 13);
    bar = Rect{13, int16_t(h - 26), barRight, int16_t(h - 13)};
    SetTotal(total);
    if (button) button->SetRect(Rect{int16_t(w - 74), int16_t(h - 41), int16_t(w - 13), int16_t(h - 13)});
    for (O_StaticText* line : {line1, line2})
        if (line) line->SetRect(Rect{13, int16_t(h - 47), barRight, int16_t(h - 29)});
    window->Show();
    window->AddPane(this);
    visible = Rect{0, 0, w, h};
    Update(UPDATE_PAINT);
    // The full repaint leaves the bar empty, so Advance is used to paint the done part. Unless
    // cancelled, it also restores the count in both modes: assigned when the total is -1,
    // otherwise added to 0.
    const int32_t saved = current;
    current = 0;
    Advance(saved);
}

// ---- The operations ---------------------------------------------------------------------------

int16_t ProgressOpenCancel() { return Open("Cancel", 3); }
int16_t ProgressOpenStop() { return Open("Stop", 1); }
int16_t ProgressOpenPlain() { return Open(nullptr, 0); }

void ProgressSetTitle(const char* text) {
    if (!ProgressPane) return;
    // Copies at most 255 characters; the last byte stays 0 from the initialiser, so a longer title
    // is cut but terminated.
    std::strncpy(ProgressPane->progressTitle, text ? text : "", sizeof ProgressPane->progressTitle - 1);
    if (ProgressPane->owner) ProgressPane->owner->SetTitle(ProgressPane->progressTitle);
}

void ProgressSetLine1(const char* text) {
    if (!ProgressPane) return;
    if (O_StaticText* line = ProgressPane->LineOnFirstUse(1)) line->SetText(text);
}

void ProgressSetLine2(const char* text) {
    if (!ProgressPane) return;
    O_StaticText* line = ProgressPane->LineOnFirstUse(2);
    if (!line) return;
    line->SetText(text);
    RedrawControl(ProgressPane, line, true);
}

void ProgressSetTotal(int32_t n) {
    if (ProgressPane) ProgressPane->SetTotal(n);
}

void ProgressShow() {
    if (ProgressPane) ProgressPane->Layout();
}

void ProgressFinish() {
    O_ProgressPane* pane = ProgressPane;
    if (!pane) return;
    if ((pane->picture || pane->longText) && pane->button) {
        if (O_StaticText* line = pane->LineOnFirstUse(1)) {
            line->SetText("Finished loading.");
            RedrawControl(pane, line, true);
        }
        if (pane->line2) {
            RedrawControl(pane, pane->line2, false);
            DestroyControl(pane, pane->line2);
            pane->line2 = nullptr;
        }
        Rect r;
        pane->button->GetRect(&r);
        pane->SetFocusControl(nullptr);
        DestroyControl(pane, pane->button);
        pane->button = nullptr;
        O_DialogButton* ok = pane->AddButton(r, "OK", 1, IDOK, nullptr);
        pane->SetFocusControl(ok);
        // From here DoneWidth returns the full bar, and an earlier cancel is cleared before the
        // wait for OK.
        pane->total = -1;
        pane->result = 0;
        pane->RunModal();
    }
    // Cleared after the wait, so a second open is refused until OK, and before Close, so the
    // global does not point at a closing pane.
    ProgressPane = nullptr;
    pane->Close();
}

// ---- Installing -------------------------------------------------------------------------------

namespace {
CoreServiceTable coreBefore;
RasterServiceTable rasterBefore;
FrameServiceTable frameBefore;
bool servicesInstalled = false;
int16_t AskSaveChangesService(const char* title) { return AskSaveChanges(title); }
}  // namespace

void InstallDialogServices() {
    // A second install would save this module's own functions as the earlier ones, and removal
    // could not restore the real ones.
    if (servicesInstalled) return;
    const CoreServiceTable& coreDefaults = DefaultCoreServices();
    CoreServiceTable core = CoreServices;
    coreBefore = core;
    if (core.progressSetCurrent == coreDefaults.progressSetCurrent) core.progressSetCurrent = SetCurrentService;
    if (core.progressCurrent == coreDefaults.progressCurrent) core.progressCurrent = CurrentService;
    if (core.progressAdvance == coreDefaults.progressAdvance) core.progressAdvance = AdvanceService;
    InstallCoreServices(core);
    RasterServiceTable raster = RasterServices;
    rasterBefore = raster;
    if (raster.showAlert == DefaultRasterServices().showAlert) raster.showAlert = ShowAlertBox;
    InstallRasterServices(raster);
    FrameServiceTable frame = FrameServices;
    frameBefore = frame;
    // Replaced without the test for a default that the other entries get.
    frame.askSaveChanges = AskSaveChangesService;
    InstallFrameServices(frame);
    servicesInstalled = true;
}

// Puts back whole tables, so entries changed by others since the install are undone too.
void RemoveDialogServices() {
    if (!servicesInstalled) return;
    InstallCoreServices(coreBefore);
    InstallRasterServices(rasterBefore);
    InstallFrameServices(frameBefore);
    servicesInstalled = false;
}
