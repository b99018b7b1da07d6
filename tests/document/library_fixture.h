// Library files in a scratch folder, listed as the library folders would
// list them, a document window to show them in, and a stand-in gallery
// window (kind 70) made through the model, as the galleries make theirs.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <tuple>
#include <utility>
#include <iterator>
#include <string>
#include <vector>

#include "app/commander.h"
#include "app/file_stream.h"
#include "app/window.h"
#include "core/array.h"
#include "document/doc_window.h"
#include "document/document_menus.h"
#include "document/gallery_strip.h"
#include "document/library_doc_window.h"
#include "document/library_document.h"
#include "document/library_folders.h"
#include "platform/commdlg.h"
#include "raster/port_services.h"
#include "tests/app/framework_fixture.h"
#include "tests/app/scratch_folder.h"
#include "tests/document/chunk_bytes.h"

namespace library_fixture {

using chunk_bytes::Bytes;
using chunk_bytes::Chunk;
using chunk_bytes::Text;
using chunk_bytes::U32;
using chunk_bytes::operator+;

// A library of items with these bodies (odd lengths get their pad byte).
inline Bytes LibraryBytes(const std::vector<std::string>& bodies) {
    Bytes inside = Text("TCLP");
    for (const std::string& b : bodies) inside = inside + Chunk("FORM", Text("TCLP") + Bytes(b.begin(), b.end()));
    return Chunk("CAT ", inside);
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The gallery window's controller: its window is the model's kind-70 frame
// window, as the galleries' is.
class StandInGallery : public O_Commander {
public:
    void Init(O_Object* owner) override {
        O_Commander::Init(owner);
        window = static_cast<O_Document*>(Supervisor())->FrameWindow(COMMANDER_KIND_GALLERY);
    }
    O_Window* WindowFor(int16_t) override { return window; }
    void Notify(uintptr_t, int16_t type, int16_t reason, int16_t) override {
        notices.push_back(std::to_string(type) + "," + std::to_string(reason));
    }
    O_Window* window = nullptr;
    std::vector<std::string> notices;
};

inline O_Commander* MakeStandInGallery(O_Document*) { return new StandInGallery; }

struct Recorded {
    std::vector<std::string> strips;  // "current 1", "reset 0", "reserve 1 20"...
    std::vector<std::string> alerts;
    std::vector<std::string> asked;   // save-changes questions
    int16_t saveAnswer = 2;           // No
};
inline Recorded* Record = nullptr;

class LibraryTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Record = &recorded;
        RasterServiceTable raster{};
        raster.showAlert = [](const char* text) { Record->alerts.push_back(text); };
        InstallRasterServices(raster);
        FrameServiceTable frames{};
        frames.askSaveChanges = [](const char* title) {
            Record->asked.push_back(title);
            return Record->saveAnswer;
        };
        InstallFrameServices(frames);
        GalleryStripServices s = DefaultGalleryStripServices();
        s.resetStrips = [](int16_t kind) { Record->strips.push_back("reset " + std::to_string(kind)); };
        s.reserveCells = [](int16_t kind, int16_t n) {
            Record->strips.push_back("reserve " + std::to_string(kind) + " " + std::to_string(n));
        };
        s.setCurrentStrips = [](int16_t kind) { Record->strips.push_back("current " + std::to_string(kind)); };
        previousStrips = InstallGalleryStripServices(s);
        previousMaker = InstallGalleryWindowMaker(MakeStandInGallery);
    }
    void TearDown() override {
        AnswerCommonDialogs(nullptr);
        // Library windows go with the window that holds them, as a design
        // window's Destroy takes them.
        for (O_DocFrame* f : frames)
            if (O_DocWindow* w = AsDocWindow(f)) w->DestroyGalleries();
        // The base window last: the others' Destroy looks at it.
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            if (frames[i] == ApplicationDocument) std::swap(frames[i], frames.back());
        FrameworkTest::TearDown();
        FreeLibraryFolders();
        InstallGalleryWindowMaker(previousMaker);
        InstallGalleryStripServices(previousStrips);
        InstallRasterServices(DefaultRasterServices());
        Record = nullptr;
        folder.Remove();
    }

    // Library files in 2GALLERY and 3GALLERY of the scratch folder, listed;
    // a name listed without a file is one whose set-up fails.
    void MakeLists(const std::vector<std::string>& threeD, const std::vector<std::string>& twoD,
                   const std::vector<std::string>& missing = {}) {
        TwoDGalleryList = NewArray(0, sizeof(O_FileStream*), 8);
        ThreeDGalleryList = NewArray(0, sizeof(O_FileStream*), 8);
        TextureLibraryList = NewArray(0, sizeof(O_FileStream*), 8);
        for (auto [list, names, sub] : {std::tuple{ThreeDGalleryList, &threeD, "3GALLERY"},
                                        std::tuple{TwoDGalleryList, &twoD, "2GALLERY"}}) {
            std::string host = folder.host + sub + "/";
            ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
            for (const std::string& name : *names) WriteAll(host + name + ".AMB", LibraryBytes({name, "BODY"}));
            ScanFolderIntoList(list, (folder.dir + sub).c_str(), nullptr, LIBRARY_TYPE_CODE);
            for (int32_t i = 0; i < list->Count(); ++i)
                for (const std::string& gone : missing)
                    if ((*list->At<O_FileStream*>(i))->name == gone) std::remove((host + gone + ".AMB").c_str());
        }
    }
    // The index of the listed library of that name.
    static int16_t IndexOf(O_Array* list, const char* name) {
        for (int32_t i = 0; i < list->Count(); ++i)
            if (std::string((*list->At<O_FileStream*>(i))->name) == name) return int16_t(i);
        return -1;
    }
    // A shown document window with a frame, as a design window has.
    O_DocWindow* NewDocWindow() {
        auto* w = new O_DocWindow;
        EXPECT_EQ(w->InitWith(0, nullptr, FRAME_CREATE_WINDOW), 1);
        frames.push_back(w);
        return w;
    }
    // The hidden base window: no frame, not listed.
    O_DocWindow* NewBaseWindow() {
        auto* w = new O_DocWindow;
        EXPECT_EQ(w->InitWith(6, nullptr, 1), 1);
        O_DocFrame* self = w;
        int32_t at = DocumentList->Find(&self);
        if (at >= 0) DocumentList->Delete(at);
        SetApplicationDocument(w);
        frames.push_back(w);
        return w;
    }

    ScratchFolder folder{"zs_library"};
    Recorded recorded;
    GalleryStripServices previousStrips{};
    GalleryWindowMaker previousMaker = nullptr;
};

}  // namespace library_fixture
