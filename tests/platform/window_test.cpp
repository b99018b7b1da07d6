// Windows, the message queue, painting, input, activation and focus, driven
// headless.
#include "platform/headless.h"
#include "platform/window_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One message as Recorder received it. All windows write to the same list, so the position of two
// records also tells which window heard first. An lParam that carries a pointer is stored as a
// bare number and must not be followed later, since the sender's structure may be gone.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// SetUp empties this list, and tests empty it again just before the step they measure, so that
// counts and indexes cover that step alone and not the creation of the windows.
std::vector<Seen> g_seen;

// The record is made before the default handling runs, so messages that DefWindowProc sends in
// turn are logged after the one that caused them: WM_WINDOWPOSCHANGED stands before the WM_SIZE
// and WM_MOVE it leads to. Recorder can be re-entered in that call, so no reference into g_seen
// may be held across it.
LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Returns a copy in arrival order, which stays usable after g_seen is cleared.
std::vector<UINT> MessagesTo(HWND h) {
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.hwnd == h) out.push_back(s.message);
    return out;
}

// Whether want appears in have in order (other messages may come between).
bool InOrder(const std::vector<UINT>& have, const std::vector<UINT>& want) {
    // i counts how many wanted messages have been matched so far. With have {1, 5, 2, 3} and want
    // {1, 2, 3} it goes 1, 1, 2, 3 and the answer is true; with want {2, 1} it stops at 1 and the
    // answer is false. A message wanted twice must appear twice, and an empty want is found in
    // anything.
    size_t i = 0;
    for (UINT m : have)
        if (i < want.size() && m == want[i]) ++i;
    return i == want.size();
}

// Gives the first occurrence, or -1 when the message did not come. Since -1 is less than every
// real index, a test that compares two positions must first assert that they are not negative.
int IndexOf(const std::vector<UINT>& have, UINT m) {
    auto it = std::find(have.begin(), have.end(), m);
    return it == have.end() ? -1 : int(it - have.begin());
}

class WindowTest : public testing::Test {
protected:
    // Each test starts the headless platform afresh and registers its classes after that. The two
    // classes share one WNDCLASS and differ in name and in CS_DBLCLKS, so a difference in how they
    // behave under clicks comes from that style.
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        g_seen.clear();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Recorder;
        // Eight extra bytes make offsets 0 to 7 valid, which the test of extra bytes relies on: a
        // long at 0, words at 4 and 6, and 8 as the first offset out of range.
        wc.cbWndExtra = 8;
        // A class brush may be a system colour index plus one; the one is added so that colour 0
        // is not taken for a null brush.
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "Rec";
        ASSERT_TRUE(RegisterClass(&wc));
        wc.style = 0;
        wc.lpszClassName = "RecPlain";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    // The position and size are those of the whole window, frame and caption included, so a test
    // that needs client coordinates must convert them. The window has no parent or owner, and it
    // is visible unless another style is given.
    HWND Top(int x, int y, int w, int h, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, const char* cls = "Rec") {
        return CreateWindow(cls, "Top", style, x, y, w, h, 0, 0, 0, nullptr);
    }
};

