// A headless desktop with graphics started, the four window classes
// registered and the document and menu-bar lists made: what the framework's
// windows, panes and frames need to run. Test frames, windows and panes
// record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/drawing.h"
#include "app/frame.h"
#include "app/frame_services.h"
#include "app/menus.h"
#include "app/pane.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/array.h"
#include "platform/window_driver.h"
#include "platform/kernel.h"
#include "platform/pool.h"
#include "platform/shell.h"
#include "raster/offscreen.h"

// Starts the headless desktop, graphics, window classes and global lists in the order they depend
// on each other, and takes them down again after each test. The fixture makes frames, windows and
// panes for the tests. It keeps the frames in a list, destroyed at tear-down while the lists and
// graphics are still there. The test frame and pane answer from public fields a test sets
// beforehand and append what reaches them to vectors it reads afterwards.
constexpr HINSTANCE FRAMEWORK_INSTANCE = 1;

// A no-drop cursor of the tests' own (a solid block), so that it can be
// told from the arrow.
inline void RegisterNoDropCursor() {
    // Static, so the pointer handed to RegisterResource stays valid after this function returns.
    static uint8_t cursor[4 + 256] = {};
    // Sets bytes 132 to 259; the first 132 stay zero.
    for (int i = 4 + 128; i < 4 + 256; ++i) cursor[i] = 0xFF;
    RegisterResource("CURSOR", MAKEINTRESOURCE(uintptr_t(CURSOR_NO_DROP)), cursor, sizeof cursor);
}

// A document frame whose answers the test sets and whose notices it reads.
class TestFrame : public O_DocFrame {
public:
    int16_t IsModified() override { return modified; }
    // The default result 0 lets a close go on, while -1 keeps the document open. The mode is
    // logged either way.
    int16_t Save(int16_t mode) override {
        saves.push_back(mode);
        if (saveLog) saveLog->push_back(mode);
        return saveResult;
    }
    void WindowNotify(O_Window* window, int16_t event) override { notices.push_back(event); }
    int32_t HandleEvent(int32_t code, int32_t argument) override {
        // Recorded before the base class acts, so an event passed on to a parent frame still shows
        // here first.
        events.push_back(code);
        return O_DocFrame::HandleEvent(code, argument);
    }

    int16_t modified = 0;
    int16_t saveResult = 0;
    std::vector<int16_t> saves;
    std::vector<int16_t>* saveLog = nullptr;  // outlives a frame that is closed
    std::vector<int16_t> notices;
    std::vector<int32_t> events;
};

// One call that reached a test pane.
struct PaneCall {
    std::string what;
    Point point;
    int32_t flags;
};

// A pane that fills its place white, keeps its rectangle on layout (or
// takes a fixed one) and records every call.
class TestPane : public O_Pane {
public:
    void Draw(int16_t type, int16_t h, int16_t v) override {
        draws.push_back(type);
        drawnAt.push_back(ScrollPair{h, v});
        drawnIn.push_back(visible);
        // Layout and bookkeeping can be tested without a drawing context; the fill is done when
        // there is one.
        if (CurrentDrawDC()) {
            SetForeColor(Colour{0xFFFF, 0xFFFF, 0xFFFF});
            PaintRect(visible);
            // Sets black, not the earlier colour, for the base class and the hook that draw next.
            SetForeColor(Colour{0, 0, 0});
        }
        O_Pane::Draw(type, h, v);
        // Runs last, so a test can draw over the finished pane.
        if (onDraw) onDraw(this, type);
    }
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override {
        layouts.push_back(mode);
        // Grows on resize alone, so its indexes do not match those of layouts.
        if (mode == LAYOUT_RESIZE) shrunkSeen.push_back(shrunk);
        // A pop-up gets its size from popUpSize, by default 40 x 30 at the origin. In other modes
        // place is used if its right lies beyond its left; otherwise the rectangle stays as given.
        if (mode == LAYOUT_POPUP) *rect = Rect{0, 0, popUpSize.x, popUpSize.y};
        else if (place.right > place.left) *rect = place;
    }
    void GetContentBounds(Rect* out) override { *out = content; }
    void MouseDown(Point p, int32_t flags) override {
        // Recorded before the hook, which can therefore already find its own call in the list.
        calls.push_back({"down", p, flags});
        if (onMouseDown) onMouseDown(this, p, flags);
    }
    void MouseUp(Point p, int32_t flags) override { calls.push_back({"up", p, flags}); }
    void MouseMove(Point p, int32_t flags, int16_t inside) override {
        calls.push_back({inside ? "move" : "moveout", p, flags});
    }
    int32_t HandleEvent(int32_t code, int32_t argument) override {
        events.push_back(code);
        // A nonzero answer means the event is taken and is not offered further. The base class is
        // not asked.
        return takesEvents ? 1 : 0;
    }
    int16_t KeyDown(uint16_t key, int32_t modifiers) override {
        keys.push_back(key);
        return takesKeys;
    }
    int16_t WantsTracking() override { return wantsTracking; }
    int16_t AcceptsDrop(O_Pane* source) override { return acceptsDrops; }
    void Drop(Point p, O_Pane* source) override {
        calls.push_back({"drop", p, 0});
        droppedFrom = source;
    }
    void DrawDragFeedback(Point screen) override {
        feedback.push_back(screen);
        // Read before the base class draws its feedback, so it is the cursor in force on entry.
        // Entry i belongs to feedback[i].
        cursors.push_back(GetCursor());
        O_Pane::DrawDragFeedback(screen);
        if (onFeedback) onFeedback(this);
    }

