// Start-up and shutdown: the command-line split, the sounds, and the whole
// program run headless from WinMain with a recording document layer:
// classes, the font check, the fatal start-up paths, the command line, a
// posted quit and a shutdown that leaves nothing allocated.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/drawing.h"
#include "app/menus.h"
#include "app/program_resources.h"
#include "app/sounds.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/pool.h"
#include "platform/toolhelp.h"
#include "platform/window_driver.h"
#include "raster/device_ports.h"
#include "raster/picture.h"

namespace {

constexpr HINSTANCE PROGRAM_INSTANCE = 1;

TEST(CommandLine, BlanksSeparateAndQuotesKeepARunTogether) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a.tlv b.tlv", {"a.tlv", "b.tlv"}},
        {"  a.tlv    b.tlv  ", {"a.tlv", "b.tlv"}},
        {"\"C:\\My Worlds\\x.tlv\" y.tlv", {"C:\\My Worlds\\x.tlv", "y.tlv"}},
        {"C:\\a\\\"b c\".tlv", {"C:\\a\\b c.tlv"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// The rule looks at the last three letters without regard to case and needs at least one character
// before them, but no dot: "xexe" counts as the program and "exe" alone does not.
TEST(CommandLine, WordsEndingInExeAreTheProgram) {
    struct Case {
        const char* word;
        bool program;
    } cases[] = {
        {"C:\\ZS\\ZSARNTH3.EXE", true}, {"viewer.Exe", true}, {"xexe", true}, {"exe", false},
        {"house.tlv", false},           {"exe.tlv", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsProgramWord(c.word), c.program) << c.word;
}

TEST(CommandLine, HostArgumentsBecomePlatformPathsQuotedWhenTheyHoldBlanks) {
    std::string dir = testing::TempDir() + "zs cmd line";
    std::string file = dir + "/a world.tlv";
    std::string mk = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(mk.c_str()), 0);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::string missing = "no-such-file.tlv";
    char* argv[] = {const_cast<char*>("zsarnth3"), file.data(), missing.data()};
    std::string line = CommandLineFromArguments(3, argv);
    std::vector<std::string> words = SplitCommandLine(line.c_str());
    ASSERT_EQ(words.size(), 2u) << line;
    EXPECT_EQ(words[0].substr(0, 3), "C:\\");
    EXPECT_NE(words[0].find("a world.tlv"), std::string::npos);
    char host[1024];
    // Mapping the word back to the host shows that it still names the same file. Only the tail is
    // compared, because the temporary folder in front of it depends on the machine.
    ASSERT_TRUE(MapPathToHost(words[0].c_str(), host, sizeof host));
    EXPECT_NE(std::strstr(host, "zs cmd line/a world.tlv"), nullptr);
    EXPECT_EQ(words[1], missing);
    std::remove(file.c_str());
}

// ---- The program from WinMain --------------------------------------------------

struct Recorded {
    std::vector<std::string> calls;  // "start", "stop", "open <path> <mode>"
    std::vector<std::string> alerts;
    std::vector<std::string> boxes;
    int terminations = 0;
    WORD terminateFlags = 0;
};
// The recording functions below take no context argument, so they share this one record. SetUp
// replaces it with an empty one, which keeps the tests independent of each other.
Recorded rec;

void StartLayer() { rec.calls.push_back("start"); }
void StopLayer() { rec.calls.push_back("stop"); }
// A null path is written as "-", so "open - 6" in the expectations means a call without a
// document, in mode 6.
void Open(const char* path, int16_t mode) {
    rec.calls.push_back(std::string("open ") + (path ? path : "-") + " " + std::to_string(mode));
}
void Alert(const char* text) { rec.alerts.push_back(text); }
// Only counts and returns, so after a fatal start-up error WinMain carries on to its own end. The
// tests of those paths rely on this to look at what was called afterwards.
void Terminate(HTASK, WORD flags) {
    ++rec.terminations;
    rec.terminateFlags = flags;
}

class ProgramTest : public testing::Test {
protected:
    // The driver must run before anything else is installed. The block count is taken last, so
    // that blocks used by the set-up itself are not charged to the program.
    void SetUp() override {
        ASSERT_TRUE(driver::Start(800, 600));
        rec = Recorded{};
        InstallDocumentLayer(DocumentLayerHooks{StartLayer, StopLayer, Open});
        // Starts from the table in force and replaces one entry, so the other raster services keep
        // working. The table that was there before is kept for TearDown.
        RasterServiceTable r = RasterServices;
        r.showAlert = Alert;
        rasterBefore = InstallRasterServices(r);
        SetTerminateAppHandler(Terminate);
        // Every message box is answered at once with OK, so a run cannot stall on one. Its text is
        // kept, its title is not.
        driver::AnswerMessageBoxes([](const char* text, const char*, UINT) {
            rec.boxes.push_back(text);
            return IDOK;
        });
        blocksBefore = PoolUsedBlocks();
    }
    void TearDown() override {
        // Compared before the hooks are put back, so the count covers the run and not the undoing
        // of the set-up. A test that takes pool blocks of its own must return them before it ends.
        EXPECT_EQ(PoolUsedBlocks(), blocksBefore) << "nothing is left allocated";
        InstallDocumentLayer(DocumentLayerHooks{});
        InstallRasterServices(rasterBefore);
        SetTerminateAppHandler(nullptr);
        driver::AnswerMessageBoxes(nullptr);
        SetPrivateFontFolder(nullptr);
        // The idle hooks capture local variables of the test body by reference. These are gone by
        // now, so a hook left installed would write to dead memory.
        Headless()->SetIdleHook(nullptr);
    }
    // A previous instance other than 0 makes the run look like a second copy of the program.
    int Run(const char* line, HINSTANCE previous = 0) {
        return WinMain(PROGRAM_INSTANCE, previous, line, SW_SHOWNORMAL);
    }
    RasterServiceTable rasterBefore;
    uint64_t blocksBefore = 0;
};

TEST_F(ProgramTest, StartsWithItsClassesAndStopsCleanlyOnAPostedQuit) {
    int idles = 0;
    bool runningSeen = false;
    // The first idle call looks at the running program and posts the quit. If the loop went on to
    // a second idle, idles would reach 2 and the check after the run would fail.
    Headless()->SetIdleHook([&] {
        if (idles++ > 0) return false;
        // These have to be read from inside the loop, because shutdown has cleared them by the
        // time WinMain returns. The result is kept in a flag and checked outside.
        runningSeen = ScratchPort && SharedOffscreen && MenuBarList && DocumentList && DeviceList() &&
                      IsPrivateFontLoaded() && ShowCommand() == SW_SHOW && AppStarted() == 1;
        PostQuitMessage(0);
        return true;
    });
    EXPECT_EQ(Run(""), 0);
    EXPECT_TRUE(runningSeen);
    EXPECT_EQ(idles, 1) << "the posted quit ended the loop";
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start", "open - 6", "stop"}));
    EXPECT_TRUE(rec.alerts.empty());
    EXPECT_EQ(rec.terminations, 0);
    struct Class {
        const char* name;
        UINT style;
        bool icon;
    } classes[] = {
        {"Ombrel:DocProc", 0x0008, true},
        {"Ombrel:WindowProc", 0x1008, true},
        {"Ombrel:WindoidProc", 0x0808, true},
        {"Ombrel:PaneProc", 0x0008, false},
    };
    // The classes can still be queried after the program has ended. All four share the style bit
    // 0x0008, two add one bit more, and the pane class alone has no icon.
    for (const Class& c : classes) {
        WNDCLASS wc{};
        ASSERT_TRUE(GetClassInfo(PROGRAM_INSTANCE, c.name, &wc)) << c.name;
        EXPECT_EQ(wc.style, c.style) << c.name;
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.cbWndExtra, 4);
        EXPECT_EQ(wc.hCursor, 0);
        // Windows takes a system colour index plus one in place of a brush handle; the one keeps
        // colour 0 apart from "no brush".
        EXPECT_EQ(wc.hbrBackground, HBRUSH(COLOR_APPWORKSPACE + 1));
        EXPECT_EQ(wc.lpszMenuName, nullptr);
        EXPECT_EQ(wc.hIcon != 0, c.icon) << c.name;
        EXPECT_NE(wc.lpfnWndProc, nullptr);
    }
    // Everything start-up made is gone again.
    EXPECT_EQ(ScratchPort, nullptr);
    EXPECT_EQ(SharedOffscreen, nullptr);
    EXPECT_EQ(MenuBarList, nullptr);
    EXPECT_EQ(DocumentList, nullptr);
    EXPECT_EQ(DeviceList(), nullptr);
    EXPECT_EQ(IsPrivateFontLoaded(), 0);
    // Unlike the pointers above, this reading is not cleared at shutdown.
    EXPECT_EQ(StartupFreeMemory > 0, true);
}

// The third word is skipped as well as the first, since the test for the program's name goes by
// the ending and not by the position. Named documents are opened in mode 8, and the double blank
// adds no empty word.
TEST_F(ProgramTest, EveryWordIsOpenedInOrderButTheProgramsOwnPath) {
    Run("C:\\ZS\\ZSARNTH3.EXE C:\\W\\house.tlv  C:\\W\\tree.Exe C:\\W\\garden.aml");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start", "open C:\\W\\house.tlv 8", "open C:\\W\\garden.aml 8",
                                                   "stop"}));
}

