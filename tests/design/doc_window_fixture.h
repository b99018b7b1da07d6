// A headless desktop with the document layer started, a scratch folder for
// document files, and the user's answers scripted: the save-changes and
// discard questions and the Open and Save As dialogs. Alerts are recorded.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "design/design_doc_window.h"
#include "design/design_document.h"
#include "design/document_layer.h"
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "raster/port_services.h"
#include "tests/app/framework_fixture.h"
#include "tests/world/design_fixture.h"

namespace doc_window_fixture {

struct Script {
    std::vector<std::string> alerts;
    std::vector<std::string> saveQuestions;
    std::vector<std::string> discardQuestions;
    std::vector<std::string> dialogs;  // "open" or "save", in order
    int16_t saveAnswer = 2;            // 1 Yes, 2 No, 3 Cancel
    int16_t discardAnswer = 1;         // 1 Yes, 0 No
    std::deque<std::string> choices;   // paths the dialogs answer; "" cancels
    int16_t libraryIndex = -1;
    std::vector<std::string> libraryLookups;
};
// The scripted services are lambdas without captures and plain functions, which cannot reach the
// fixture, so they go through this pointer. SetUp sets it before the first of them is installed.
inline Script* TheScript = nullptr;

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Each call uses up one choice, also an empty one; with none left the dialog is cancelled. The
// kind is recorded either way.
inline BOOL AnswerDialog(const char* kind, void* data) {
    TheScript->dialogs.push_back(kind);
    if (TheScript->choices.empty()) return FALSE;
    std::string path = TheScript->choices.front();
    TheScript->choices.pop_front();
    if (path.empty()) return FALSE;
    auto* ofn = static_cast<OPENFILENAME*>(data);
    // The path must fit in nMaxFile with its NUL, since the offsets below are counted on the whole
    // path.
    snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", path.c_str());
    size_t slash = path.find_last_of('/');
    // For "/tmp/a/PLAN.TLV" the last slash is at 6, so the name starts at 7; the dot is at 11 and
    // the extension starts at 12.
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    ofn->nFileOffset = WORD(name);
    // A dot counts only after the first character of the name. For "/tmp/a.b/PLAN" the dot at 6
    // lies before the name at 9, so the offset is the path's length, 13, where the NUL stands.
    ofn->nFileExtension = WORD(dot != std::string::npos && dot > name ? dot + 1 : path.size());
    return TRUE;
}

class DocWindowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        char tmpl[] = "/tmp/zs_docwin_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        SetWindowsDirectoryOverride(tmpl);
        TheScript = &script;
        // The raster, frame and menu tables are each copied from the one in force and one slot
        // replaced, so their other services stay as they are.
        RasterServiceTable raster = RasterServices;
        raster.showAlert = [](const char* text) { TheScript->alerts.push_back(text); };
        oldRaster = InstallRasterServices(raster);
        FrameServiceTable frames = FrameServices;
        frames.askSaveChanges = [](const char* title) {
            TheScript->saveQuestions.push_back(title);
            return TheScript->saveAnswer;
        };
        InstallFrameServices(frames);
        oldMenus = DocumentMenus;
        DocumentMenuServices menus = DocumentMenus;
        menus.askDiscardChanges = [](const char* name) {
            TheScript->discardQuestions.push_back(name);
            return TheScript->discardAnswer;
        };
        InstallDocumentMenuServices(menus);
        oldLayer = InstallDocumentLayer(DocumentLayerHooks{nullptr, nullptr, OpenDocumentPath});
        oldLibraries = InstallOpenerLibraryHooks(OpenerLibraryHooks{[](const O_FileStream* file) {
            char name[80] = {};
            file->GetFileName(name, sizeof name);
            TheScript->libraryLookups.push_back(name);
            return TheScript->libraryIndex;
        }});
        AnswerCommonDialogs(AnswerDialog);
        // Last, so that whatever the start calls on finds the scripted services in place.
        StartDocumentLayer();
    }

    void TearDown() override {
        // The document windows and the base go while the layer is still running; the saved
        // services come back only after it has stopped.
        CloseAll();
        if (O_DocFrame* base = ApplicationDocument) {
            // Cleared first, so code run by Destroy does not find a base window that is half gone.
            ApplicationDocument = nullptr;
            base->Destroy();
            base->Free();
        }
        StopDocumentLayer();
        FailFileWritesAfter(-1);
        AnswerCommonDialogs(nullptr);
        InstallOpenerLibraryHooks(oldLibraries);
        InstallDocumentLayer(oldLayer);
        InstallDocumentMenuServices(oldMenus);
        InstallRasterServices(oldRaster);
        SetWindowsDirectoryOverride(nullptr);
        TheScript = nullptr;
        FrameworkTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    // Every document window goes, without questions.
    void CloseAll() {
        // Takes the first window each time and relies on its removal to shorten the list; a window
        // that stayed listed would keep the loop running. The base window is not in this list, so
        // TearDown removes it separately.
        while (DocumentList && DocumentList->Count() > 0) {
            O_DocFrame* f = *DocumentList->At<O_DocFrame*>(0);
            f->Destroy();
            f->Free();
        }
    }

    // The design document window in front, or null when only the base is.
    static O_DesignDocWindow* Front() { return dynamic_cast<O_DesignDocWindow*>(FrontDocument()); }
    static int32_t DocumentCount() { return DocumentList ? DocumentList->Count() : 0; }

    static std::string Title(O_DocFrame* w) {
        char text[256] = {};
        w->GetTitle(text);
        return text;
    }

    // A new untitled document holding `boxes` boxes, modified.
    O_DesignDocWindow* NewDocumentWith(int boxes) {
        OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
        O_DesignDocWindow* w = Front();
        // EXPECT with a return, since ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        // Boxes are 5 wide and start 10 apart, so they never touch: box 0 spans 0 to 5, box 1
        // spans 10 to 15.
        for (int i = 0; i < boxes; ++i)
            design_fixture::AddBox(w->model->Root(), 10 * i, 0, 0, 10 * i + 5, 5, 8);
        w->model->SetModified(1);
        return w;
    }

    // A document of `boxes` boxes saved as the file and closed; its bytes.
    std::string MakeDocumentFile(const std::string& name, int boxes = 2) {
        O_DesignDocWindow* w = NewDocumentWith(boxes);
        script.choices.push_back(dir + name);
        EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
        CloseAll();
        // Drops everything recorded and scripted so far, so a test sets its own answers after this
        // call. CloseAll above has closed its other documents too.
        script = Script{};
        return ReadAll(dir + name);
    }

    // The objects under the world root.
    static int32_t ObjectCount(O_DesignDocWindow* w) {
        // -1 tells a missing document from an empty one, which gives 0.
        return w && w->model && w->model->Root() ? w->model->Root()->ChildCount() : -1;
    }

    // The names in the scratch folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // A read-only file needs the file layer to see it so; true when it does.
    bool MakeReadOnly(const std::string& name) {
        std::string path = dir + name;
        if (chmod(path.c_str(), 0444) != 0) return false;
        // The mode alone proves nothing: for root a file of mode 0444 is still writable, so the
        // file layer is asked.
        return MappedFileWritable(path.c_str()) == 0;
    }

    std::string dir;
    Script script;
    RasterServiceTable oldRaster{};
    DocumentMenuServices oldMenus{};
    DocumentLayerHooks oldLayer{};
    OpenerLibraryHooks oldLibraries{};
};

}  // namespace doc_window_fixture