    int Count(const std::string& what) const {
        int n = 0;
        // The comparison adds 0 or 1. Names must match whole, so counting "move" leaves out
        // "moveout".
        for (const PaneCall& c : calls) n += c.what == what;
        return n;
    }

    Rect place = {0, 0, 0, 0};
    Rect content = {0, 0, 0, 0};
    Point popUpSize = {40, 30};
    int16_t takesEvents = 0;
    int16_t takesKeys = 0;
    int16_t wantsTracking = 0;
    int16_t acceptsDrops = 0;
    std::function<void(TestPane*, Point, int32_t)> onMouseDown;
    std::function<void(TestPane*)> onFeedback;
    std::function<void(TestPane*, int16_t)> onDraw;
    O_Pane* droppedFrom = nullptr;
    std::vector<int16_t> draws;
    std::vector<ScrollPair> drawnAt;
    std::vector<Rect> drawnIn;
    std::vector<int16_t> layouts;
    std::vector<int16_t> shrunkSeen;
    std::vector<PaneCall> calls;
    std::vector<int32_t> events;
    std::vector<uint16_t> keys;
    std::vector<Point> feedback;
    std::vector<HCURSOR> cursors;
};

class FrameworkTest : public testing::Test {
protected:
    void SetUp() override { StartDesktop(640, 480); }
    void TearDown() override { StopDesktop(); }

    void StartDesktop(int width, int height, gdi::PixelFormat format = gdi::PixelFormat::Bgrx32) {
        // Everything below needs a running driver. A failed ASSERT returns from this function
        // alone, not from the test that called it.
        ASSERT_TRUE(driver::Start(width, height, format));
        SetAppInstance(FRAMEWORK_INSTANCE);
        RegisterNoDropCursor();
        StartGraphics(FRAMEWORK_INSTANCE);
        ASSERT_EQ(RegisterWindowClasses(FRAMEWORK_INSTANCE), 1);
        // The array holds pointers, so At gives the address of a slot and must be dereferenced to
        // reach the frame.
        DocumentList = NewArray(0, sizeof(O_DocFrame*), 4);
        MenuBarList = new O_MenuBarList;
        ASSERT_EQ(MenuBarList->Init(), 0);
        // These three settings outlive a desktop, so they are put back here in case an earlier
        // test changed them.
        SetShowCommand(SW_SHOW);
        UntitledCounter = -1;
        InstallFrameServices(FrameServiceTable{});
    }

    void StopDesktop() {
        // Frames go first, as destroying them still needs the lists, the graphics and the window
        // classes.
        for (O_DocFrame* f : frames) {
            f->Destroy();
            f->Free();
        }
        frames.clear();
        if (SharedOffscreen) SharedOffscreen->Delete();
        // The globals from here on are cleared so that the next desktop does not start with
        // pointers into this one.
        SharedOffscreen = nullptr;
        DrawingPane = nullptr;
        HoverPane = nullptr;
        MouseCaptured = PopUpTracking = 0;
        SetCurrentDocument(nullptr);
        SetCurrentFrame(0, 0);
        ApplicationDocument = nullptr;
        if (MenuBarList) MenuBarList->Destroy();
        MenuBarList = nullptr;
        DestroyArray(DocumentList);
        StopGraphics();
    }

    // A shown frame with its MDI client; kept for tear-down.
    TestFrame* NewFrame(int16_t mode = 0) {
        TestFrame* f = new TestFrame;
        EXPECT_EQ(f->Init(mode, 0, FRAME_CREATE_WINDOW), 1);
        // Listed even if the expectation on Init failed, so the frame is still freed.
        frames.push_back(f);
        return f;
    }
    // The frame is gone (closed by the test): not torn down again.
    void Forget(O_DocFrame* f) {
        // A frame that is not in the list is ignored.
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == f) frames.erase(frames.begin() + long(i));
    }

    O_Window* NewWindow(TestFrame* frame, const Rect& r, uint16_t flags, int16_t closeMode = CLOSE_DESTROY,
                        WindowSize minimum = {0, 0}) {
        O_Window* w = new O_Window;
        // Without a minimum or maximum of its own, a window can take any size up to
        // WINDOW_SIZE_MAX.
        w->Init(r, "Window", minimum, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX}, WindowSize{0, 0}, flags,
                closeMode);
        // With a null frame the window stays unattached and is not tracked here, so the test must
        // close it.
        if (frame) frame->AddWindow(w);
        return w;
    }

    TestPane* NewPane(uint16_t flags = 0) {
        TestPane* p = new TestPane;
        // The pane is not tracked either: the test adds it to a window.
        p->Init(flags);
        return p;
    }

    // In order of creation, which is also the order of destruction.
    std::vector<O_DocFrame*> frames;
};
