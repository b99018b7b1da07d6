// The plain document window (the hidden base window): its set-up, its file
// named after its title, the Open modes it passes on, the view kind it keeps
// from the model's answers, and the parts its teardown frees.
#include "document/doc_window.h"

#include <string>
#include <vector>

#include "app/file_stream.h"
#include "document/document.h"
#include "document/document_menus.h"
#include "platform/pool.h"
#include "tests/app/framework_fixture.h"

namespace {

// The opener hook below captures nothing, so it reaches the running test's list through this
// pointer. SetUp aims it at the fixture's `opened` and TearDown clears it.
std::vector<int16_t>* OpenedModes = nullptr;

// A model whose answer to the window's notices the test sets.
class AnsweringModel : public O_Document {
public:
    // Gives the same answer whatever the window and notice, so a test steers the window's view
    // kind by setting `answer` before it sends a notice.
    int16_t CloseWindowEntry(O_Window*, int16_t) override { return answer; }
    int16_t answer = -1;
};

class DocWindowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        OpenedModes = &opened;
        oldLayer = InstallDocumentLayer(DocumentLayerHooks{
            nullptr, nullptr, [](const char* path, int16_t mode) {
                // The file modes passed on by the window carry no path, so a path arriving here
                // fails the test.
                EXPECT_EQ(path, nullptr);
                OpenedModes->push_back(mode);
            }});
    }
    // The windows go first, while the test's hooks and the framework are still in place. Destroy
    // tears a window down and Free then gives back the object itself, so both are called, in that
    // order.
    void TearDown() override {
        for (O_DocWindow* w : windows) {
            w->Destroy();
            w->Free();
        }
        InstallDocumentLayer(oldLayer);
        OpenedModes = nullptr;
        FrameworkTest::TearDown();
    }
    // A window without a frame of its own, as the base window is made.
    O_DocWindow* NewBaseWindow(O_FileStream* file = nullptr) {
        auto* w = new O_DocWindow;
        // A function that returns a value cannot use ASSERT, so a failed set-up is only reported
        // here and the window is still listed for TearDown.
        EXPECT_EQ(w->InitWith(OPEN_NEW_UNTITLED, file, 1), 1);
        windows.push_back(w);
        return w;
    }
    // The extension is given without its dot: "PLAN" and "TLV" make PLAN.TLV. The window that
    // receives the file frees it, so callers keep no pointer for cleaning up.
    static O_FileStream* NamedFile(const char* name, const char* ext) {
        auto* f = new O_FileStream;
        f->Init(FILE_MODE_NO_DIALOG, 0, 0, "", "");
        f->SetPathParts("/tmp/", name, ext);
        return f;
    }

    std::vector<int16_t> opened;
    std::vector<O_DocWindow*> windows;
    DocumentLayerHooks oldLayer{};
};

TEST_F(DocWindowTest, TheBaseWindowHasMenusButNoDocumentAndNoGalleries) {
    O_DocWindow* w = NewBaseWindow();
    EXPECT_EQ(w->GetWindowKind(), WINDOW_KIND_BASE);
    EXPECT_EQ(w->FrameWindow(), HWND(0));
    ASSERT_NE(w->fileMenu, nullptr);
    ASSERT_NE(w->editMenu, nullptr);
    EXPECT_EQ(w->fileMenu->document, nullptr);
    EXPECT_EQ(w->editMenu->document, nullptr);
    ASSERT_EQ(w->MenuList()->Count(), 2);
    EXPECT_EQ(w->MenuList()->MenuAt(0), w->fileMenu);
    EXPECT_EQ(w->MenuList()->MenuAt(1), w->editMenu);
    char subtitle[256];
    w->GetSubtitle(subtitle);
    EXPECT_STREQ(subtitle, "Zabe Sarnoth");
    EXPECT_EQ(w->gallery2D, nullptr);
    EXPECT_EQ(w->gallery3D, nullptr);
    EXPECT_EQ(w->gallery2DIndex, -1);
    EXPECT_EQ(w->gallery3DIndex, -1);
    EXPECT_EQ(w->activeGallery, GALLERY_2D);
    EXPECT_EQ(w->ActiveGallery(), nullptr);
    EXPECT_EQ(w->ViewKind(), VIEW_KIND_NONE);
    // Without a model: never modified, always empty.
    EXPECT_EQ(w->IsModified(), 0);
    EXPECT_EQ(w->IsEmptyDocument(), 1);
}

TEST_F(DocWindowTest, OpenPassesTheFileModesToTheOpener) {
    O_DocWindow* w = NewBaseWindow();
    // Five modes go in and three come out. OPEN_NEW_UNTITLED and OPEN_EMPTY sit between the
    // others, so the list compared below also shows that they are dropped without disturbing the
    // order.
    for (int16_t mode : {OPEN_REVERT, OPEN_WITH_DIALOG, OPEN_NEW_UNTITLED, OPEN_EMPTY, OPEN_GIVEN_FILE})
        EXPECT_EQ(w->Open(mode), 0);
    EXPECT_EQ(opened, (std::vector<int16_t>{OPEN_REVERT, OPEN_WITH_DIALOG, OPEN_GIVEN_FILE}));
}

TEST_F(DocWindowTest, TheTitleNamesTheFile) {
    O_DocWindow* w = NewBaseWindow(NamedFile("PLAN", "TLV"));
    ASSERT_NE(w->File(), nullptr);
    // The file began as PLAN.TLV, so the name read back can only have come from the title.
    w->SetTitle("HOUSE.TLV");
    char name[80];
    w->File()->GetFileName(name, sizeof name);
    EXPECT_STREQ(name, "HOUSE.TLV");
    char title[256];
    w->GetTitle(title);
    EXPECT_STREQ(title, "HOUSE.TLV");
    EXPECT_EQ(w->IsUntitled(), 0);
}

TEST_F(DocWindowTest, TheViewKindFollowsTheModelsAnswers) {
    O_DocWindow* w = NewBaseWindow();
    auto* model = new AnsweringModel;
    model->Init(w);
    w->model = model;
    struct Case {
        int16_t answer;
        int16_t kind;
    };
    // -1: the model leaves the kind as it was.
    const Case cases[] = {{64, 64}, {-1, 64}, {62, 62}, {67, 67}};
    // The cases build on each other: the 64 expected for the answer -1 is the kind left by the
    // case before it, so their order matters.
    for (const Case& c : cases) {
        model->answer = c.answer;
        w->WindowNotify(nullptr, WN_ACTIVATED);
        EXPECT_EQ(w->ViewKind(), c.kind) << c.answer;
    }
    EXPECT_EQ(w->IsModified(), 0);
    model->SetModified(1);
    EXPECT_EQ(w->IsModified(), 1);
    // The test made the model and destroys it itself. Detaching it first keeps the window, which
    // lives until TearDown, from holding a pointer to a destroyed model.
    w->model = nullptr;
    model->Destroy();
}

TEST_F(DocWindowTest, AWindowGivesBackEverythingItMade) {
    // Counted before the file and the window are made, so the blocks of both must come back. This
    // window is kept out of `windows`, because TearDown would destroy it a second time.
    uint64_t blocks = PoolUsedBlocks();
    auto* w = new O_DocWindow;
    ASSERT_EQ(w->InitWith(OPEN_NEW_UNTITLED, NamedFile("PLAN", "TLV"), 1), 1);
    w->Destroy();
    w->Free();
    EXPECT_EQ(PoolUsedBlocks(), blocks);
}

}  // namespace