TEST_F(WindowTest, CreationSendsTheMessagesInThePlatformOrder) {
    HWND h = Top(10, 10, 200, 150);
    ASSERT_NE(h, 0);
    std::vector<UINT> m = MessagesTo(h);
    ASSERT_GE(m.size(), 4u);
    // The first four messages are checked by exact position, the later ones just by order.
    // WM_GETMINMAXINFO arrives before WM_NCCREATE, so a window procedure that sets up its state in
    // WM_NCCREATE must cope with one message before that state exists.
    EXPECT_EQ(m[0], WM_GETMINMAXINFO);
    EXPECT_EQ(m[1], WM_NCCREATE);
    EXPECT_EQ(m[2], WM_NCCALCSIZE);
    EXPECT_EQ(m[3], WM_CREATE);
    // An overlapped window hears its size and place at its first show.
    EXPECT_TRUE(InOrder(m, {WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                            WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    // Client area: the frame and the caption come off the window rectangle.
    RECT c;
    GetClientRect(h, &c);
    // The frame is taken off on both sides, the caption from the height alone. With a frame of 4
    // and a caption of 20, say, the client area would be 192 by 122, and its origin would lie at
    // (14, 34) on the screen.
    EXPECT_EQ(c.right, 200 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(c.bottom, 150 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    POINT p{0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p.x, 10 + GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(p.y, 10 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(WindowTest, ChildCreationNotifiesTheParentUnlessAskedNotTo) {
    HWND top = Top(0, 0, 300, 200);
    // Creating the top window is logged too, so the list is emptied here to leave what the two
    // children cause.
    g_seen.clear();
    HWND a = CreateWindow("Rec", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, HMENU(7), 0, nullptr);
    HWND b = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Rec", "", WS_CHILD, 0, 0, 50, 50, top, HMENU(8), 0, nullptr);
    int notes = 0;
    for (const Seen& s : g_seen)
        if (s.hwnd == top && s.message == WM_PARENTNOTIFY) {
            ++notes;
            EXPECT_EQ(s.wParam, WM_CREATE);
            // The notification packs two values into lParam: the child's handle in the low word
            // and its id in the high word. A handle therefore has to fit in 16 bits for this
            // comparison to hold.
            EXPECT_EQ(LOWORD(DWORD(s.lParam)), a);
            EXPECT_EQ(HIWORD(DWORD(s.lParam)), 7);
        }
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(IndexOf(MessagesTo(a), WM_GETMINMAXINFO), -1);  // children without a sizing frame
    // For a child window the menu argument of the creation call is its id, which is why HMENU(8)
    // is read back as the word 8.
    EXPECT_EQ(GetWindowWord(b, GWW_ID), 8);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_TRUE(IsChild(top, a));
}

TEST_F(WindowTest, ExtraBytesHoldPointersAndWords) {
    HWND h = Top(0, 0, 100, 100, WS_OVERLAPPED);
    int object = 0;
    // The stored pointer must come back whole, both at once and after the words at offsets 4 and 6
    // have been written.
    SetWindowLong(h, 0, LPARAM(&object));
    EXPECT_EQ(GetWindowLong(h, 0), LPARAM(&object));
    SetWindowWord(h, 4, 0x1234);
    SetWindowWord(h, 6, 0xABCD);
    EXPECT_EQ(GetWindowWord(h, 4), 0x1234);
    EXPECT_EQ(GetWindowWord(h, 6), 0xABCD);
    EXPECT_EQ(GetWindowLong(h, 0), LPARAM(&object));  // neighbours untouched
    // Offset 8 lies just past the eight extra bytes. Reading there answers 0, and writing there
    // answers 0 as well.
    EXPECT_EQ(GetWindowLong(h, 8), 0);                 // past the end
    EXPECT_EQ(SetWindowLong(h, 8, 5), 0);
    // WS_CAPTION is made of two bits, so the masked style is compared with the whole value; a test
    // for nonzero would pass with a plain border. WS_OVERLAPPED is 0, so the caption must have
    // been added at creation.
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, LPARAM(WS_CAPTION));
}

TEST_F(WindowTest, DestroyTellsParentsFirstAndFreesChildrenFirst) {
    HWND top = Top(0, 0, 300, 200);
    HWND child = CreateWindow("Rec", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 0, 0, nullptr);
    HWND grand = CreateWindow("Rec", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child, 0, 0, nullptr);
    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : g_seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back({s.hwnd, s.message});
    // WM_DESTROY travels from the parent down while the children still exist, and WM_NCDESTROY
    // comes back from the deepest child up. A parent can thus still use its children in
    // WM_DESTROY, and they are gone by its own WM_NCDESTROY.
    std::vector<std::pair<HWND, UINT>> want = {{top, WM_DESTROY},      {child, WM_DESTROY},   {grand, WM_DESTROY},
                                               {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grand));
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, QueueGivesPostedThenInputThenPaint) {
    HWND h = Top(0, 0, 300, 200);
    // Uses up the paint that creation left behind, so that the one found below comes from
    // InvalidateRect.
    driver::RunUntilIdle();
    // The paint, the click and the posted message are made in the reverse of the order expected,
    // so the order of delivery can come from the queue's priorities and not from the time of
    // arrival.
    InvalidateRect(h, nullptr, TRUE);
    driver::Click(100, 100);
    PostMessage(h, WM_USER + 1, 0, 0);
    g_seen.clear();
    driver::RunUntilIdle();
    std::vector<UINT> m = MessagesTo(h);
    int posted = IndexOf(m, WM_USER + 1), down = IndexOf(m, WM_LBUTTONDOWN), paint = IndexOf(m, WM_PAINT);
    ASSERT_GE(posted, 0);
    ASSERT_GE(down, 0);
    ASSERT_GE(paint, 0);
    EXPECT_LT(posted, down);
    EXPECT_LT(down, paint);
    // Painting validated the window: nothing more to do.
    MSG msg;
    // WM_PAINT is made from the window's update region and not stored in the queue, so a window
    // that was left invalid would show up in this peek.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowTest, PeekFiltersAndNoRemoveKeepTheMessage) {
    HWND h = Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    PostMessage(h, WM_USER + 5, 1, 2);
    driver::MouseMove(50, 50);
    MSG msg;
    // The range filter passes over the posted message although it was there first. The first peek
    // leaves the move in place, the second takes it, and the third must then find nothing.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 5));
    // The high word of the queue status tells which kinds are waiting now; the low word tells
    // which have come since the last question.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_POSTMESSAGE)), QS_POSTMESSAGE);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_USER + 5));
    PostQuitMessage(3);
    // GetMessage answers zero for WM_QUIT, which ends an ordinary message loop, and wParam carries
    // the exit code given to PostQuitMessage.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3);
}

// A long loop asks whether a key or a button came since it last asked.
TEST_F(WindowTest, QueueStatusTellsWhatCameSinceTheLastQuestion) {
    Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    const UINT asked = QS_KEY | QS_MOUSEBUTTON;
    // Asking about everything here clears what creation and the first run left marked as new, so
    // the answers below concern just the input that follows.
    GetQueueStatus(QS_ALLINPUT);
    driver::MouseMove(20, 20);
    EXPECT_EQ(LOWORD(GetQueueStatus(asked)), 0);  // a move is not asked about
    driver::KeyDown('A');
    DWORD s = GetQueueStatus(asked);
    EXPECT_EQ(LOWORD(s), QS_KEY);
    EXPECT_EQ(HIWORD(s), QS_KEY);
    // The second question comes with nothing in between: the key is no longer new, so the low word
    // is 0, but its message has not been taken, so the high word keeps QS_KEY.
    s = GetQueueStatus(asked);
    EXPECT_EQ(LOWORD(s), 0);       // told once
    EXPECT_EQ(HIWORD(s), QS_KEY);  // still waiting
    driver::RunUntilIdle();
    EXPECT_EQ(GetQueueStatus(asked), 0u);
    // A wheel turn counts as a button, as it does while it waits.
    InputEvent wheel{};
    wheel.kind = InputEvent::Wheel;
    wheel.x = wheel.y = 20;
    wheel.character = 1;
    Headless()->PushInput(wheel);
    s = GetQueueStatus(asked);
    EXPECT_EQ(LOWORD(s), QS_MOUSEBUTTON);
    EXPECT_EQ(HIWORD(s), QS_MOUSEBUTTON);
    driver::RunUntilIdle();
}

// A click taken by the loop is not new to a question asked while it is
// handled (a walk path played from a button's release must not stop at once).
TEST_F(WindowTest, QueueStatusForgetsWhatTheLoopTook) {
    Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    const UINT asked = QS_KEY | QS_MOUSEBUTTON;
    GetQueueStatus(QS_ALLINPUT);
    driver::Click(20, 20);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(GetQueueStatus(asked), 0u);
    driver::KeyDown('A');
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(LOWORD(GetQueueStatus(asked)), 0);
    // What comes after the loop's last look is new.
    driver::KeyUp('A');
    // A release counts as key input just as a press does.
    EXPECT_EQ(LOWORD(GetQueueStatus(asked)), QS_KEY);
    driver::RunUntilIdle();
}

// A loop that draws and only asks the queue still gets its frames shown.
TEST_F(WindowTest, QueueStatusShowsTheScreenNowAndThen) {
    Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    int before = Headless()->Presents();
    // The count afterwards is one more than before both questions, so this first one must not
    // present a frame; it is the 20 ms step that makes the next one do so.
    GetQueueStatus(QS_KEY);
    driver::StepClock(20);
    GetQueueStatus(QS_KEY);
    EXPECT_EQ(Headless()->Presents(), before + 1);
    GetQueueStatus(QS_KEY);  // not again within the same 16 ms
    EXPECT_EQ(Headless()->Presents(), before + 1);
}

// A tracking step takes a waiting paint out of turn, ahead of input.
TEST_F(WindowTest, APaintFilterFindsThePaintAheadOfWaitingInput) {
    HWND h = Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    InvalidateRect(h, nullptr, FALSE);
    driver::MouseMove(50, 50);
    MSG msg;
    // Taking WM_PAINT with PM_REMOVE does not make the window valid. The paint stays due until the
    // window is painted or validated, here by the default handling when the message is sent on
    // below.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.hwnd, h);
    g_seen.clear();
    SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // Index 0 means that the paint is the first thing the window hears after the list was emptied.
    EXPECT_EQ(IndexOf(MessagesTo(h), WM_PAINT), 0);
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // painted: no more
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);  // the input still waits
}

TEST_F(WindowTest, MouseMovesCoalesceIntoTheLastWaitingOne) {
    HWND h = Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    g_seen.clear();
    driver::MouseMove(40, 40);
    driver::MouseMove(41, 45);
    driver::MouseMove(60, 70);
    // The press stops the merging. The three moves before it become one at (60, 70), and the move
    // to (61, 71) stays separate behind it, which gives two. Merging across a button message would
    // report the press at the wrong point of the path.
    driver::MouseDown(60, 70);
    driver::MouseMove(61, 71);
    driver::RunUntilIdle();
    std::vector<Seen> moves;
    for (const Seen& s : g_seen)
        if (s.message == WM_MOUSEMOVE) moves.push_back(s);
    ASSERT_EQ(moves.size(), 2u);
    POINT c{60, 70};
    ScreenToClient(h, &c);
    // Mouse messages carry client coordinates as two 16-bit halves of lParam, so the expected
    // values are cut to WORD before they are compared.
    EXPECT_EQ(LOWORD(DWORD(moves[0].lParam)), WORD(c.x));
    EXPECT_EQ(HIWORD(DWORD(moves[0].lParam)), WORD(c.y));
    EXPECT_EQ(moves[1].wParam & MK_LBUTTON, MK_LBUTTON);  // after the press
}

TEST_F(WindowTest, CaptureSendsMouseInputInTheCaptureWindowsCoordinates) {
    HWND a = Top(0, 0, 200, 200);
    HWND b = Top(300, 0, 200, 200);
    driver::RunUntilIdle();
    SetCapture(a);
    g_seen.clear();
    // This point lies over b, but with the capture set the move goes to a, measured from a's
    // client origin and so beyond a's own width of 200.
    driver::MouseMove(350, 50);
    driver::RunUntilIdle();
    ASSERT_EQ(IndexOf(MessagesTo(b), WM_MOUSEMOVE), -1);
    std::vector<Seen> moves;
    for (const Seen& s : g_seen)
        if (s.message == WM_MOUSEMOVE) moves.push_back(s);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, a);
    POINT c{350, 50};
    ScreenToClient(a, &c);
    // Coordinates under capture can be negative, to the left of or above the client area, so the
    // low word must be read as signed.
    EXPECT_EQ(int16_t(LOWORD(DWORD(moves[0].lParam))), c.x);
    ReleaseCapture();
    g_seen.clear();
    driver::MouseMove(351, 50);
    driver::RunUntilIdle();
    EXPECT_GE(IndexOf(MessagesTo(b), WM_MOUSEMOVE), 0);
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskForThem) {
    HWND a = Top(0, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Rec");
    HWND b = Top(300, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "RecPlain");
    driver::RunUntilIdle();
    g_seen.clear();
    // The presses come at 0 and 100 ms on a, at 1100 and 1200 ms on b, and at 1300 ms on a again.
    // The queue is not run until the end, so a double click must be judged by when the input was
    // made; judged by delivery, the last click would look quick too.
    driver::Click(100, 100);
    driver::StepClock(100);
    driver::Click(100, 100);
    driver::StepClock(1000);
    driver::Click(400, 100);
    driver::StepClock(100);
    driver::Click(400, 100);
    driver::StepClock(100);
    driver::Click(100, 100);  // slow after the last click on a: single
    driver::RunUntilIdle();
    std::vector<UINT> ma = MessagesTo(a), mb = MessagesTo(b);
    EXPECT_EQ(std::count(ma.begin(), ma.end(), WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(std::count(mb.begin(), mb.end(), WM_LBUTTONDBLCLK), 0);
    // Without CS_DBLCLKS the second quick press is delivered as an ordinary WM_LBUTTONDOWN.
    EXPECT_EQ(std::count(mb.begin(), mb.end(), WM_LBUTTONDOWN), 2);
}

TEST_F(WindowTest, ClickingABackWindowActivatesItAndMovesFocus) {
    HWND a = Top(0, 0, 300, 200);
    HWND b = Top(100, 50, 300, 200);
    driver::RunUntilIdle();
    ASSERT_EQ(GetActiveWindow(), b);
    g_seen.clear();
    driver::Click(20, 100);  // only a is there
    driver::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(GetTopWindow(0), a);
    // b is told first, then a; the click itself comes after activation.
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : g_seen)
        if (s.message == WM_NCACTIVATE || s.message == WM_ACTIVATE || s.message == WM_KILLFOCUS ||
            s.message == WM_SETFOCUS || s.message == WM_MOUSEACTIVATE || s.message == WM_LBUTTONDOWN)
            order.push_back({s.hwnd, s.message});
    // The whole sequence is compared, so one message too many also fails. The focus changes after
    // both windows have heard WM_ACTIVATE, because it is the default handling of that message
    // which sets the focus.
    std::vector<std::pair<HWND, UINT>> want = {{a, WM_MOUSEACTIVATE}, {b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
                                               {a, WM_NCACTIVATE},    {a, WM_ACTIVATE},   {b, WM_KILLFOCUS},
                                               {a, WM_SETFOCUS},      {a, WM_LBUTTONDOWN}};
    EXPECT_EQ(order, want);
    for (const Seen& s : g_seen)
        if (s.hwnd == a && s.message == WM_ACTIVATE) {
            EXPECT_EQ(s.wParam, WA_CLICKACTIVE);
        }
}

TEST_F(WindowTest, DisabledWindowsTakeNoClicks) {
    HWND a = Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    // EnableWindow answers whether the window was disabled before the call, not whether the call
    // worked: FALSE here because the window was enabled, and TRUE at the end because it was
    // disabled.
    EXPECT_FALSE(EnableWindow(a, FALSE));
    EXPECT_FALSE(IsWindowEnabled(a));
    g_seen.clear();
    driver::Click(100, 100);
    driver::RunUntilIdle();
    EXPECT_EQ(IndexOf(MessagesTo(a), WM_LBUTTONDOWN), -1);
    EXPECT_TRUE(EnableWindow(a, TRUE));
}

TEST_F(WindowTest, PaintingIsClippedToTheUpdateRegionAndChildren) {
    HWND top = Top(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = CreateWindow("RecPlain", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, top, 0, 0, nullptr);
    driver::RunUntilIdle();
    RECT part{50, 50, 60, 60};
    InvalidateRect(top, &part, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &part));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(top, &ps);
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
    RECT all{0, 0, 300, 200};
    // The fill asks for far more than the 10 by 10 update region, and the DC from BeginPaint must
    // cut it down to that.
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EndPaint(top, &ps);
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
    POINT o{0, 0};
    ClientToScreen(top, &o);
    // Pixel takes screen coordinates, so the client origin is added. A rectangle's right edge is
    // exclusive: x = 55 lies inside 50 to 60 and turns black, x = 65 lies outside and stays white.
    EXPECT_EQ(driver::Pixel(o.x + 55, o.y + 55), RGB(0, 0, 0));
    EXPECT_EQ(driver::Pixel(o.x + 65, o.y + 55), RGB(255, 255, 255));
    // A DC for the whole client area leaves the child alone.
    HDC wdc = GetDC(top);
    FillRect(wdc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, wdc);
    // The child covers 0 to 40 in the client area, so (10, 10) keeps the child's white background
    // while (45, 10), just beside it, is painted by the parent.
    EXPECT_EQ(driver::Pixel(o.x + 10, o.y + 10), RGB(255, 255, 255));
    EXPECT_EQ(driver::Pixel(o.x + 45, o.y + 10), RGB(0, 0, 0));
    (void)child;
}

TEST_F(WindowTest, ValidatingTakesAreasOutOfTheUpdateRegion) {
    HWND h = Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    RECT all{0, 0, 200, 100}, left{0, 0, 100, 100}, u;
    InvalidateRect(h, &all, FALSE);
    ValidateRect(h, &left);
    ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
    // Taking 0 to 100 out of 0 to 200 leaves the right half, so the bounding box starts at 100.
    EXPECT_EQ(u.left, 100);
    EXPECT_EQ(u.right, 200);
    ValidateRect(h, nullptr);
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
    g_seen.clear();
    driver::RunUntilIdle();
    // With the update region empty there is nothing from which to make a WM_PAINT.
    EXPECT_EQ(IndexOf(MessagesTo(h), WM_PAINT), -1);
}

TEST_F(WindowTest, MovingAWindowExposesWhatWasUnderIt) {
    HWND back = Top(0, 0, 400, 300);
    HWND front = Top(50, 50, 100, 100);
    driver::RunUntilIdle();
    g_seen.clear();
    MoveWindow(front, 300, 50, 100, 100, TRUE);
    // The log is read before the queue runs, since MoveWindow sends these messages before it
    // returns. The size stays at 100 by 100, hence no WM_SIZE.
    std::vector<UINT> m = MessagesTo(front);
    EXPECT_TRUE(InOrder(m, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(IndexOf(m, WM_SIZE), -1);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(back, &u, FALSE));
    POINT o{50, 50};
    ScreenToClient(back, &o);
    // The update area must reach at least to the corner where the front window stood; it may start
    // earlier, so this is not a test for equality.
    EXPECT_LE(u.left, o.x);
    EXPECT_LE(u.top, o.y);
    driver::RunUntilIdle();
    EXPECT_FALSE(GetUpdateRect(back, &u, FALSE));
    RECT r;
    GetWindowRect(front, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(WindowFromPoint(POINT{320, 100}), front);
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), back);
}

// A window that refuses, while held, to move, size or hide, by changing the
// request it is shown (as windows held still during a long operation do).
bool g_held = false;
LRESULT Holder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && g_held) {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // lParam points to the caller's own request, so changing the flags here changes what is
        // done next. The added flags hold place, size and stacking; clearing SWP_HIDEWINDOW is
        // what keeps a window visible when ShowWindow asks to hide it.
        wp->flags = (wp->flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER) & ~SWP_HIDEWINDOW;
    }
    return Recorder(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, TheRequestChangedInWindowPosChangingIsTheOneCarriedOut) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Holder;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "Held";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = Top(0, 0, 400, 300);
    HWND child = CreateWindow("Held", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, HMENU(3), 0, nullptr);
    HWND held = Top(40, 40, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Held");
    driver::RunUntilIdle();
    // The hold is set just around the two calls, after the windows exist, because creating and
    // showing them goes through the same message.
    g_held = true;
    g_seen.clear();
    MoveWindow(held, 100, 90, 120, 80, TRUE);
    ShowWindow(child, SW_HIDE);
    g_held = false;
    RECT r;
    GetWindowRect(held, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 200);
    std::vector<UINT> m = MessagesTo(held);
    EXPECT_TRUE(InOrder(m, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    // The refused request still brings the pair of position messages, but as it ends up with no
    // move and no size, WM_MOVE and WM_SIZE do not follow.
    EXPECT_EQ(IndexOf(m, WM_MOVE), -1);
    EXPECT_EQ(IndexOf(m, WM_SIZE), -1);
    EXPECT_TRUE(IsWindowVisible(child));
    // Let go, the same calls do what they ask.
    MoveWindow(held, 100, 90, 120, 80, TRUE);
    ShowWindow(child, SW_HIDE);
    GetWindowRect(held, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(WindowTest, KeysGoToTheFocusAndTranslateToCharacters) {
    HWND h = Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    g_seen.clear();
    driver::Type("aB");
    driver::RunUntilIdle();
    std::string chars;
    for (const Seen& s : g_seen)
        if (s.hwnd == h && s.message == WM_CHAR) chars += char(s.wParam);
    EXPECT_EQ(chars, "aB");
    driver::KeyDown(VK_CONTROL);
    driver::RunUntilIdle();
    // The top bit of the key state means that the key is down and makes the value negative. The
    // lowest bit is a toggle, so a test for nonzero could be true for a key that is up.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    driver::KeyUp(VK_CONTROL);
    driver::RunUntilIdle();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WindowTest, TheAsyncKeyStateRunsAheadOfTheQueue) {
    Top(0, 0, 300, 200);
    driver::RunUntilIdle();
    driver::KeyDown(VK_SHIFT);
    // The key is down now, though its message has not been taken yet.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    // GetKeyState follows the messages the program has taken, so it changes after the queue has
    // run. The release below shows the same lag the other way round.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    driver::RunUntilIdle();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    driver::KeyUp(VK_SHIFT);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    driver::RunUntilIdle();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, TheClockStepsUnderTest) {
    DWORD t = GetTickCount();
    driver::StepClock(160);
    // The difference is taken in unsigned arithmetic, so it stays right even if the tick count
    // wraps around.
    EXPECT_EQ(GetTickCount() - t, 160u);
}

TEST_F(WindowTest, MaximiseAndMinimiseRememberTheNormalPlace) {
    HWND h = Top(30, 40, 200, 150);
    driver::RunUntilIdle();
    g_seen.clear();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    // A maximised window hangs its sizing frame over the screen's edges: on the 640 pixel screen
    // it runs from minus one frame width to 640 plus one.
    EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(r.right, 640 + GetSystemMetrics(SM_CXFRAME));
    bool maximised = false;
    // Each WM_SIZE overwrites the answer, so the last one decides.
    for (const Seen& s : g_seen)
        if (s.hwnd == h && s.message == WM_SIZE) maximised = s.wParam == SIZE_MAXIMIZED;
    EXPECT_TRUE(maximised);
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXICON));
    // The window was maximised just before it became an icon, yet restoring is expected to bring
    // back the normal rectangle: left 30, width 200, right 230.
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 230);
    EXPECT_FALSE(IsIconic(h));
}

TEST_F(WindowTest, OwnedPopUpsHideWithTheirOwnersIconAndComeBackWithIt) {
    // The four windows differ in one respect each: a visible owned pop-up, an owned one that was
    // not shown, and a visible one without an owner, which must not be touched. For a WS_POPUP
    // window the parent argument names the owner.
    HWND owner = Top(0, 0, 300, 200);
    HWND shown = CreateWindow("Rec", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 80, 60, owner, 0, 0, nullptr);
    HWND hidden = CreateWindow("Rec", "", WS_POPUP | WS_CAPTION, 120, 20, 80, 60, owner, 0, 0, nullptr);
    HWND stranger = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 220, 20, 40, 40, 0, 0, 0, nullptr);
    driver::RunUntilIdle();
    g_seen.clear();
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(IsWindowVisible(stranger));
    // The pop-up hears why it went, before its owner becomes an icon.
    int closing = -1, ownerSized = -1;
    for (size_t i = 0; i < g_seen.size(); ++i) {
        const Seen& s = g_seen[i];
        if (s.hwnd == shown && s.message == WM_SHOWWINDOW && !s.wParam && s.lParam == SW_PARENTCLOSING)
            closing = int(i);
        if (s.hwnd == owner && s.message == WM_SIZE && s.wParam == SIZE_MINIMIZED) ownerSized = int(i);
    }
    ASSERT_GE(closing, 0);
    // Both indexes count in the shared log, so they can be compared across windows. If the owner's
    // message were missing, ownerSized would be -1 and this check would fail.
    EXPECT_LT(closing, ownerSized);
    EXPECT_EQ(IndexOf(MessagesTo(hidden), WM_SHOWWINDOW), -1);

    g_seen.clear();
    ShowWindow(owner, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));  // it was hidden by its program, not by the icon
    bool aboveOwner = false;
    // Walks the stacking order from the top and stops at the owner, so the pop-up is noticed just
    // when it stands above the owner.
    for (HWND z = GetTopWindow(0); z && z != owner; z = GetWindow(z, GW_HWNDNEXT)) aboveOwner = aboveOwner || z == shown;
    EXPECT_TRUE(aboveOwner);
    bool opening = false;
    for (const Seen& s : g_seen)
        if (s.hwnd == shown && s.message == WM_SHOWWINDOW && s.wParam && s.lParam == SW_PARENTOPENING) opening = true;
    EXPECT_TRUE(opening);

    // A pop-up its program hides while the owner is an icon stays hidden.
    ShowWindow(owner, SW_MINIMIZE);
    // The pop-up is already invisible here, but the call must still cancel its return with the
    // owner. The owner then comes back maximised and not restored, so that way out of the icon is
    // covered as well.
    ShowWindow(shown, SW_HIDE);
    ShowWindow(owner, SW_SHOWMAXIMIZED);
    EXPECT_FALSE(IsWindowVisible(shown));
}

TEST_F(WindowTest, TheCaretBlinksWithTheClockAndStaysStillWhileHidden) {
    HWND h = Top(10, 10, 200, 150);
    driver::RunUntilIdle();
    POINT p{20, 20};
    ClientToScreen(h, &p);
    // The colour under the caret is read before the caret exists. The caret is 2 by 12 pixels from
    // (20, 20), so its top left pixel is enough to tell whether it is on.
    COLORREF paper = driver::Pixel(p.x, p.y);
    CreateCaret(h, 0, 2, 12);
    SetCaretPos(20, 20);
    ShowCaret(h);
    COLORREF ink = driver::Pixel(p.x, p.y);
    EXPECT_NE(ink, paper);
    const UINT blink = GetCaretBlinkTime();
    // One millisecond short of the blink time the caret must still be on; the next millisecond
    // turns it off, and a full period later it is on again.
    driver::StepClock(blink - 1);
    driver::RunUntilIdle();
    EXPECT_EQ(driver::Pixel(p.x, p.y), ink);
    driver::StepClock(1);
    driver::RunUntilIdle();
    EXPECT_EQ(driver::Pixel(p.x, p.y), paper);
    driver::StepClock(blink);
    driver::RunUntilIdle();
    EXPECT_EQ(driver::Pixel(p.x, p.y), ink);
    // Moving shows the caret at once at its new place, whatever the phase.
    driver::StepClock(blink);
    driver::RunUntilIdle();
    SetCaretPos(40, 20);
    POINT q{40, 20};
    ClientToScreen(h, &q);
    EXPECT_EQ(driver::Pixel(p.x, p.y), paper);
    EXPECT_NE(driver::Pixel(q.x, q.y), paper);
    HideCaret(h);
    // Three periods take in both phases, so a hidden caret that went on blinking would be seen in
    // one of them.
    for (int i = 0; i < 3; ++i) {
        driver::StepClock(blink);
        driver::RunUntilIdle();
        EXPECT_EQ(driver::Pixel(q.x, q.y), paper);
    }
    DestroyCaret();
}

TEST_F(WindowTest, TheSystemMenusMoveAndSizeWorkFromTheKeyboard) {
    struct Case {
        const char* name;
        bool fromMenu;  // through Alt+Space and the item's letter
        WPARAM command;
        std::vector<int> keys;
        RECT want;
    };
    // The window starts at (30, 40, 230, 190); arrows step 8 pixels.
    const Case cases[] = {
        {"move", true, SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {46, 48, 246, 198}},
        {"move undone", false, SC_MOVE, {VK_RIGHT, VK_UP, VK_ESCAPE}, {30, 40, 230, 190}},
        {"left then bottom edge", true, SC_SIZE, {VK_LEFT, VK_LEFT, VK_DOWN, VK_RETURN}, {14, 40, 230, 198}},
        {"right edge shrinks", false, SC_SIZE, {VK_RIGHT, VK_LEFT, VK_LEFT, VK_RETURN}, {30, 40, 222, 190}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh platform, so no window or key state carries over, and the class
        // has to be registered again.
        driver::Start(640, 480);
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = "Rec";
        ASSERT_TRUE(RegisterClass(&wc));
        HWND h = Top(30, 40, 200, 150);
        driver::RunUntilIdle();
        if (c.fromMenu) {
            driver::KeyWith(VK_MENU, VK_SPACE);
            driver::Type(c.command == SC_MOVE ? "m" : "s");
        } else {
            // The command is posted, not sent: moving and sizing run their own loop until Return
            // or Escape, and the keys for it are not queued until the lines below.
            PostMessage(h, WM_SYSCOMMAND, c.command, 0);
        }
        for (int k : c.keys) driver::Key(k);
        driver::RunUntilIdle();
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.left, c.want.left) << c.name;
        EXPECT_EQ(r.top, c.want.top) << c.name;
        EXPECT_EQ(r.right, c.want.right) << c.name;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.name;
        // The capture must be given back however the loop ends, by Return or by Escape.
        EXPECT_EQ(GetCapture(), 0) << c.name;
    }
}

TEST_F(WindowTest, TopmostWindowsStayAboveActivatedOnes) {
    HWND a = Top(0, 0, 200, 200);
    HWND menu = CreateWindowEx(WS_EX_TOPMOST, "RecPlain", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, 0, 0, 0, nullptr);
    HWND b = Top(20, 20, 200, 200);
    SetActiveWindow(a);
    EXPECT_EQ(GetTopWindow(0), menu);
    // Activating a lifts it above b, which was created later, but not above the topmost window:
    // the order is menu, a, b.
    EXPECT_EQ(GetWindow(menu, GW_HWNDNEXT), a);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), menu);
    (void)b;
}

TEST_F(WindowTest, DraggingTheCaptionMovesTheWindow) {
    HWND h = Top(100, 100, 200, 150);
    driver::RunUntilIdle();
    // Five pixels below the upper frame, which lies in the caption.
    int y = 100 + GetSystemMetrics(SM_CYFRAME) + 5;
    driver::MouseMove(150, y);
    driver::MouseDown(150, y);
    driver::MouseMove(170, y + 30);
    driver::MouseUp(170, y + 30);
    driver::RunUntilIdle();
    RECT r;
    GetWindowRect(h, &r);
    // The pointer goes 20 right and 30 down between press and release, and the window goes with it
    // from (100, 100) to (120, 130).
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 200);
    // The bottom-right corner sizes it, never below the minimum tracking size.
    driver::MouseMove(r.right - 1, r.bottom - 1);
    driver::MouseDown(r.right - 1, r.bottom - 1);
    driver::MouseMove(r.left + 10, r.top + 10);
    driver::MouseUp(r.left + 10, r.top + 10);
    driver::RunUntilIdle();
    RECT s;
    GetWindowRect(h, &s);
    EXPECT_EQ(s.left, 120);
    EXPECT_EQ(s.right - s.left, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(s.bottom - s.top, GetSystemMetrics(SM_CYMINTRACK));
}

TEST_F(WindowTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
    // A pop-up without a frame at (0, 0) has the same client and screen coordinates, so the pixels
    // below need no conversion.
    HWND h = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    driver::RunUntilIdle();
    HDC dc = GetDC(h);
    RECT mark{10, 10, 20, 20};
    FillRect(dc, &mark, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(h, dc);
    ScrollWindow(h, 0, -5, nullptr, nullptr);
    // The mark moves from rows 10 to 19 up to rows 5 to 14. Row 17 now shows what was in row 22,
    // below the mark, and the bottom five rows, 195 to 199, have no source and become the update
    // area.
    EXPECT_EQ(driver::Pixel(15, 5), RGB(0, 0, 0));         // moved up by 5
    EXPECT_EQ(driver::Pixel(15, 17), RGB(255, 255, 255));  // where it left
    RECT u;
    ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
    RECT want{0, 195, 300, 200};
    EXPECT_TRUE(EqualRect(&u, &want));
    // RedrawWindow with RDW_UPDATENOW paints at once.
    g_seen.clear();
    RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The queue is not run in between, so the paint must have happened inside RedrawWindow.
    EXPECT_GE(IndexOf(MessagesTo(h), WM_PAINT), 0);
    EXPECT_GE(IndexOf(MessagesTo(h), WM_ERASEBKGND), 0);
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)), 0);
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)), QS_PAINT);
    UpdateWindow(h);
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)), 0);
}

