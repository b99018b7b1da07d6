// Snapshot and the Export submenu: the running number of the proposed name,
// the remembered format, the folder of the last export, the export area and
// movie range kept in the preferences, the file's open and close around the
// document's Export, and a BMP snapshot that an outside reader takes.
#include "document/document_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/file_stream.h"
#include "app/progress.h"
#include "document/document.h"
#include "document/document_menus.h"
#include "document/preferences.h"
#include "media/bmp_writer.h"
#include "platform/commdlg.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"
#include "tests/app/framework_fixture.h"
#include "tests/app/scratch_folder.h"

namespace {

// Filled by the alert hook, which captures nothing and so needs a global. SetUp empties it for
// each test.
std::vector<std::string> Alerts;

TEST(ParseExportCounter, ReadsTheNumberAfterTheLastDashAsPercentIReadsIt) {
    const struct {
        const char* name;
        int16_t counter;
        const char* left;
    } cases[] = {
        {"HOUSE", 0, "HOUSE"},
        {"HOUSE-7", 7, "HOUSE"},
        {"HOUSE-010", 8, "HOUSE"},   // octal
        {"HOUSE-08", 0, "HOUSE"},    // the octal read stops at 8
        {"HOUSE-", 0, "HOUSE"},      // no digit: 0, and the name is still cut
        {"HOUSE-7a", 0, "HOUSE-7a"}, // not all digits: left alone
        {"A-B-12", 12, "A-B"},
        {"-3", 3, ""},
        // Past the highest running number the counter stays at the limit,
        // so the suffix never grows beyond "-32767".
        {"HOUSE-32767", 32767, "HOUSE"},
        {"HOUSE-99999", 32767, "HOUSE"},
        {"HOUSE-99999999999999999999", 32767, "HOUSE"},
    };
    for (const auto& c : cases) {
        // The parser cuts the name in place, so each literal is copied into a writable buffer
        // first. The counter comes back as the result and the shortened name stays in the buffer.
        char name[64];
        std::snprintf(name, sizeof name, "%s", c.name);
        EXPECT_EQ(ParseExportCounter(name), c.counter) << c.name;
        EXPECT_STREQ(name, c.left) << c.name;
    }
}

// A document whose Export records what reached it and writes a few bytes
// into an open file (a 4 x 3 BMP when asked).
class ExportingDocument : public O_Document {
public:
    // Notes the path, format and open state at the moment of the call, since the file is closed
    // and the progress window gone by the time a test looks. A record reads like the folder, then
    // "HOUSE.BMP#10 open".
    int16_t Export(O_FileStream* file, int16_t format) override {
        char name[80] = {};
        file->GetFileName(name, sizeof name);
        calls.push_back(std::string(file->directory) + name + "#" + std::to_string(format) +
                        (file->IsOpen() ? " open" : " closed"));
        // Emptied on each call, so a format that shows no progress window leaves "" and not the
        // text of the export before it.
        progress.clear();
        if (ProgressPane) {
            for (int line : {1, 2}) {
                // A line without a text counts as empty but still gets its bar: "Writing: P.PIC",
                // no second line and a total of -1 give "Writing: P.PIC||-1".
                O_StaticText* text = ProgressPane->Line(line);
                progress += (text && text->Text() ? text->Text() : std::string()) + "|";
            }
            progress += std::to_string(ProgressPane->total);
        }
        // Some formats arrive with the file still closed. Those calls are recorded, but nothing is
        // written.
        if (!file->IsOpen()) return result;
        if (writeBmp) {
            auto* port = new O_Offscreen;
            port->Init(Rect{0, 0, 4, 3}, 32, nullptr);
            port->SetPixel(0, 0, Colour{0xFFFF, 0, 0});
            auto* writer = new O_BmpWriter;
            writer->Init(file, port);
            writer->Write();
            // The writer was given the port and the file, so it goes before the port. The file
            // belongs to the caller and stays open.
            writer->Delete();
            port->Delete();
        } else {
            char bytes[] = "PICTURE";
            // Seven bytes are the letters without the closing zero.
            file->Transfer(bytes, 7);
        }
        return result;
    }
    std::vector<std::string> calls;
    std::string progress;  // the progress window's lines and total, while exporting
    int16_t result = 0;
    bool writeBmp = false;
};

// Stands in for the main frame, whose design and walk windows decide the BMP export area. Both are
// null unless a test sets them.
class ExportFrame : public TestFrame {
public:
    O_Window* GetDesignWindow() override { return design; }
    O_Window* GetWalkWindow() override { return walk; }
    O_Window* design = nullptr;
    O_Window* walk = nullptr;
};

class ExportTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RasterServiceTable s{};
        s.showAlert = [](const char* text) { Alerts.push_back(text); };
        InstallRasterServices(s);
        Alerts.clear();
        ClearExportMemory(&memory);
        model = new ExportingDocument;
        model->Init(nullptr);
        window = new ExportFrame;
        ASSERT_EQ(window->Init(0, 0, FRAME_CREATE_WINDOW), 1);
        frames.push_back(window);
        window->SetTitle("PLAN.TLV");
        // Until a test names an answer, a dialog is cancelled, though it is still counted in
        // `dialogs`.
        AnswerWith("");
    }
    void TearDown() override {
        // The installed callback holds `this`, so it is removed before the fixture goes away.
        AnswerCommonDialogs(nullptr);
        model->Destroy();
        folder.Remove();
        InstallRasterServices(DefaultRasterServices());
        FrameworkTest::TearDown();
    }
    // The next Save As dialogs choose these names in the scratch folder
    // ("" cancels); every dialog shown is counted.
    void AnswerWith(std::vector<std::string> names) {
        // The callback outlives this call, so the names and the position in them are shared data
        // it keeps alive. A new AnswerWith starts at its own first name, while `dialogs` and
        // `offered` go on growing through the whole test.
        auto list = std::make_shared<std::vector<std::string>>(std::move(names));
        auto next = std::make_shared<size_t>(0);
        AnswerCommonDialogs([this, list, next](const char*, void* data) -> BOOL {
            auto* ofn = static_cast<OPENFILENAME*>(data);
            ++dialogs;
            size_t at = (*next)++;
            // Read before the buffer is overwritten below: at this point it still holds the name
            // that the command proposes.
            offered.push_back(ofn->lpstrFile);
            // Once the names run out, further dialogs are cancelled, so an unexpected dialog
            // exports nothing.
            std::string name = at < list->size() ? (*list)[at] : "";
            if (name.empty()) return FALSE;
            // A name with a backslash is taken as a full path. Any other name goes into the
            // scratch folder.
            std::string path = name.find('\\') == std::string::npos ? folder.dir + name : name;
            std::strcpy(ofn->lpstrFile, path.c_str());
            // The dialog's caller finds the parts of the path by these offsets. For
            // "C:\X\HOUSE.BMP" the last backslash is at 4 and the dot at 10, so the name starts at
            // 5 and the extension at 11. A dot before the last backslash belongs to a folder, and
            // the extension offset is then the end of the path.
            size_t slash = path.rfind('\\');
            size_t dot = path.rfind('.');
            ofn->nFileOffset = WORD(slash + 1);
            ofn->nFileExtension = WORD(dot == std::string::npos || dot < slash ? path.size() : dot + 1);
            return TRUE;
        });
    }
    void AnswerWith(const char* name) { AnswerWith(std::vector<std::string>{name}); }
    // Differs from Export only in the format argument: EXPORT_REMEMBERED takes the format from the
    // preferences, and a number already reached lets the command skip the dialog.
    int16_t Snapshot() { return ExportDocument(window, model, &memory, 1, EXPORT_REMEMBERED); }
    int16_t Export(int16_t format) { return ExportDocument(window, model, &memory, 1, format); }
    O_ExportPrefs* Prefs() { return GetPrefGroupAs<O_ExportPrefs>(model->GetPreferences(), 8); }
    // `host` and `dir` name the same scratch folder, the first as the host's file calls want it,
    // the second as the dialogs and the document see it.
    bool Exists(const std::string& name) const {
        struct stat info;
        return stat((folder.host + name).c_str(), &info) == 0;
    }
    // Builds the record expected from ExportingDocument::Export for a format that gets an open
    // file. Formats that arrive closed need their text spelled out.
    std::string Call(const std::string& name, int16_t format = EXPORT_BMP) const {
        return folder.dir + name + "#" + std::to_string(format) + " open";
    }

    ScratchFolder folder{"zs_export"};
    ExportMemory memory;
    ExportingDocument* model = nullptr;
    ExportFrame* window = nullptr;
    int dialogs = 0;
    std::vector<std::string> offered;
};