TEST_F(ProgramTest, ASecondInstanceRegistersNoClassesAndStillStarts) {
    Run("", PROGRAM_INSTANCE);
    WNDCLASS wc{};
    EXPECT_FALSE(GetClassInfo(PROGRAM_INSTANCE, "Ombrel:DocProc", &wc));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start", "open - 6", "stop"}));
}

// One of the class names is taken beforehand, so start-up's own registration of it fails. This
// path shows a message box and returns 0, without Terminate and before the document layer is
// started.
TEST_F(ProgramTest, RefusedClassesAreToldAndTheProgramEndsWithoutWaiting) {
    WNDCLASS taken{};
    taken.lpfnWndProc = DefWindowProc;
    taken.lpszClassName = "Ombrel:WindoidProc";
    ASSERT_TRUE(RegisterClass(&taken));
    bool waited = false;
    Headless()->SetIdleHook([&] {
        waited = true;
        return false;
    });
    EXPECT_EQ(Run(""), 0);
    EXPECT_FALSE(waited) << "no loop without a window";
    EXPECT_EQ(rec.boxes, std::vector<std::string>{CLASSES_REFUSED_TEXT});
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(rec.terminations, 0);
}

TEST_F(ProgramTest, AMissingFontFileIsNamedAndEndsTheTask) {
    // The folder exists but holds no font, so the folder itself is valid and only the file is
    // missing.
    std::string empty = testing::TempDir() + "zs_no_fonts";
    std::string mk = "mkdir -p " + empty;
    ASSERT_EQ(std::system(mk.c_str()), 0);
    char folder[1024];
    ASSERT_TRUE(HostToPlatformPath(empty.c_str(), folder, sizeof folder));
    // The host path has no closing slash, so the closing backslash is added by hand.
    SetPrivateFontFolder((std::string(folder) + "\\").c_str());
    Run("C:\\W\\house.tlv");
    EXPECT_EQ(rec.alerts, std::vector<std::string>{"Sorry, the font file, ZSARNTH3.FON, was not found.\n"
                                                   "It should be in the same directory as the executable."});
    EXPECT_EQ(rec.terminations, 1);
    EXPECT_EQ(rec.terminateFlags, NO_UAE_BOX);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start", "stop"})) << "nothing is opened";
}

