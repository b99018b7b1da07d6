// Snapshots and walk-path movies of the Walk View: the picture size from the
// export preferences, BMP and PICT files, the frames each movie writer films
// and what an export puts back.
#include "walk/walk_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/service_fakes.h"
#include "raster/device_ports.h"
#include "raster/port_services.h"
#include "render/render_context.h"
#include "tests/walk/walk_window_fixture.h"
#include "tests/world/world_builder.h"
#include "world/object3d.h"
#include "world/texture_library.h"

using namespace walk_window_fixture;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<int16_t> g_filmed;  // the Observer's y at each frame drawn
std::vector<int32_t> g_locks;   // the texture library's lock depth at each frame
// While this is null, RecordFrame notes the lock depth but no position.
O_RenderContext* g_camera = nullptr;
RenderFrameServices g_frameHooks{};
// This takes the place of the frame's target rectangle hook. It must pass the call on to the hook
// it replaced, because that one fills in out.
void RecordFrame(Rect* out) {
    if (g_camera) g_filmed.push_back(g_camera->position[1]);
    // -1 marks a frame drawn with no library, apart from a real depth of 0.
    g_locks.push_back(TheTextureLibrary ? TheTextureLibrary->lockDepth : -1);
    g_frameHooks.targetRect(out);
}
std::vector<std::string> g_alerts;

class WalkExportTest : public WalkWindowTest {
protected:
    void SetUp() override {
        WalkWindowTest::SetUp();
        BuildDeviceList();
        world_builder::AddBox(doc->Root(), -200, -200, 0, 200, 200, 100);
        walk = OpenWalk();
        ASSERT_NE(walk, nullptr);
        prefs = Group<O_ExportPrefs>(PREF_EXPORT);
        g_filmed.clear();
        g_alerts.clear();
        g_camera = doc->Observer();
        // The recorder goes in after the window has been opened, so frames drawn by opening it are
        // not counted. The hooks it replaces are needed by RecordFrame and by TearDown.
        g_frameHooks = InstallRenderFrameServices({RecordFrame, nullptr, nullptr});
        alert = RasterServices.showAlert;
        RasterServices.showAlert = [](const char* text) { g_alerts.push_back(text); };
    }
    // The alert and frame hooks are put back before the base class takes the window down, so
    // closing it runs with the earlier ones.
    void TearDown() override {
        RasterServices.showAlert = alert;
        InstallRenderFrameServices(g_frameHooks);
        g_camera = nullptr;
        WalkWindowTest::TearDown();
        DestroyDeviceList();
    }
    // Six points, 10 units apart along y from y = 10.
    void RecordSixPoints() {
        O_Observer* o = Observer();
        o->SetRecording(1, 1);
        for (int i = 1; i <= 6; ++i) o->SetPlacement(Vec3{0, (10 * i) << 16, 20 << 16}, Vec3{0, 0, 0});
        o->SetRecording(0, 0);
        // Recording is off by now. This placement lies on none of the points, so a test can tell
        // whether an export brought the Observer back here or left it on the path.
        o->SetPlacement(Vec3{5 << 16, -7 << 16, 30 << 16}, Vec3{0, 0, 16 << 16});
    }
    Bytes Export(int16_t format, int16_t* result) {
        std::string path = dir + "/out.bin";
        // An older file is removed first, so bytes found afterwards come from this export.
        std::remove(path.c_str());
        auto* file = new O_FileStream;
        file->InitFromPath(path.c_str());
        file->SetMode(STREAM_WRITE);
        EXPECT_EQ(file->Open(), 0);
        *result = walk->Export(file, format);
        file->Destroy();
        Bytes bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // c is an int because fgetc answers EOF apart from the byte 0xFF.
            for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
        return bytes;
    }
    static int32_t Long(const Bytes& b, size_t at) {
        // The low byte comes first, as in BMP headers. The bytes are widened to unsigned before
        // the shift, so a high byte of 128 or more doesn't overflow an int.
        return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
    }
    O_WalkWindow* walk = nullptr;
    O_ExportPrefs* prefs = nullptr;
    void (*alert)(const char*) = nullptr;
};

TEST_F(WalkExportTest, TheSnapshotSizeComesFromTheCodeOrTheCustomRectangle) {
    struct Case {
        uint16_t code;
        Rect custom, expected;
    };
    // Code 6 wins over the custom rectangle and gives 320 by 200. Code 0 takes the custom
    // rectangle with its corner, so left stays 5 and top 7.
    for (Case c : {Case{6, {0, 0, 10, 10}, {0, 0, 320, 200}}, Case{8, {}, {0, 0, 800, 600}},
                   Case{0, {5, 7, 105, 57}, {5, 7, 105, 57}}}) {
        prefs->sizeCode = c.code;
        prefs->customRect = c.custom;
        Rect r = ExportRect(*prefs, walk->WalkPane());
        EXPECT_EQ(r.left, c.expected.left) << c.code;
        EXPECT_EQ(r.top, c.expected.top) << c.code;
        EXPECT_EQ(r.right, c.expected.right) << c.code;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.code;
    }
}

TEST_F(WalkExportTest, ABmpSnapshotIsThePictureAtTheExportSize) {
    prefs->sizeCode = 6;
    // -5 is neither success nor the -1 of a failed export, so a result that was not set shows up.
    int16_t result = -5;
    Bytes file = Export(FORMAT_BMP, &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Long(file, 18), 320);
    EXPECT_EQ(Long(file, 22), 200);
    // 320 pixels of 3 bytes make rows of 960, a multiple of 4 that needs no padding: 54 + 960 *
    // 200 = 192054 bytes.
    EXPECT_EQ(file.size(), 54u + 320u * 3u * 200u);
    EXPECT_EQ(g_filmed.size(), 1u);  // one frame drawn
}