TEST_F(ExportTest, SnapshotsAfterTheFirstAreNumberedInTheChosenFolderWithoutADialog) {
    AnswerWith("HOUSE.BMP");
    EXPECT_EQ(Snapshot(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offered[0], "PLAN.BMP");  // the window's title proposes the name
    // The counter is the number the next snapshot will use: 1 after the unnumbered HOUSE.BMP, 3
    // after HOUSE-2.BMP. The remembered name stays "HOUSE", without any suffix.
    EXPECT_EQ(memory.counter, 1);
    EXPECT_STREQ(memory.lastName, "HOUSE");
    Snapshot();
    Snapshot();
    EXPECT_EQ(dialogs, 1);
    // The later files go where the first went, not to the working folder.
    EXPECT_EQ(model->calls, (std::vector<std::string>{Call("HOUSE.BMP"), Call("HOUSE-1.BMP"), Call("HOUSE-2.BMP")}));
    EXPECT_TRUE(Exists("HOUSE-2.BMP"));
    EXPECT_EQ(memory.counter, 3);
    EXPECT_STREQ(memory.lastName, "HOUSE");
    EXPECT_EQ(Prefs()->exportFormat, EXPORT_BMP);
}

TEST_F(ExportTest, AChosenNumberedNameContinuesFromItsNumber) {
    const struct {
        const char* chosen;
        const char* next;
        int16_t counter;
    } cases[] = {
        {"HOUSE-7.BMP", "HOUSE-8.BMP", 8},
        {"HOUSE-010.BMP", "HOUSE-9.BMP", 9},   // 010 is octal 8
        {"HOUSE-08.BMP", "HOUSE-1.BMP", 1},    // only the 0 is read
        {"ABCDEFGH.BMP", "ABCDEF-1.BMP", 1},   // the number overwrites the end
    };
    // In the last case the name is held to eight characters: "-1" takes two of them, so "ABCDEFGH"
    // keeps six and becomes "ABCDEF-1".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        model->calls.clear();
        AnswerWith(c.chosen);
        Export(EXPORT_BMP);
        // The only answer was used up by the Export above. Had this snapshot asked, it would have
        // been cancelled and just one call recorded, so the count of two shows that no dialog
        // came.
        Snapshot();
        ASSERT_EQ(model->calls.size(), 2u);
        EXPECT_EQ(model->calls[1], Call(c.next));
        EXPECT_EQ(memory.counter, c.counter + 1);
    }
}

