// O_DocFrame: placing and parking frames, the command message and menu
// commands, closing with the save question, dropped files, linked
// documents, and the current frame staying live when frames go.
#include "app/frame.h"

#include <algorithm>
#include <string>

#include "tests/app/framework_fixture.h"

namespace {

// Drives real frame objects on the headless desktop through sent messages, posted events and
// direct calls, then reads the outcome from window rectangles, recorded events and the framework's
// global lists. The base fixture starts a new desktop for each TEST_F and destroys the frames
// still in its list at the end. A test that closes or destroys a frame itself must therefore call
// Forget on it, or the frame is destroyed twice. Questions and opened files are recorded by
// lambdas without captures into vectors at namespace scope, and these keep their contents from one
// test to the next.
class FrameTest : public FrameworkTest {};

// Not reset by the fixture: a test that compares one of these logs clears it first.
std::vector<std::string> opened;
std::vector<std::string> asked;
// Replies for the save question, used from the front. 1 is Yes and 3 is Cancel.
std::vector<int16_t> answers;

// Value initialisation leaves every other service empty, so the save question is the one service a
// test using this table supplies.
FrameServiceTable RecordingServices() {
    FrameServiceTable t{};
    t.askSaveChanges = [](const char* title) -> int16_t {
        asked.push_back(title);
        // With no reply queued the answer is Cancel, so a question the test did not expect refuses
        // the close instead of letting a frame go.
        int16_t a = answers.empty() ? 3 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    };
    return t;
}

// A plain TEST, because each case needs a desktop of its own size while the fixture's SetUp starts
// one of 640 x 480.
TEST(FramePlacement, TheFrameRectangleFollowsTheScreenWidth) {
    struct Case {
        int width, height;
        // In screen coordinates. At 1024 the frame is 800 wide and centred: 112 + 800 = 912, which
        // leaves 112 on the right as well.
        Rect expected;
    } cases[] = {
        {640, 480, {3, 3, 637, 477}},
        {800, 600, {20, 20, 780, 580}},
        {1024, 768, {112, 20, 912, 620}},
        // A wide, short screen keeps the frame's bottom on it.
        {1024, 600, {112, 20, 912, 600}},
    };
    for (const Case& c : cases) {
        // Makes the fixture usable as a plain object: TestBody is pure virtual and must be
        // defined, and the using lines make the protected helpers public. As the object is not run
        // by the test framework, its SetUp and TearDown are not called.
        class Once : public FrameworkTest {
        public:
            void TestBody() override {}
            using FrameworkTest::NewFrame;
            using FrameworkTest::StartDesktop;
            using FrameworkTest::StopDesktop;
        } t;
        t.StartDesktop(c.width, c.height);
        TestFrame* f = t.NewFrame(FRAME_CREATE_HIDDEN);
        RECT r;
        GetWindowRect(f->FrameWindow(), &r);
        EXPECT_EQ(r.left, c.expected.left) << c.width << " x " << c.height;
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // Has to be called by hand in each round. It destroys this case's frame and stops graphics
        // before the next size is started.
        t.StopDesktop();
    }
}

TEST_F(FrameTest, ShownFramesWaitParkedUntilTheirFirstWindow) {
    struct Case {
        int16_t show;
        bool parked;
    } cases[] = {{SW_SHOWNORMAL, true}, {SW_SHOW, true}, {SW_SHOWMAXIMIZED, true}, {SW_SHOWMINIMIZED, false},
                 {SW_RESTORE, false}, {10, true}};
    for (const Case& c : cases) {
        // Set before the frame is made, since the frame is placed and shown during its Init.
        SetShowCommand(c.show);
        TestFrame* f = NewFrame();
        EXPECT_EQ(f->IsParked() != 0, c.parked) << "show " << c.show;
        // A maximised frame fills the screen whatever it was parked at.
        if (!c.parked || c.show == SW_SHOWMAXIMIZED) continue;
        RECT r;
        GetWindowRect(f->FrameWindow(), &r);
        EXPECT_EQ(r.left, FRAME_PARK_POSITION);
        EXPECT_EQ(r.right - r.left, FRAME_PARK_SIZE);
        // Its client rectangle is the one it will have.
        Rect client;
        // 3 is the frame's left edge on a 640-wide screen, and the sizing border is added to it.
        // The answer comes from the place the frame will return to, not from where the window is
        // parked now.
        f->ClientRect(&client);
        EXPECT_EQ(client.left, 3 + GetSystemMetrics(SM_CXFRAME));
        // Adding the first window is what brings the frame back, so its left edge is 3 again
        // below.
        NewWindow(f, Rect{0, 0, 100, 80}, WF_CAPTION);
        EXPECT_EQ(f->IsParked(), 0);
        GetWindowRect(f->FrameWindow(), &r);
        EXPECT_EQ(r.left, 3);
    }
}

// A menu that records the positions chosen.
class RecordingMenu : public O_Menu {
public:
    // Records without calling the base class, so choosing an item has no other effect.
    void DoCommand(int16_t position, int16_t flags) override { chosen.push_back(position); }
    std::vector<int16_t> chosen;
};

TEST_F(FrameTest, MenuCommandIdsReachTheMenuOfTheirNumber) {
    TestFrame* f = NewFrame();
    RecordingMenu* file = new RecordingMenu;
    file->Init("File", f);
    file->AppendItem("New");
    file->AppendItem("Open");
    f->MenuList()->Append(file);
    // Gives the menu its number, which the ids below depend on; the assertion stops the test if
    // that number is not 1.
    f->RebuildMenuBar();
    ASSERT_EQ(file->menuNumber, 1);
    SendMessage(f->FrameWindow(), WM_COMMAND, 5077, 0);
    EXPECT_EQ(file->chosen, std::vector<int16_t>{1});
    // Position 0 and menu number 0 are the frame's default processing.
    SendMessage(f->FrameWindow(), WM_COMMAND, 5012, 0);
    SendMessage(f->FrameWindow(), WM_COMMAND, 5012 + 1, 0);
    // A control notification is no menu command.
    SendMessage(f->FrameWindow(), WM_COMMAND, 5078, MAKELPARAM(1, 0));
    // Still the single entry from 5077, so none of the three later messages reached DoCommand.
    EXPECT_EQ(file->chosen, std::vector<int16_t>{1});
    EXPECT_EQ(GetMenuItemCount(GetMenu(f->FrameWindow())), 1);
    // Taken off the frame's list before it is destroyed, so the frame's own tear-down does not
    // meet a dead menu.
    f->MenuList()->Remove(file);
    file->Destroy();
}

// While a modal loop waits, the end code is posted once.
void PostEndModalOnceWaiting(bool* posted) {
    // The script keeps the caller's pointer, so the caller must remove it with SetScript(nullptr)
    // before its flag goes out of scope.
    driver::SetScript([posted] {
        if (*posted) return false;
        *posted = true;
        // The flag is set before this, so a further call of the script returns false and a second
        // end code is not posted.
        PostFrameEvent(CMD_END_MODAL);
        return true;
    });
}

TEST_F(FrameTest, TheCommandMessageRebuildsEndsLoopsOrReachesTheActiveViewFirst) {
    TestFrame* f = NewFrame();
    O_Window* back = NewWindow(f, Rect{0, 0, 100, 80}, WF_CAPTION);
    O_Window* front = NewWindow(f, Rect{20, 20, 120, 100}, WF_CAPTION);
    TestPane* backPane = NewPane();
    TestPane* frontPane = NewPane();
    back->AddPane(backPane);
    front->AddPane(frontPane);
    back->Show();
    // Shown last, which makes it the active window and its pane the first to be offered an event.
    front->Show();
    driver::RunUntilIdle();
    ASSERT_EQ(ActiveWindowOf(f), front);

    PostFrameEvent(MakeTag("COPY"));
    driver::RunUntilIdle();
    // Neither pane takes the event (takesEvents is 0), so it passes from the active window on to
    // the other and both record it.
    EXPECT_EQ(frontPane->events, std::vector<int32_t>{int32_t(MakeTag("COPY"))});
    EXPECT_EQ(backPane->events, std::vector<int32_t>{int32_t(MakeTag("COPY"))});
    // Taken by the active view's pane: the others never see it.
    frontPane->takesEvents = 1;
    PostFrameEvent(MakeTag("PAST"));
    driver::RunUntilIdle();
    // Still the one COPY from before: PAST stopped at the front pane.
    EXPECT_EQ(backPane->events.size(), 1u);

    // The end code ends a modal wait only: with none running it is stray
    // and must not end the program.
    PostFrameEvent(CMD_END_MODAL);
    driver::RunUntilIdle();
    MSG m;
    // The filter looks for WM_QUIT alone, so other waiting messages cannot hide or imitate it.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    bool posted = false;
    PostEndModalOnceWaiting(&posted);
    // The same code now arrives while a modal loop is waiting, and this time it does end the wait.
    EXPECT_EQ(RunMessageLoop(LoopModal), 0) << "ended by the frame's quit";
    driver::SetScript(nullptr);
    // Proves the loop waited and got the code from the script, and did not return early for
    // another reason.
    EXPECT_TRUE(posted);
}

TEST_F(FrameTest, AModalWindowsLoopEndsOnTheEndCode) {
    TestFrame* f = NewFrame();
    // Belongs to no frame, so tear-down does not reach it through one and the test closes it
    // itself.
    O_Window* dialog = NewWindow(nullptr, Rect{100, 100, 300, 200}, WF_DIALOG | WF_CAPTION);
    TestPane* pane = NewPane();
    dialog->AddPane(pane);
    dialog->Show();
    bool posted = false;
    PostEndModalOnceWaiting(&posted);
    RunMessageLoop(1);
    driver::SetScript(nullptr);
    EXPECT_TRUE(posted);
    // The dialog's loop took the code itself: the frame never saw it.
    EXPECT_EQ(std::count(f->events.begin(), f->events.end(), CMD_END_MODAL), 0);
    dialog->Close();
}

TEST_F(FrameTest, ClosingAsksOnlyModifiedDocumentsAndStopsAtCancel) {
    InstallFrameServices(RecordingServices());
    asked.clear();
    TestFrame* plain = NewFrame();
    TestFrame* first = NewFrame();
    TestFrame* second = NewFrame();
    first->SetTitle("First");
    second->SetTitle("Second");
    first->modified = second->modified = 1;
    std::vector<int16_t> firstSaves;
    // The frame's own saves vector is gone once the frame has closed, so its saves are read from
    // this log.
    first->saveLog = &firstSaves;
    answers = {1, 3};  // Yes to the first, Cancel to the second
    // These two will be closed by the call below. The second frame stays in the list because
    // Cancel keeps it alive.
    Forget(plain);
    Forget(first);
    // Answers 0 because one document refused, though the frames closed before it are not brought
    // back.
    EXPECT_EQ(plain->CloseFramed(), 0);
    // The unmodified frame went without a question, so its title is absent.
    EXPECT_EQ(asked, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(firstSaves, std::vector<int16_t>{1});  // titled: plain Save
    ASSERT_EQ(DocumentList->Count(), 1);
    EXPECT_EQ(*DocumentList->At<O_DocFrame*>(0), second);
    MSG m;
    // A cancelled close must not post the quit message.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    // A failed save keeps the document open.
    answers = {1};
    second->saveResult = -1;
    EXPECT_EQ(second->Close(), 0);
    // Holds this attempt alone, since the Cancel earlier did not call Save.
    EXPECT_EQ(second->saves, std::vector<int16_t>{1});
    EXPECT_EQ(DocumentList->Count(), 1);
}

TEST_F(FrameTest, ClosingTheLastFrameEndsTheProgram) {
    TestFrame* f = NewFrame();
    // Done before the message, because the close frees the frame and the pointer is then dead.
    Forget(f);
    EXPECT_EQ(SendMessage(f->FrameWindow(), WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(DocumentList->Count(), 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);
}

TEST_F(FrameTest, TheBaseFrameClosedByItsCloseBoxGoesOnce) {
    // The hidden base window hands its frame window over to no one and is
    // closed itself: destroyed and freed once.
    TestFrame* base = NewFrame(FRAME_CREATE_HIDDEN);
    Forget(base);
    SetApplicationDocument(base);
    // Read beforehand: the frame is freed by the close, and the handle is needed to see that the
    // window went too.
    HWND window = base->FrameWindow();
    EXPECT_EQ(base->CloseFramed(), 1);
    EXPECT_EQ(ApplicationDocument, nullptr);
    EXPECT_FALSE(IsWindow(window));

    // After a refusal it stays whole, with its window.
    InstallFrameServices(RecordingServices());
    TestFrame* base2 = NewFrame(FRAME_CREATE_HIDDEN);
    Forget(base2);
    TestFrame* other = NewFrame();
    // Set after the other frame was made. Set earlier, the new frame would have taken over this
    // one's window, as the take-over test below shows.
    SetApplicationDocument(base2);
    other->modified = 1;
    answers = {3};
    EXPECT_EQ(base2->CloseFramed(), 0);
    EXPECT_EQ(ApplicationDocument, base2);
    EXPECT_TRUE(IsWindow(base2->FrameWindow()));
    // The refused close left it alive, so it goes back on the list for tear-down.
    frames.push_back(base2);
}

TEST_F(FrameTest, ADestroyedFrameLeavesALiveCurrentFrame) {
    TestFrame* first = NewFrame();
    TestFrame* second = NewFrame();
    // A modal dialog is up: no frame is activated when the second goes.
    O_Window* dialog = NewWindow(nullptr, Rect{100, 100, 300, 200}, WF_DIALOG | WF_CAPTION);
    dialog->Show();
    driver::RunUntilIdle();
    ASSERT_EQ(CurrentDocument(), second);
    ASSERT_EQ(FrameWindowHandle(), second->FrameWindow());
    // Taken off the list because the test destroys and frees it here.
    Forget(second);
    second->Destroy();
    second->Free();
    // The document, the frame window and the MDI client must move to the surviving frame together,
    // or later events would go to a dead window.
    EXPECT_EQ(CurrentDocument(), first);
    EXPECT_EQ(FrameWindowHandle(), first->FrameWindow());
    EXPECT_EQ(CurrentMdiClient(), first->MdiClient());
    // The dialog's end still reaches a frame.
    PostFrameEvent(CMD_END_MODAL);
    driver::RunUntilIdle();
    EXPECT_EQ(std::count(first->events.begin(), first->events.end(), CMD_END_MODAL), 1);
    MSG m;
    // The result is ignored: this clears away a quit message if there is one.
    PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
    dialog->Close();
    Forget(first);
    first->Destroy();
    first->Free();
    // With no frame left the current document is null and the handle 0, not the last values.
    EXPECT_EQ(CurrentDocument(), nullptr);
    EXPECT_EQ(FrameWindowHandle(), 0);
}

TEST_F(FrameTest, DroppedFilesOpenInTheDropsOrder) {
    DocumentLayerHooks hooks{};
    hooks.openDocumentFile = [](const char* path, int16_t mode) {
        // A null path means no file was named, and a std::string cannot be made from null.
        opened.push_back(std::string(path ? path : "(none)") + " " + std::to_string(mode));
    };
    // The fixture does not reset these hooks, so the earlier ones are kept and put back at the
    // end.
    DocumentLayerHooks saved = InstallDocumentLayer(hooks);
    opened.clear();
    TestFrame* f = NewFrame();
    // Brings the frame out of its parked position, so the drop point computed below lies on the
    // screen.
    NewWindow(f, Rect{0, 0, 100, 80}, WF_CAPTION);
    driver::RunUntilIdle();
    RECT r;
    GetWindowRect(f->FrameWindow(), &r);
    POINT at{int16_t(r.left + 50), int16_t(r.top + 60)};
    ASSERT_TRUE(DropHostFiles(at, {"/tmp/a.tlv", "/tmp/b.tlv", "/tmp/c.tlv"}));
    driver::RunUntilIdle();
    ASSERT_EQ(opened.size(), 3u);
    // Looks for the name and mode, leaving open how the directory before them is spelled.
    EXPECT_NE(opened[0].find("a.tlv 8"), std::string::npos);
    EXPECT_NE(opened[1].find("b.tlv 8"), std::string::npos);
    EXPECT_NE(opened[2].find("c.tlv 8"), std::string::npos);
    opened.clear();
    NewDocumentWindow();
    // Both calls pass a null path on and differ in the mode: 7 for a new document window, 5 as
    // given here.
    OpenDocumentAs(0, 5);
    EXPECT_EQ(opened, (std::vector<std::string>{"(none) 7", "(none) 5"}));
    InstallDocumentLayer(saved);
}

TEST_F(FrameTest, ALinkedDocumentUsesItsParentsFrame) {
    TestFrame* parent = NewFrame();
    TestFrame* child = new TestFrame;
    // Made without FRAME_CREATE_WINDOW, so it has no frame window of its own and relies on the
    // parent's.
    ASSERT_EQ(child->Init(0, 0, 0), 1);
    frames.push_back(child);
    child->LinkToParent(parent);
    EXPECT_EQ(child->Root(), parent);
    EXPECT_EQ(child->MenuList(), parent->MenuList());
    EXPECT_EQ(child->PrinterPort(), parent->PrinterPort());
    child->HandleEvent(MakeTag("UNDO"), 0);
    EXPECT_EQ(parent->events, std::vector<int32_t>{int32_t(MakeTag("UNDO"))});
    EXPECT_EQ(FrontDocument(), parent);
    // Tear-down destroys frames in the order they were made, the parent first, so the child must
    // not be linked to it by then.
    child->UnlinkFromParent();
    EXPECT_EQ(child->Root(), child);
}

TEST_F(FrameTest, TitlesShowTheSecondNameFirst) {
    TestFrame* f = NewFrame();
    EXPECT_EQ(f->IsUntitled(), 1);
    char text[300];
    // GetTitle is given no size, so the caller's buffer must be large enough for the whole title.
    f->GetTitle(text);
    EXPECT_STREQ(text, "Untitled");
    f->SetSubtitle("Walk View");
    f->SetTitle("HOUSE.TLV");
    GetWindowText(f->FrameWindow(), text, sizeof text);
    EXPECT_STREQ(text, "Walk View - HOUSE.TLV");
    EXPECT_EQ(f->IsUntitled(), 0);
}

TEST_F(FrameTest, UntitledFramesAreNumberedWhileTheCounterCounts) {
    // The fixture sets -1, which turns numbering off. From 1, the first title stays bare and the
    // next ones get 2 and 3.
    UntitledCounter = 1;
    const char* expected[] = {"Untitled", "Untitled 2", "Untitled 3"};
    for (const char* e : expected) {
        TestFrame* f = NewFrame(FRAME_CREATE_HIDDEN);
        char text[300];
        f->GetTitle(text);
        EXPECT_STREQ(text, e);
    }
    UntitledCounter = -1;
    TestFrame* f = NewFrame(FRAME_CREATE_HIDDEN);
    char text[300];
    f->GetTitle(text);
    EXPECT_STREQ(text, "Untitled");
    // While off, the counter is not advanced by new frames.
    EXPECT_EQ(UntitledCounter, -1);
}

TEST_F(FrameTest, TheInfoAndGalleryPlacesAreCutFromTheClientArea) {
    TestFrame* f = NewFrame(FRAME_CREATE_HIDDEN);
    Rect client, info, gallery;
    f->ClientRect(&client);
    f->InfoBarRect(&info);
    EXPECT_EQ(info.right, 0);  // the info line is off
    f->GalleryRect(&gallery);
    EXPECT_EQ(gallery.left, client.left);
    EXPECT_EQ(gallery.right, client.left + 204);
    EXPECT_EQ(gallery.top, client.top + 21);
    EXPECT_EQ(gallery.bottom, client.bottom - 1);
    FrameServiceTable on{};
    on.infoLineEnabled = []() -> int16_t { return 1; };
    // Installed between the measurements: the rectangles are worked out at each call and follow
    // the service at once.
    InstallFrameServices(on);
    f->InfoBarRect(&info);
    EXPECT_EQ(info.top, client.bottom - 20);
    EXPECT_EQ(info.bottom, client.bottom);
    f->GalleryRect(&gallery);
    // The 20-pixel info line moves the gallery's bottom up by its height, from 1 to 21 above the
    // client's bottom.
    EXPECT_EQ(gallery.bottom, client.bottom - 21);
}

TEST_F(FrameTest, TheMdiClientFillsTheFrameWhenItIsResized) {
    TestFrame* f = NewFrame(FRAME_CREATE_HIDDEN);
    RECT client, mdi;
    GetClientRect(f->FrameWindow(), &client);
    GetClientRect(f->MdiClient(), &mdi);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(mdi.right, client.right);
    EXPECT_EQ(mdi.bottom, client.bottom);
    MoveWindow(f->FrameWindow(), 10, 10, 400, 300, TRUE);
    GetClientRect(f->FrameWindow(), &client);
    GetClientRect(f->MdiClient(), &mdi);
    EXPECT_EQ(mdi.right, client.right);
    EXPECT_EQ(mdi.bottom, client.bottom);
}

TEST_F(FrameTest, TheFirstDocumentTakesOverTheBaseFramesWindow) {
    TestFrame* base = NewFrame(FRAME_CREATE_HIDDEN);
    Forget(base);
    // Must come before the next frame is made, as that frame looks here for a window to take over.
    SetApplicationDocument(base);
    HWND window = base->FrameWindow(), client = base->MdiClient();
    TestFrame* document = NewFrame();
    EXPECT_EQ(document->FrameWindow(), window);
    EXPECT_EQ(document->MdiClient(), client);
    // The handle has moved, so destroying the base frame later leaves the document's window
    // standing.
    EXPECT_EQ(base->FrameWindow(), 0);
    // Window word 0 holds the frame that gets the window's messages, so it has to be changed along
    // with the handle.
    EXPECT_EQ(reinterpret_cast<O_DocFrame*>(GetWindowLong(window, 0)), document);
    EXPECT_EQ(CurrentDocument(), document);
    EXPECT_EQ(FrameWindowHandle(), window);
    // Commands sent to the window now reach the new frame.
    SendMessage(window, WM_APP_COMMAND, 0, MakeTag("DUPL"));
    EXPECT_EQ(document->events, std::vector<int32_t>{int32_t(MakeTag("DUPL"))});
    // Cleared before the frame is freed, so that the global does not point at freed memory.
    ApplicationDocument = nullptr;
    base->Destroy();
    base->Free();
}

TEST_F(FrameTest, MoveClientToIsTheInverseOfTheClientRectangle) {
    TestFrame* f = NewFrame(FRAME_CREATE_HIDDEN);
    // The last two arguments are the right and bottom edges, not a size: the client becomes 400 x
    // 300.
    f->MoveClientTo(Point{50, 60}, 450, 360);
    Rect client;
    f->ClientRect(&client);
    EXPECT_EQ(client.left, 50);
    EXPECT_EQ(client.top, 60);
    EXPECT_EQ(client.right, 450);
    EXPECT_EQ(client.bottom, 360);
    // While parked only the place it comes back to changes.
    f->Park();
    f->MoveClientTo(Point{10, 20}, 210, 220);
    RECT r;
    GetWindowRect(f->FrameWindow(), &r);
    EXPECT_EQ(r.left, FRAME_PARK_POSITION);
    // Moves the window to the place stored while it was parked.
    f->Unpark();
    f->ClientRect(&client);
    EXPECT_EQ(client.left, 10);
    EXPECT_EQ(client.bottom, 220);
}

}  // namespace

namespace {
// A frame's window word holds the frame, a pane's the pane: neither is taken
// for a window object.
TEST_F(FrameTest, OnlyWindowClassesAnswerAWindowObject) {
    TestFrame* f = NewFrame();
    O_Window* w = NewWindow(f, Rect{0, 0, 100, 80}, WF_CAPTION);
    ASSERT_NE(w, nullptr);
    // The frame's window word holds a pointer too, so a nonzero word alone does not prove that a
    // window is an O_Window.
    EXPECT_EQ(WindowOf(f->FrameWindow()), nullptr);
    EXPECT_EQ(WindowOf(w->Handle()), w);
}
}  // namespace