TEST_F(WalkExportTest, APictSnapshotIsFiveHundredTwelveZeroBytes) {
    int16_t result = -5;
    Bytes file = Export(FORMAT_PICT, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(file, Bytes(PICT_HEADER_BYTES, 0));
    // These formats answer 0 but write no bytes and draw no frame.
    for (int16_t format : {8, 11, 13}) {
        g_filmed.clear();
        EXPECT_TRUE(Export(format, &result).empty()) << format;
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(g_filmed.empty());
    }
}

TEST_F(WalkExportTest, AMovieFilmsTheRangeAndPutsEverythingBack) {
    RecordSixPoints();
    O_Observer* o = Observer();
    O_Array* path = o->pathPoints;
    O_PathPoint* third = o->PathPoint(2);
    O_WalkPane* pane = walk->WalkPane();
    pane->SetOptionFlags(WALK_CROSS_HAIR | WALK_VELOCITY_GRID | WALK_COLLISION);
    prefs->sizeCode = 6;
    // With flag1 at 0 the recorded points are filmed as they are. value1 and value2 are the first
    // and last index, both included, and 4 to 1 runs backward: y = 50, 40, 30, 20.
    prefs->flag1 = 0;
    prefs->value1 = 4;
    prefs->value2 = 1;
    int16_t result = -5;
    Export(FORMAT_PICS, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_filmed, (std::vector<int16_t>{50, 40, 30, 20}));  // points 4, 3, 2, 1
    // Pointers are compared, so the path must be the same array with the same point objects and
    // not an equal copy.
    EXPECT_EQ(o->pathPoints, path);
    EXPECT_EQ(o->PathCount(), 6);
    EXPECT_EQ(o->PathPoint(2), third);
    const O_RenderContext* c = o;
    // The placement set after recording is back, not the last point filmed.
    EXPECT_EQ(c->position[0], 5);
    EXPECT_EQ(c->position[1], -7);
    EXPECT_EQ(c->heading, 16);
    EXPECT_EQ(pane->optionFlags, WALK_CROSS_HAIR | WALK_VELOCITY_GRID | WALK_COLLISION);
    EXPECT_EQ(pane->noInterrupt, 0);

    // Smoothed: keys 0 .. 5 with points between them.
    g_filmed.clear();
    prefs->flag1 = 1;
    prefs->value1 = 0;
    prefs->value2 = 5;
    Export(FORMAT_PICS, &result);
    EXPECT_EQ(result, 0);
    // The six keys are filmed with further points between them, and the film still begins and ends
    // exactly on the first and last key.
    EXPECT_GT(g_filmed.size(), 6u);
    EXPECT_EQ(g_filmed.front(), 10);
    EXPECT_EQ(g_filmed.back(), 60);
    EXPECT_EQ(o->PathCount(), 6);
    // A smoothed range beyond the path has nothing to film.
    g_filmed.clear();
    // The last index is 5. A smoothed range up to 9 is refused with -1 and not cut back to the end
    // of the path.
    prefs->value2 = 9;
    Export(FORMAT_PICS, &result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(g_filmed.empty());
}

TEST_F(WalkExportTest, WritersThatCannotWriteFilmNothing) {
    RecordSixPoints();
    prefs->flag1 = 0;
    prefs->value1 = 0;
    prefs->value2 = 5;
    struct Case {
        int16_t format;
        std::vector<std::string> alerts;
    };
    // All three answer -1 before a frame is drawn, but only the QuickTime writer also shows an
    // alert.
    for (const Case& c : {Case{FORMAT_QUICKTIME, {"Error #-1"}}, Case{FORMAT_VIDEO_FOR_WINDOWS, {}},
                          Case{FORMAT_ANIMATOR, {}}}) {
        g_filmed.clear();
        g_alerts.clear();
        int16_t result = 0;
        Bytes file = Export(c.format, &result);
        EXPECT_EQ(result, -1) << c.format;
        EXPECT_TRUE(g_filmed.empty()) << c.format;
        EXPECT_TRUE(file.empty()) << c.format;
        EXPECT_EQ(g_alerts, c.alerts) << c.format;
        EXPECT_EQ(Observer()->PathCount(), 6);
    }
}

TEST_F(WalkExportTest, TheTextureImagesStayLockedForEachFrame) {
    TextureLibrary* kept = TheTextureLibrary;
    TextureLibrary* library = new TextureLibrary;
    ASSERT_EQ(library->Init(), 0);
    g_locks.clear();
    walk->Redraw();
    int16_t result = 0;
    Export(FORMAT_BMP, &result);
    // One entry comes from the redraw and one from the snapshot. A depth of 1 in both means the
    // lock is taken once and not nested, and the 0 afterwards shows it is given back.
    EXPECT_EQ(g_locks, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(library->lockDepth, 0);
    library->Destroy();
    TheTextureLibrary = kept;
}

TEST_F(WalkExportTest, CancellingStopsTheFilmAtOnce) {
    RecordSixPoints();
    prefs->flag1 = 0;
    prefs->value1 = 0;
    prefs->value2 = 5;
    ScopedServiceFakes fakes;
    // The third step of the progress cancels: three frames have been drawn by then and the fourth
    // is not begun.
    fakes->cancelOnAdvance = 3;
    int16_t result = 0;
    Export(FORMAT_PICS, &result);
    EXPECT_NE(result, 0);
    EXPECT_EQ(g_filmed.size(), 3u);
    // A cancelled film must leave the recorded path whole, just as a finished one does.
    EXPECT_EQ(Observer()->PathCount(), 6);
}

}  // namespace