TEST_F(WindowTest, TheCursorFollowsTheClassAndTheFrame) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_CROSS));
    wc.lpszClassName = "Crossed";
    ASSERT_TRUE(RegisterClass(&wc));
    CreateWindow("Crossed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    driver::MouseMove(100, 100);
    driver::RunUntilIdle();
    // The cursor changes when the mouse message is handled, not when the mouse is moved, so the
    // queue has to run first.
    EXPECT_EQ(GetCursor(), wc.hCursor);
    driver::MouseMove(299, 100);  // the right sizing border
    driver::RunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(0, MAKEINTRESOURCE(IDC_SIZEWE)));
    // The checks above compare handles, which proves something just because different cursors have
    // different handles.
    EXPECT_NE(LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM)), LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
}

TEST_F(WindowTest, WithoutAClassCursorTheOneTheProgramSetsStays) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Bare";
    ASSERT_TRUE(RegisterClass(&wc));
    CreateWindow("Bare", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    // Brings the pointer into the window first, so the later move stays within the same client
    // area and gives no reason to change the cursor.
    driver::MouseMove(100, 100);
    driver::RunUntilIdle();
    HCURSOR ibeam = LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM)), arrow = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    SetCursor(ibeam);
    EXPECT_EQ(GetCursor(), ibeam);
    driver::MouseMove(120, 110);
    driver::RunUntilIdle();
    EXPECT_EQ(GetCursor(), ibeam);
    EXPECT_EQ(SetCursor(arrow), ibeam);  // answers the one it replaces
    driver::MouseMove(299, 100);         // the frame still shows its own
    driver::RunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(0, MAKEINTRESOURCE(IDC_SIZEWE)));
}