TEST_F(ExportTest, ANumberedSnapshotPassesOverFilesThatExist) {
    AnswerWith("HOUSE.BMP");
    Snapshot();
    // The counter stands at 1, and the numbers 1 and 2 are now taken. The snapshot must move on to
    // 3 and leave the counter at 4.
    std::ofstream(folder.host + "HOUSE-1.BMP") << "EARLIER";
    std::ofstream(folder.host + "HOUSE-2.BMP") << "EARLIER";
    Snapshot();
    EXPECT_EQ(model->calls.back(), Call("HOUSE-3.BMP"));
    std::ifstream earlier(folder.host + "HOUSE-1.BMP");
    std::string text;
    earlier >> text;
    EXPECT_EQ(text, "EARLIER");
    EXPECT_EQ(memory.counter, 4);
}

TEST_F(ExportTest, TheHighestNumberIsWrittenOnceThenTheDialogAsks) {
    // The first name answers the Export. The second waits for the dialog that the last snapshot
    // has to show.
    AnswerWith({"H-32766.BMP", "OTHER.BMP"});
    Export(EXPORT_BMP);
    EXPECT_EQ(memory.counter, 32767);
    Snapshot();
    EXPECT_EQ(model->calls.back(), Call("H-32767.BMP"));
    // 32767 is the highest value an int16_t holds, so the counter stays there instead of moving
    // on. The file for that number now exists, which is what sends the next snapshot to the
    // dialog.
    EXPECT_EQ(memory.counter, 32767);
    EXPECT_EQ(dialogs, 1);
    Snapshot();  // HOUSE-32767 exists and there is no higher number
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(model->calls.back(), Call("OTHER.BMP"));
}

