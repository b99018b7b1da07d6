// A scripted walk through a design document's room, headless, with the
// Walk View's window compared against reference pictures in tests/fixtures/: the Walk
// View opened through the document, a walk with the mouse button held into
// a wall with Collision Detection on (stopped before it), a path recorded
// with the strip's Record and Stop, played with Play and stopped by a key
// that stays queued and is handled afterwards.
//
// WALK_FIXTURES_WRITE=1 rewrites the references (look at them before
// keeping them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/design_document.h"
#include "raster/device_ports.h"
#include "render/observer_motion.h"
#include "tests/walk/walk_window_fixture.h"
#include "tests/world/design_fixture.h"
#include "world/object3d.h"

using namespace walk_window_fixture;

namespace {

// Wide enough for the whole strip; 8 bits, with the palette.
constexpr int SCREEN_W = 500, SCREEN_H = 190;
// Where the Walk View's client area stands on the screen.
constexpr Rect WALK_PLACE = {5, 5, 495, 185};

// The design document with its Walk View made by the walk layer, in a plain
// window at a fixed place, so the screens do not depend on the document
// window around it.
class RoomDocument : public O_DesignDocument {
public:
    O_Commander* CreateWalkWindow() override { return MakeCommanderOfKind(COMMANDER_KIND_WALK_VIEW); }
    O_Window* WindowFor(int16_t kind) override {
        if (kind != COMMANDER_KIND_WALK_VIEW) return O_DesignDocument::WindowFor(kind);
        O_Window* w = O_Document::FrameWindow(kind);
        if (w) w->MoveTo(WALK_PLACE);
        return w;
    }
};

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(std::vector<char>* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

// The screen's rectangle as an 8-bit BMP file whose palette holds its
// colours in the order they first appear: small, and the same bytes for the
// same picture.
std::vector<char> ScreenBmp8(const Rect& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<COLORREF> palette;
    std::vector<uint8_t> indexes;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = driver::Pixel(r.left + x, r.top + y) & 0xFFFFFF;
            size_t i = 0;
            while (i < palette.size() && palette[i] != c) ++i;
            if (i == palette.size()) palette.push_back(c);
            indexes.push_back(uint8_t(i < 256 ? i : 255));
        }
        while (indexes.size() % 4) indexes.push_back(0);
    }
    palette.resize(256, 0);
    uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<char> out;
    out.push_back('B');
    out.push_back('M');
    Put(&out, offset + uint32_t(indexes.size()), 4);
    Put(&out, 0, 4);
    Put(&out, offset, 4);
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) Put(&out, v, 4);
    Put(&out, 1, 2);
    Put(&out, 8, 2);
    for (int i = 0; i < 6; ++i) Put(&out, 0, 4);
    for (COLORREF c : palette) Put(&out, uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16, 4);
    out.insert(out.end(), indexes.begin(), indexes.end());
    return out;
}

// The window's client area against the reference picture of the name.
void ExpectScreen(O_Window* window, const char* name) {
    Rect client;
    window->GetScreenClientRect(&client);
    std::vector<char> got = ScreenBmp8(client);
    std::string shot = testing::TempDir() + std::to_string(getpid()) + "_" + name + ".bmp";
    std::ofstream(shot, std::ios::binary).write(got.data(), std::streamsize(got.size()));
    std::string reference = std::string(ZS_FIXTURES) + "/" + name + ".bmp";
    if (std::getenv("WALK_FIXTURES_WRITE")) std::ofstream(reference, std::ios::binary).write(got.data(), std::streamsize(got.size()));
    EXPECT_TRUE(got == Bytes(reference)) << "the screen differs from tests/fixtures/" << name << ".bmp; see " << shot;
}

std::vector<int16_t> g_sounds;
void RecordSound(int16_t kind) { g_sounds.push_back(kind); }

uint32_t g_playQuestions = 0;
uint32_t g_keyAt = 0;
bool g_keyQueued = false;
// The playback's question whether input came: the key is pressed at the
// question asked, and is then in the queue as the playback stops.
uint32_t KeyDuringPlayback() {
    if (++g_playQuestions == g_keyAt) driver::KeyDown('K');
    uint32_t status = GetQueueStatus(QS_KEY | QS_MOUSEBUTTON) & 0xFFFF;
    MSG m;
    g_keyQueued = PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) != 0;
    return status;
}