// SetUp does not empty this list, so each use clears it before enumerating.
std::vector<HWND> g_enumerated;
BOOL Collect(HWND h, LPARAM) {
    g_enumerated.push_back(h);
    // A nonzero answer goes on with the enumeration; zero would end it after the first window.
    return TRUE;
}

TEST_F(WindowTest, TaskWindowsAreTheTopLevelOnesButNotTheSystemsPopUps) {
    HWND a = Top(0, 0, 100, 100);
    HWND child = CreateWindow("Rec", "", WS_CHILD, 0, 0, 10, 10, a, 0, 0, nullptr);
    HWND b = Top(50, 50, 100, 100);
    HMENU pop = CreatePopupMenu();
    AppendMenu(pop, MF_STRING, 1, "One");
    bool once = false;
    // The menu runs its own loop inside TrackPopupMenu, so the script is the way to act while the
    // menu is open. Its first call lists the windows and queues the Escape that closes the menu;
    // later calls answer false, so the list is taken once.
    driver::SetScript([&] {
        if (once) return false;
        once = true;
        g_enumerated.clear();
        EnumTaskWindows(GetCurrentTask(), Collect, 0);
        driver::Key(VK_ESCAPE);
        return true;
    });
    TrackPopupMenu(pop, 0, 10, 10, 0, a, nullptr);
    // The script refers to local variables of this test, so it must be removed before they go out
    // of scope.
    driver::SetScript(nullptr);
    // The windows come in stacking order, the newer b before a. Neither the child nor the menu's
    // own window may appear.
    EXPECT_EQ(g_enumerated, (std::vector<HWND>{b, a}));
    EXPECT_EQ(GetWindowTask(child), GetCurrentTask());
    g_enumerated.clear();
    EnumChildWindows(a, Collect, 0);
    EXPECT_EQ(g_enumerated, std::vector<HWND>{child});
    DestroyMenu(pop);
}

}  // namespace

