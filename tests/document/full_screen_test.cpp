// A walk window moved to full screen and back: its panes and controller
// stay, and it comes back where it was on the screen.
#include <filesystem>
#include <string>

#include "document/document.h"
#include "raster/device_ports.h"
#include "tests/app/framework_fixture.h"

namespace {

// A walk controller whose window the document makes; afterwards its window
// is the one its entry names.
class WalkController : public O_Commander {
public:
    // The document's entry wins over the remembered window, because a switch of window kind
    // replaces the window in the entry. The remembered pointer is updated on the way, so it does
    // not go on naming the old window.
    O_Window* WindowFor(int16_t kind) override {
        for (int32_t i = 0; document && i < document->EntryCount(); ++i)
            if (document->EntryAt(i)->object == this) return window = document->EntryAt(i)->window;
        // Before an entry names this controller, the first call has the document make a window and
        // later calls return that same one.
        if (!window && document) window = document->FrameWindow(kind);
        return window;
    }
    O_Document* document = nullptr;
    O_Window* window = nullptr;
};

// Lets the test reach the controller, which is made inside the document's OpenWindow.
WalkController* g_made = nullptr;

class WalkDocument : public O_Document {
public:
    O_Commander* CreateWalkWindow() override {
        g_made = new WalkController;
        // Set before the controller is handed back, since WindowFor can neither search the entries
        // nor make a window without it.
        g_made->document = this;
        return g_made;
    }
};

class FullScreenTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        char tmpl[] = "/tmp/zs_full_XXXXXX";
        // mkdtemp writes the final name into the template, so it has to be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The path is a member so that its characters stay valid until TearDown clears the
        // override.
        SetWindowsDirectoryOverride(dir.c_str());
        frame = NewFrame();
        doc = new WalkDocument;
        doc->Init(frame);
    }
    void TearDown() override {
        // The document goes before the base fixture is torn down.
        doc->Destroy();
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(dir);
        FrameworkTest::TearDown();
    }
    std::string dir;
    TestFrame* frame = nullptr;
    WalkDocument* doc = nullptr;
};

TEST_F(FullScreenTest, GoesFullScreenAndComesBackWhereItWas) {
    doc->OpenWindow(WindowRequest{{120, 140, 420, 360}, 0, FIXED_ONE, nullptr}, COMMANDER_KIND_WALK_VIEW);
    ASSERT_NE(g_made, nullptr);
    WalkController* walk = g_made;
    ASSERT_NE(walk->window, nullptr);
    TestPane* pane = NewPane();
    walk->window->AddPane(pane);
    // Pending events are run before measuring, here and after the return, so that two settled
    // positions are compared.
    driver::RunUntilIdle();
    Rect before;
    walk->window->GetScreenClientRect(&before);

    // Kept for its address: once the switch has happened it is compared but no longer used as a
    // window.
    O_Window* windowed = walk->window;
    EXPECT_EQ(windowed->Flags(), WF_PALETTE_PLAIN);
    O_Offscreen* device = doc->SwitchWindowKind(walk, 1);
    EXPECT_EQ(device, MainDevice());
    EXPECT_EQ(doc->fullScreen, 1);
    ASSERT_EQ(doc->EntryCount(), 1);
    O_Window* full = doc->EntryAt(0)->window;
    EXPECT_NE(full, windowed);
    EXPECT_EQ(full->Flags(), 0x0220);
    EXPECT_EQ(full->PaneCount(), 1);
    // The very same pane object has moved over; it was not made again.
    EXPECT_EQ(full->PaneAtIndex(0), pane);
    EXPECT_EQ(doc->WindowCount(), 1);  // the old window's closing kept the controller
    // Stored on the screen, as every other placement.
    EXPECT_EQ(doc->savedRect.left, before.left);
    EXPECT_EQ(doc->savedRect.top, before.top);
    EXPECT_EQ(doc->savedRect.right, before.right);

    EXPECT_EQ(doc->SwitchWindowKind(walk, 0), nullptr);
    O_Window* back = doc->EntryAt(0)->window;
    EXPECT_EQ(back->PaneAtIndex(0), pane);
    EXPECT_EQ(back->Flags(), 0x0807);
    driver::RunUntilIdle();
    Rect after;
    back->GetScreenClientRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // The entry is cleared first so that the document, destroyed later in TearDown, holds no
    // pointer to a destroyed window.
    doc->EntryAt(0)->window = nullptr;
    back->Destroy();
}

}  // namespace