TEST_F(ExportTest, CancellingExportsNothingAndKeepsTheNumber) {
    AnswerWith("HOUSE.BMP");
    Snapshot();
    AnswerWith("");
    Export(EXPORT_BMP);  // the submenu always asks
    EXPECT_EQ(model->calls.size(), 1u);
    EXPECT_STREQ(memory.lastName, "HOUSE");
    // The submenu's choice set the number back, so the dialog is shown.
    EXPECT_EQ(memory.counter, 0);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(ExportTest, AnUntitledWindowGetsTheDialogEveryTime) {
    window->SetUntitled(1);
    ASSERT_TRUE(window->IsUntitled());
    // Two names are needed because the first answer does not give the window a title, so the
    // second snapshot asks again.
    AnswerWith({"ONE.BMP", "TWO.BMP"});
    Snapshot();
    Snapshot();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(offered[1], "*.BMP");  // never named by the command
    EXPECT_EQ(model->calls.back(), Call("TWO.BMP"));
}

TEST_F(ExportTest, FormatsGetTheirFilesAndTheRememberedFormatWithoutARowExportsNothing) {
    const struct {
        int16_t format;
        const char* chosen;
        const char* reached;
        const char* progress;
    } cases[] = {
        {EXPORT_PICT, "P.PIC", "P.PIC#3 open", "Writing: P.PIC||-1"},
        {EXPORT_PICS, "Q.PIC", "Q.PIC#4 closed", "Writing: Q.PIC|Frames Remaining:|100"},
        {EXPORT_QUICKTIME, "M.MOV", "M.MOV#5 closed", "Writing: M.MOV|Frames Remaining:|100"},
        {EXPORT_BMP, "B.BMP", "B.BMP#10 open", ""},
        {EXPORT_ANIMATOR, "A.FLI", "A.FLI#12 open", "Writing: A.FLI|Frames Remaining:|100"},
        {EXPORT_AVI, "V.AVI", "V.AVI#14 closed", "Writing: V.AVI|Frames Remaining:|100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // With the counter at 0 the snapshot asks for a name, so each row gets its own chosen file
        // and not the next number after the row before.
        memory.counter = 0;
        Prefs()->exportFormat = uint16_t(c.format);
        AnswerWith(c.chosen);
        Snapshot();
        // The whole record is compared, so a row also fixes whether its format gets the file open
        // or closed.
        EXPECT_EQ(model->calls.back(), folder.dir + c.reached);
        EXPECT_EQ(model->progress, c.progress);
        EXPECT_EQ(ProgressPane, nullptr);  // gone again
    }
    model->calls.clear();
    // No format in the table has this number. The snapshot still returns 1, but the document's
    // Export is not reached. Without a document, below, the result is 0.
    Prefs()->exportFormat = 7;
    EXPECT_EQ(Snapshot(), 1);
    EXPECT_TRUE(model->calls.empty());
    EXPECT_EQ(ExportDocument(window, nullptr, &memory, 1, EXPORT_BMP), 0);
}

TEST_F(ExportTest, BmpStoresTheVisibleViewLessTheGalleryStrip) {
    Rect strip;
    window->GalleryRect(&strip);
    // The expected widths below subtract 204, so the test stops here if the strip ever has another
    // width.
    ASSERT_EQ(strip.right - strip.left, 204);
    O_Window* design = NewWindow(window, Rect{0, 0, 500, 300}, 0);
    O_Window* walk = NewWindow(window, Rect{0, 0, 400, 250}, 0);
    window->design = design;
    window->walk = walk;
    // The expected areas come from the windows' own bounds, read back after creation, and not from
    // the rectangles asked for.
    Rect d, w;
    design->GetBounds(&d);
    walk->GetBounds(&w);
    // With neither window shown the area is 320 x 200. The walk window counts at its full size,
    // and the design window, which wins when both are shown, loses the width of the strip.
    const struct {
        bool designShown, walkShown;
        Rect area;
    } cases[] = {
        {false, false, {0, 0, 320, 200}},
        {false, true, {0, 0, int16_t(w.right - w.left), int16_t(w.bottom - w.top)}},
        {true, true, {0, 0, int16_t(d.right - d.left - 204), int16_t(d.bottom - d.top)}},
    };
    for (const auto& c : cases) {
        if (c.designShown) design->Show(); else design->Hide();
        if (c.walkShown) walk->Show(); else walk->Hide();
        // A value that the export must replace, so the 0 checked below cannot be left over from
        // the row before.
        Prefs()->sizeCode = 5;
        AnswerWith("B.BMP");
        Export(EXPORT_BMP);
        EXPECT_EQ(Prefs()->sizeCode, 0);
        const Rect& r = Prefs()->customRect;
        EXPECT_EQ(r.right, c.area.right);
        EXPECT_EQ(r.bottom, c.area.bottom);
        // The OR is 0 only when both left and top are 0.
        EXPECT_EQ(r.left | r.top, 0);
    }
    // A design window no wider than the strip still gives a picture.
    design->MoveTo(Rect{0, 0, 150, 100});
    design->Show();
    Export(EXPORT_BMP);
    EXPECT_GE(Prefs()->customRect.right, 1);
}

TEST_F(ExportTest, AnimatorSetsItsAreaAndRangeAndSnapshotKeepsThem) {
    DocumentMenuServices services = DefaultDocumentMenuServices();
    // Nine points on the path give the frames 0 to 8, which is the range expected in value1 and
    // value2.
    services.walkPathPointCount = [](O_RenderContext*) { return int32_t(9); };
    DocumentMenuServices old = InstallDocumentMenuServices(services);
    AnswerWith("RUN.FLI");
    Export(EXPORT_ANIMATOR);
    EXPECT_EQ(Prefs()->value1, 0);
    EXPECT_EQ(Prefs()->value2, 8);
    EXPECT_EQ(Prefs()->sizeCode, 0);
    EXPECT_EQ(Prefs()->customRect.right, 320);
    EXPECT_EQ(Prefs()->customRect.bottom, 200);
    EXPECT_EQ(Prefs()->exportFormat, EXPORT_ANIMATOR);
    Prefs()->value2 = 3;  // as if the path were shortened
    // The snapshot takes its format from the preferences and leaves the range alone. Only the
    // submenu's choice sets it afresh, so the 3 survives.
    Snapshot();
    EXPECT_EQ(Prefs()->value2, 3);
    EXPECT_EQ(model->calls.back(), Call("RUN-1.FLI", EXPORT_ANIMATOR));
    // The services are global, so the old ones go back for later tests. The checks above are
    // EXPECTs, which do not leave the test early, so this line is reached even when one fails.
    InstallDocumentMenuServices(old);
}

TEST_F(ExportTest, AFileThatWillNotOpenIsNotHandedToTheExport) {
    ASSERT_EQ(mkdir((folder.host + "SHOT.BMP").c_str(), 0755), 0);  // a folder in the way
    AnswerWith("SHOT.BMP");
    // Calls ExportWithProgress directly to see its own result code. The file stays the caller's,
    // also after a failure, and is destroyed here.
    auto* file = new O_FileStream;
    file->Init(2, 0x424D5000, 0x20202020, "Bitmap (*.BMP)|*.BMP|", "Save BMP As");
    EXPECT_EQ(ExportWithProgress(window, model, file, EXPORT_BMP, &memory), EXPORT_FILE_FAILED);
    file->Destroy();
    EXPECT_TRUE(model->calls.empty());
    ASSERT_EQ(Alerts.size(), 1u);
    EXPECT_EQ(Alerts[0], "Error in saving file \"SHOT.BMP.\"");
    // The dialog was answered: the name and number move on all the same.
    EXPECT_STREQ(memory.lastName, "SHOT");
    EXPECT_EQ(memory.counter, 1);
}

TEST_F(ExportTest, AFailedCloseIsNotAGoodExport) {
    char dev[256];
    ASSERT_TRUE(HostToPlatformPath("/dev/", dev, sizeof dev));
    // The path already holds a backslash, so AnswerWith does not put it in the scratch folder. The
    // document's seven bytes are few enough to wait in the file's buffer, so its Export succeeds
    // and the error first shows at the close.
    AnswerWith(std::vector<std::string>{std::string(dev) + "full"});  // takes the writes, refuses them at the flush
    auto* file = new O_FileStream;
    file->Init(2, 0x424D5000, 0x20202020, "Bitmap (*.BMP)|*.BMP|", "Save BMP As");
    EXPECT_EQ(ExportWithProgress(window, model, file, EXPORT_BMP, &memory), EXPORT_FILE_FAILED);
    file->Destroy();
    // Here, unlike with a file that will not open, the document was called once and returned 0.
    // The failure comes from the close alone.
    EXPECT_EQ(model->calls.size(), 1u);
    EXPECT_EQ(Alerts.size(), 1u);
}

TEST_F(ExportTest, ABmpSnapshotOpensInAnImageReader) {
    model->writeBmp = true;
    AnswerWith("PIC.BMP");
    Snapshot();
    ASSERT_TRUE(Exists("PIC.BMP"));
    // The file's existence is checked before this, so that much is tested even on a machine
    // without the reader.
    if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "no image reader installed";
    // The reader's error output is joined to its normal output, so its message appears in the
    // failed comparison.
    std::string command = "identify -format '%m %w %h' '" + folder.host + "PIC.BMP' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[200] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_STREQ(line, "BMP3 4 3");
}

}  // namespace
