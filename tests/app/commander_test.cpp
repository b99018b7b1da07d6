// O_Commander: the base answers, forwarding up the chain, the title handed to
// the commander's window, the clipboard test, and the view binding's life.
#include "app/commander.h"

#include <cstring>

#include "app/window.h"
#include "core/stream.h"
#include "tests/app/framework_fixture.h"

namespace {

// A supervisor that records what reaches it.
class RecordingCommander : public O_Commander {
public:
    // Each override records its arguments, adds one to the count and stops there. The total
    // therefore shows how many forwarded calls arrived, whichever method they came through.
    void SetModified(int16_t flag) override { modified = flag; ++calls; }
    void NotifyWindows(void* object, int16_t code) override { notified = object; notifyCode = code; ++calls; }
    O_Preferences* GetPreferences() override { ++calls; return prefs; }
    void OpenWindow(WindowRequest request, int16_t kind) override { opened = request; openedKind = kind; ++calls; }

    int16_t modified = 0;
    void* notified = nullptr;
    int16_t notifyCode = 0;
    O_Preferences* prefs = nullptr;
    WindowRequest opened{};
    int16_t openedKind = 0;
    int calls = 0;
};

// A controller whose window the test gives.
class WindowedCommander : public O_Commander {
public:
    // The kind is recorded even when the window is null, so a test can tell that the question was
    // asked although there was no window to give.
    O_Window* WindowFor(int16_t kind) override { asked = kind; return window; }
    O_Window* window = nullptr;
    int16_t asked = 0;
};

// Gives each commander a new binding of its own, and sets the binding, supervisor and kind before
// Init, so that they are in place when it runs. The caller has to destroy the result; the
// supervisor is only pointed to and needs its own Destroy.
template <typename T>
T* Make(O_Commander* supervisor, int16_t kind = COMMANDER_KIND_DESIGN_VIEW) {
    T* c = new T;
    c->SetBinding(NewViewBinding());
    c->SetSupervisor(supervisor);
    c->SetKind(kind);
    c->Init(nullptr);
    return c;
}

TEST(CommanderTest, TheBaseAnswersNoneAndStoresTheStateCode) {
    O_Commander* c = Make<O_Commander>(nullptr);
    ASSERT_NE(c->Binding(), nullptr);
    // A new binding starts with all its slots at zero.
    for (uintptr_t slot : c->Binding()->slots) EXPECT_EQ(slot, 0u);
    EXPECT_EQ(c->MakePart(c, 3), nullptr);
    EXPECT_EQ(c->WindowFor(COMMANDER_KIND_DESIGN_VIEW), nullptr);
    EXPECT_EQ(c->Prepare(), 0u);
    EXPECT_EQ(c->IsEditing(c), 0);
    EXPECT_EQ(c->Validate(2.5), 0);
    EXPECT_EQ(c->Export(nullptr, 1), EXPORT_UNSUPPORTED);
    EXPECT_EQ(c->HasSelection(), 0);
    EXPECT_EQ(c->SelectionFlags(), 0u);
    EXPECT_EQ(c->StateCode(), 0);
    // The base only stores this code for StateCode to return, and the kind set by Make stays as it
    // was.
    c->SetActiveKind(ACTIVE_OTHER_KIND);
    EXPECT_EQ(c->StateCode(), ACTIVE_OTHER_KIND);
    EXPECT_EQ(c->GetKind(), COMMANDER_KIND_DESIGN_VIEW);
    // A commander without a title answers an empty string and not null, so callers can use the
    // result directly.
    EXPECT_STREQ(c->Title(), "");
    c->Destroy();
}

TEST(CommanderTest, ForwardingSlotsReachTheSupervisorWithTheirArguments) {
    RecordingCommander* document = Make<RecordingCommander>(nullptr, COMMANDER_KIND_DOCUMENT);
    document->prefs = reinterpret_cast<O_Preferences*>(document);  // any non-null marker
    O_Commander* view = Make<O_Commander>(document);

    view->SetModified(1);
    EXPECT_EQ(document->modified, 1);
    int object = 0;
    view->NotifyWindows(&object, NOTIFY_OBJECT_GOING);
    EXPECT_EQ(document->notified, &object);
    EXPECT_EQ(document->notifyCode, NOTIFY_OBJECT_GOING);
    EXPECT_EQ(view->GetPreferences(), document->prefs);
    // The fields all hold different values, so one that was dropped or swapped on the way up would
    // show in the checks below.
    WindowRequest request{Rect{1, 2, 300, 200}, 77, FIXED_ONE * 2, &object};
    view->OpenWindow(request, COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(document->openedKind, COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(document->opened.rect.right, 300);
    EXPECT_EQ(document->opened.reserved, 77);
    EXPECT_EQ(document->opened.zoom, FIXED_ONE * 2);
    EXPECT_EQ(document->opened.object, &object);
    // SetModified, NotifyWindows, GetPreferences and OpenWindow have each reached the document
    // once.
    EXPECT_EQ(document->calls, 4);

    // The notices of the chain are not forwarded by the base.
    view->Broadcast(uintptr_t(view), 1, 2, 3);
    view->Notify(uintptr_t(view), 1, 2, 3);
    EXPECT_EQ(document->calls, 4);
    // The view goes first because it still points to the document as its supervisor.
    view->Destroy();
    document->Destroy();
}

// Without a supervisor, and on a document that is its own supervisor, the
// forwarding slots do nothing (a document class that does not override one
// must not call itself without end).
TEST(CommanderTest, ForwardingStopsWithoutASupervisorOrAtItself) {
    O_Commander* alone = Make<O_Commander>(nullptr);
    O_Commander* document = Make<O_Commander>(nullptr, COMMANDER_KIND_DOCUMENT);
    document->SetSupervisor(document);
    WindowRequest request{Rect{0, 0, 10, 10}, 0, FIXED_ONE, nullptr};
    for (O_Commander* c : {alone, document}) {
        c->SetModified(1);
        c->NotifyWindows(c, 1);
        // With no one above to ask, the answer is null, so a caller must be ready to get no
        // preferences.
        EXPECT_EQ(c->GetPreferences(), nullptr);
        c->OpenWindow(request, COMMANDER_KIND_WALK_VIEW);
    }
    alone->Destroy();
    document->Destroy();
}

TEST(CommanderTest, CanPasteWhenTheClipboardStreamHoldsSomething) {
    O_Commander* c = Make<O_Commander>(nullptr);
    O_Stream* clipboard = new O_Stream;
    // The stream is open but still empty, and an open stream alone is not enough for pasting. One
    // byte written to it changes the answer to 1.
    ASSERT_EQ(clipboard->Init(STREAM_WRITE), 0);
    EXPECT_EQ(c->CanPaste(clipboard), 0);
    uint8_t byte = 7;
    ASSERT_EQ(clipboard->Transfer(&byte, 1), STREAM_OK);
    EXPECT_EQ(c->CanPaste(clipboard), 1);
    // A missing clipboard stream counts as an empty one.
    EXPECT_EQ(c->CanPaste(nullptr), 0);
    clipboard->Destroy();
    c->Destroy();
}

using CommanderWindowTest = FrameworkTest;

TEST_F(CommanderWindowTest, SetTitleStoresTheTextAndGivesItToTheWindowOfItsKind) {
    O_Window* window = NewWindow(NewFrame(), Rect{10, 10, 200, 120}, WF_CAPTION);
    ASSERT_NE(window->Handle(), HWND(0));
    WindowedCommander* c = Make<WindowedCommander>(nullptr, COMMANDER_KIND_WALK_VIEW);
    char text[64];

    c->SetTitle("Walk");  // no window yet: only stored
    // The window is looked up by the commander's own kind, and a null answer does not stop the
    // title from being stored.
    EXPECT_EQ(c->asked, COMMANDER_KIND_WALK_VIEW);
    c->GetTitle(text);
    EXPECT_STREQ(text, "Walk");

    c->window = window;
    // Gives the window a different text first, so that the stored title can be seen coming back.
    SetWindowText(window->Handle(), "Other");
    c->SetTitle(nullptr);  // re-applies the stored title
    GetWindowText(window->Handle(), text, sizeof text);
    EXPECT_STREQ(text, "Walk");
    EXPECT_STREQ(c->Title(), "Walk");

    c->SetTitle("Plan");
    GetWindowText(window->Handle(), text, sizeof text);
    EXPECT_STREQ(text, "Plan");

    char longText[400];
    std::memset(longText, 'x', sizeof longText - 1);
    longText[sizeof longText - 1] = 0;
    // The text has 399 characters and the stored title keeps the first 255. Longer titles are cut
    // without an error, so code that compares titles has to allow for this.
    c->SetTitle(longText);
    EXPECT_EQ(std::strlen(c->Title()), 255u);
    // The commander is destroyed while the window it points to still exists.
    c->Destroy();
    window->Destroy();
}

}  // namespace
