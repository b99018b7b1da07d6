// The document layer's start and stop, the library-folder hooks it calls and
// what the program's installation of the layer puts in place.
#include "design/document_layer.h"

#include "core/stream.h"
#include "render/scratch_pools.h"
#include "tests/design/doc_window_fixture.h"
#include "world/texture_library.h"

namespace {

using namespace doc_window_fixture;

std::vector<std::string>* Calls = nullptr;

class DocumentLayerTest : public DocWindowTest {
protected:
    // The layer stopped and its base window gone, as at the program's end.
    static void StopWithBase() {
        StopDocumentLayer();
        O_DocFrame* base = ApplicationDocument;
        ApplicationDocument = nullptr;
        if (base) {
            base->Destroy();
            base->Free();
        }
    }
};

TEST_F(DocumentLayerTest, StartMakesTheSharedPartsOfEveryDocument) {
    auto* base = dynamic_cast<O_DocWindow*>(ApplicationDocument);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetWindowKind(), WINDOW_KIND_BASE);
    EXPECT_EQ(base->FrameWindow(), HWND(0));
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(UntitledCounter, -1);
    EXPECT_EQ(ProgramCreatorCode, 0x20544C20u);
    ASSERT_NE(ClipboardStream, nullptr);
    EXPECT_EQ(ClipboardStream->GetMode(), STREAM_WRITE);
    EXPECT_EQ(ClipboardStream->GetPosition(), 0);
    EXPECT_NE(TheTextureLibrary, nullptr);
    EXPECT_TRUE(TextureScratchReady());
    // No library folders: the shared texture lists are there, empty.
    ASSERT_NE(sharedTextures, nullptr);
    ASSERT_NE(pictureTextures, nullptr);
    EXPECT_EQ(pictureTextures->Count(), 0);

    StopDocumentLayer();
    EXPECT_EQ(ClipboardStream, nullptr);
    EXPECT_EQ(TheTextureLibrary, nullptr);
    EXPECT_FALSE(TextureScratchReady());
    EXPECT_EQ(sharedTextures, nullptr);
    // The base window goes with the frames, not with the layer.
    EXPECT_EQ(ApplicationDocument, base);
    ApplicationDocument = nullptr;
    base->Destroy();
    base->Free();
    StartDocumentLayer();
}

TEST_F(DocumentLayerTest, TheGalleriesFoldersAndStripsComeAndGoThroughTheirHooks) {
    StopWithBase();

    std::vector<std::string> calls;
    Calls = &calls;
    LibraryFolderHooks old = InstallLibraryFolderHooks(LibraryFolderHooks{
        [] { Calls->push_back(ApplicationDocument ? "strips after base" : "strips"); },
        [] { Calls->push_back(ApplicationDocument && TheTextureLibrary ? "scan after base" : "scan"); },
        [] { Calls->push_back("free folders"); }, [] { Calls->push_back("free strips"); }});
    StartDocumentLayer();
    EXPECT_EQ(calls, (std::vector<std::string>{"strips", "scan after base"}));
    StopWithBase();
    EXPECT_EQ(calls, (std::vector<std::string>{"strips", "scan after base", "free folders", "free strips"}));
    InstallLibraryFolderHooks(old);
    Calls = nullptr;
    StartDocumentLayer();
}

TEST_F(DocumentLayerTest, TheProgramsInstallationOpensFilesAndAnswersTheMenus) {
    MakeDocumentFile("PLAN.TLV", 2);
    DocumentMenuServices menus = DocumentMenus;
    menus.exportDocument = [](O_DocFrame*, int16_t, int16_t) {};
    InstallDocumentMenuServices(menus);

    InstallDesignDocumentLayer();
    // Another layer's slot stays as it was.
    EXPECT_EQ(DocumentMenus.exportDocument, menus.exportDocument);
    EXPECT_EQ(DocumentMenus.clipboardStream(), ClipboardStream);
    EXPECT_EQ(DocumentMenus.windowKind(ApplicationDocument), WINDOW_KIND_BASE);

    // A file named on the command line or dropped on a frame.
    OpenDocumentFile((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Title(Front()), "PLAN.TLV");
    EXPECT_EQ(DocumentMenus.windowKind(Front()), WINDOW_KIND_DESIGN);

    // File New: a new empty window after the front one is closed.
    Front()->fileMenu->Command(FILE_NEW, 0);
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->IsEmptyDocument(), 1);
    EXPECT_EQ(DocumentCount(), 1);
}

}  // namespace