// On a palette screen, realising new colours in a window tells every
// top-level window, naming the one that realised.
TEST(PaletteMessages, ARealisationThatChangesTheSystemPaletteReachesTopLevelWindows) {
    // This test does not use the fixture, so it starts the platform with an indexed screen and
    // registers its own class. It shares g_seen, which is cleared again once the windows stand.
    ASSERT_TRUE(driver::Start(320, 200, gdi::PixelFormat::Indexed8));
    g_seen.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = Recorder;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "PalRec";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND a = CreateWindow("PalRec", "A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 150, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("PalRec", "B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 160, 0, 150, 100, 0, 0, 0, nullptr);
    HWND child = CreateWindow("PalRec", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 0, 0, nullptr);
    driver::RunUntilIdle();
    SetActiveWindow(a);
    g_seen.clear();

    // LOGPALETTE is declared with room for one entry. This struct has the same head, version and
    // count, followed by two entries, so that it can be passed in its place.
    struct {
        WORD version, count;
        PALETTEENTRY entries[2];
    } lp{0x300, 2, {{12, 34, 56, 0}, {210, 190, 170, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_NE(pal, 0);
    HDC dc = GetDC(a);
    SelectPalette(dc, pal, FALSE);
    EXPECT_GT(RealizePalette(dc), 0u);
    ReleaseDC(a, dc);

    auto count = [](HWND h) {
        int n = 0;
        for (const Seen& s : g_seen)
            if (s.hwnd == h && s.message == WM_PALETTECHANGED) ++n;
        return n;
    };
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 1);
    EXPECT_EQ(count(child), 0);
    for (const Seen& s : g_seen)
        if (s.message == WM_PALETTECHANGED) {
            // wParam names the window whose colours were realised, which lets a window recognise
            // and ignore its own change.
            EXPECT_EQ(HWND(s.wParam), a);
        }

    // Realising the same colours again changes nothing and says nothing.
    g_seen.clear();
    dc = GetDC(a);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    ReleaseDC(a, dc);
    // The palette is selected into a new DC, but its colours are already in the system palette, so
    // no window is told. Answering each such message by realising again would otherwise go round
    // without end.
    EXPECT_EQ(count(a) + count(b), 0);
    DeleteObject(pal);
}

namespace {

// A child that reaches past its parent's client area (an MDI child larger
// than the client, which then shows its scroll bars) is clipped to that
// client area: it must not take the parent's scroll bar out of the parent's
// own frame painting, or a window closed over the bar leaves its picture
// there.
TEST_F(WindowTest, AParentsScrollBarUnderAChildThatOverhangsItIsRepaintedWhenUncovered) {
    HWND parent = Top(20, 20, 300, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN);
    RECT client;
    GetClientRect(parent, &client);
    // The child is as large as the whole window, so it reaches past the client area and across the
    // scroll bar at its right.
    HWND child = CreateWindow("Rec", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, 0, 0, nullptr);
    ASSERT_NE(child, 0);
    driver::RunUntilIdle();
    // Down the middle of the bar, between its arrows.
    POINT bar{int16_t(client.right + GetSystemMetrics(SM_CXVSCROLL) / 2), 100};
    ClientToScreen(parent, &bar);
    const COLORREF before = driver::Pixel(bar.x, bar.y);
    // The parent stands at y = 20, so the sampled point is at 120 on the screen, and the cover
    // spans rows 60 to 140 and starts 20 pixels to the left of the point.
    HWND cover = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE | WS_BORDER, bar.x - 20, 60, 80, 80, 0, 0, 0, nullptr);
    driver::RunUntilIdle();
    HDC dc = GetDC(cover);
    RECT all{0, 0, 80, 80};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(cover, dc);
    // Makes sure the cover really hid the bar; without this the last comparison could pass with
    // nothing repainted.
    ASSERT_EQ(driver::Pixel(bar.x, bar.y), RGB(0, 0, 0));
    DestroyWindow(cover);
    driver::RunUntilIdle();
    EXPECT_EQ(driver::Pixel(bar.x, bar.y), before);
    DestroyWindow(parent);
}

}  // namespace