TEST_F(ProgramTest, APortThatCannotBeMadeEndsTheTaskForWantOfMemory) {
    // What graphics start-up takes of the pool; a budget of exactly that
    // leaves the first 32 x 32 port short.
    PoolSetBudget(int64_t(1) << 30);
    // A trial run measures the cost: what is gone from the large budget after StartGraphics is
    // what graphics needs. It is stopped again before the real run, which then gets exactly that
    // amount.
    StartGraphics(PROGRAM_INSTANCE);
    int64_t graphics = (int64_t(1) << 30) - PoolBudgetLeft();
    StopGraphics();
    PoolSetBudget(graphics);
    Run("");
    // The tight budget is lifted before the checks, so that neither TearDown nor a later test runs
    // under it.
    PoolSetBudget(-1);
    EXPECT_EQ(rec.alerts, std::vector<std::string>{"Insufficient memory to continue!"});
    EXPECT_EQ(rec.terminations, 1);
    EXPECT_EQ(rec.terminateFlags, NO_UAE_BOX);
    // The ports are made before the document layer starts, so there is no "stop" either. The font
    // check comes later, which is why the missing font test sees both "start" and "stop".
    EXPECT_TRUE(rec.calls.empty()) << "the document layer never started";
}

// No WinMain runs here, so the test registers the resources and sets the instance itself, and puts
// the instance back to 0 at the end.
TEST(Sounds, TheTwoSoundsLoadFromTheirResourcesAndOthersBeep) {
    RegisterProgramResources();  // false when a fixture put a cursor of its own first
    SetAppInstance(PROGRAM_INSTANCE);
    LoadSounds();
    EXPECT_EQ(SoundLoaded(SOUND_CLICK), 1);
    EXPECT_EQ(SoundLoaded(SOUND_BUMP), 1);
    // Four different kinds are played while only two sounds are loaded, so at least two of them
    // take the path for kinds without a sound.
    for (int16_t kind : {0, 1, 2, 7}) PlaySoundKind(kind);  // silent headless; nothing breaks
    FreeSounds();
    EXPECT_EQ(SoundLoaded(SOUND_CLICK), 0);
    PlaySoundKind(0);  // freed: nothing played
    SetAppInstance(0);
}

}  // namespace