class WalkScriptedTest : public FrameworkTest {
protected:
    void SetUp() override {
        StartDesktop(SCREEN_W, SCREEN_H, gdi::PixelFormat::Indexed8);
        BuildDeviceList();
        char tmpl[] = "/tmp/zs_walkscript_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetWindowsDirectoryOverride(dir.c_str());
        services = new WalkServicesInstalled;
        frame = NewFrame();
        doc = new RoomDocument;
        doc->Init(frame);
        doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
        // A grey room 400 x 400 x 120 with a red pillar and a blue block.
        O_Object3D* root = doc->Root();
        O_Object3D* room = design_fixture::AddBox(root, 0, 0, 0, 400, 400, 120, Colour{0xC000, 0xC000, 0xC000});
        design_fixture::AddBox(room, 260, 240, 0, 300, 280, 120, Colour{0xE000, 0x2000, 0x2000});
        design_fixture::AddBox(room, 60, 300, 0, 160, 340, 40, Colour{0x2000, 0x4000, 0xE000});
    }
    void TearDown() override {
        doc->Destroy();
        delete services;
        SetWindowsDirectoryOverride(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
        DestroyDeviceList();
        StopDesktop();
    }
    O_Observer* Observer() const { return dynamic_cast<O_Observer*>(doc->Observer()); }
    int16_t Y() const { return static_cast<const O_RenderContext*>(doc->Observer())->position[1]; }
    // A screen point of the walk pane, from its centre.
    POINT PaneScreen(int dx, int dy) const {
        O_WalkPane* pane = walk->WalkPane();
        POINT p{int16_t(pane->centre.x + dx), int16_t(pane->centre.y + dy)};
        ClientToScreen(pane->Handle(), &p);
        return p;
    }
    // Presses and releases a strip button with the mouse.
    void ClickStrip(int16_t index) {
        Rect r;
        GetButtonRectAt(walk->ToolHolder()->Strip(), index, &r);
        POINT p{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
        ClientToScreen(walk->ToolHolder()->Handle(), &p);
        driver::Click(p.x, p.y);
        driver::RunUntilIdle();
    }
    // Holds the button at a point of the pane, one message at a time, until
    // the condition holds (at most `limit` messages), then lets go. The
    // steps do not depend on what else the queue carries.
    template <class Condition>
    void HoldUntil(POINT p, Condition done, int limit = 5000) {
        driver::MouseMove(p.x, p.y);
        driver::MouseDown(p.x, p.y);
        for (int i = 0; i < limit && !done(); ++i) driver::RunUntilIdle(1);
        driver::MouseUp(p.x, p.y);
        driver::RunUntilIdle();
    }
    // Walks forward until the Observer has stood still for a while.
    void WalkForwardUntilStopped() {
        int16_t last = Y();
        int still = 0;
        HoldUntil(PaneScreen(0, -40), [&] {
            still = Y() == last ? still + 1 : 0;
            last = Y();
            return still >= 50;
        });
    }

    std::string dir;
    WalkServicesInstalled* services = nullptr;
    TestFrame* frame = nullptr;
    RoomDocument* doc = nullptr;
    O_WalkWindow* walk = nullptr;
};

TEST_F(WalkScriptedTest, WalkIntoAWallRecordPlayAndStopWithAKey) {
    auto* nav = GetPrefGroupAs<O_NavigationPrefs>(doc->GetPreferences(), PREF_NAVIGATION);
    nav->flags = WALK_BUTTON_DOWN | WALK_CROSS_HAIR | 8;  // 8: Collision Detection
    nav->SetChanged(1);
    doc->SetObserverPlacement(ObserverPlacement{Vec3{230 << 16, 43 << 16, 50 << 16}, Vec3{0, 0, 0}});
    doc->OpenWindow(WindowRequest{WALK_PLACE, 0, FIXED_ONE, nullptr}, COMMANDER_KIND_WALK_VIEW);
    driver::RunUntilIdle();
    walk = dynamic_cast<O_WalkWindow*>(doc->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW));
    ASSERT_NE(walk, nullptr);
    // Put in place again, whatever the document did with the window.
    walk->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW)->MoveTo(WALK_PLACE);
    driver::RunUntilIdle();
    ASSERT_EQ(walk->WalkPane()->TestOptionFlags(WALK_COLLISION), WALK_COLLISION);
    walk->Redraw();
    ExpectScreen(walk->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW), "walk_view_start");

    // Walking forward with the button held, until the far wall stops it
    // with a bump.
    SoundPlayer sound = WalkSoundPlayer;
    WalkSoundPlayer = RecordSound;
    g_sounds.clear();
    int16_t start = Y();
    WalkForwardUntilStopped();
    int16_t stopped = Y();
    EXPECT_GT(stopped, start + 100);
    EXPECT_LT(stopped, 400);  // before the wall
    ASSERT_FALSE(g_sounds.empty());
    EXPECT_EQ(g_sounds.front(), SOUND_BUMP);
    WalkSoundPlayer = sound;
    WalkForwardUntilStopped();
    EXPECT_EQ(Y(), stopped);  // still stopped: the wall is there
    ExpectScreen(walk->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW), "walk_view_wall");

    // Record a few steps back, stop, and play them.
    ClickStrip(STRIP_RECORD);
    EXPECT_EQ(Observer()->recording, 1);
    // Backward, turning left, a point for each step.
    HoldUntil(PaneScreen(-30, 60), [&] { return Observer()->PathCount() >= 12; });
    ClickStrip(STRIP_STOP);
    EXPECT_EQ(Observer()->recording, 0);
    int32_t points = Observer()->PathCount();
    ASSERT_GT(points, 4);
    int16_t last = Y();
    EXPECT_LT(last, stopped);

    // Play: the key comes while the fourth point shows, stops the loop, and
    // is still queued when the playback returns.
    g_playQuestions = 0;
    g_keyAt = 4;
    ObserverHostServices previous = ObserverHooks;
    InstallObserverHostServices({nullptr, KeyDuringPlayback});
    ClickStrip(STRIP_PLAY);
    InstallObserverHostServices(previous);
    EXPECT_EQ(g_playQuestions, 4u);
    EXPECT_TRUE(g_keyQueued);
    EXPECT_EQ(Observer()->PathIndex(), 3);
    EXPECT_EQ(Y(), static_cast<int16_t>(Observer()->PathPoint(3)->position.y >> 16));
    EXPECT_EQ(GetButtonStateAt(walk->ToolHolder()->Strip(), STRIP_STOP), 1);
    // The key was handled by the loop after the playback: none is left.
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    // Where the playback stopped, drawn afresh.
    walk->RelocateAndRedraw();
    ExpectScreen(walk->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW), "walk_view_played");
}

}  // namespace
