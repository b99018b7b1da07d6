// Pick mode: a frame drawn in pick mode names the last polygon holding the
// point, skips openings, looks only through the band of the window holding the
// point, and leaves pick mode off.
#include "render/pick.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/drawing.h"
#include "platform/headless.h"
#include "raster/device_ports.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "render/gdi_backend.h"
#include "tests/render/engine_fixture.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/render_node.h"

using namespace render_fixture;

namespace {

constexpr Colour GREY = {0x8000, 0x8000, 0x8000};
constexpr Rect PANE = {0, 0, 64, 48};

// Stand-ins for the objects and nodes the records name: only their addresses count.
O_Object3D* const ROOM = reinterpret_cast<O_Object3D*>(0x1000);
O_Object3D* const WALL = reinterpret_cast<O_Object3D*>(0x2000);
O_Object3D* const TABLE = reinterpret_cast<O_Object3D*>(0x3000);
RenderNode* const ROOM_NODE = reinterpret_cast<RenderNode*>(0x1100);

std::function<void()> frame;
int notices = 0;
int16_t noticeType = 0, noticeReason = 0;

void Render(O_Document*, int16_t type, int16_t reason) {
    ++notices;
    noticeType = type;
    noticeReason = reason;
    if (frame) frame();
}

class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngineScreen(gdi::PixelFormat::Bgrx32));
        // A raster-capable target with Flash on: pick mode still gives GDI sets.
        target = new O_Offscreen;
        ASSERT_EQ(target->Init(PANE, -1, nullptr), 0);
        RenderTarget = target;
        savedFlash = SetFlashDrawing(1);
        SetDrawDC(target->dc);
        previous = InstallPickServices({&Render});
        opening = new O_Feature;
        opening->Init();
        opening->SetColor(GREY, 0x0800);
        notices = 0;
    }
    void TearDown() override {
        frame = nullptr;
        opening->Destroy();
        InstallPickServices(previous);
        SetFlashDrawing(savedFlash);
        SetDrawDC(0);
        RenderTarget = nullptr;
        target->Delete();
        StopEngineScreen();
    }
    // One polygon of screen points filled through the window with its record.
    static void Draw(O_PolySet* window, const Poly& screen, const PickRecord& who) {
        O_Array* view = ViewPoints(screen);
        FillPoints(window, view, FILL_POLYGON, 0, 0, &GREY, nullptr, 1, &who);
        view->Destroy();
    }
    static PickRecord Pick(int x, int y) {
        PickRecord out{};
        PickAtPoint(nullptr, uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16), &out);
        return out;
    }

    O_Offscreen* target = nullptr;
    O_Feature* opening = nullptr;
    PickServices previous{};
    int16_t savedFlash = 0;
};

const PickRecord SKY = {ROOM, ROOM_NODE, nullptr, -1, -1};

bool Same(const PickRecord& a, const PickRecord& b) {
    return a.object == b.object && a.node == b.node && a.feature == b.feature && a.surfaceIndex == b.surfaceIndex &&
           a.side == b.side;
}

}  // namespace

TEST_F(Picking, TheLastPolygonHoldingThePointWins) {
    const PickRecord wall{WALL, nullptr, nullptr, 2, 0}, table{TABLE, nullptr, nullptr, 0, 2};
    const PickRecord hole{WALL, nullptr, opening, 3, 2};
    const PickRecord behind{TABLE, nullptr, nullptr, 5, 0};
    int16_t modeSeen = -1;
    frame = [&] {
        O_PolySet root;
        root.Init();
        O_PolySet* pane = O_PolySet::InitRect(&root, PANE);
        ASSERT_NE(pane, nullptr);
        modeSeen = pane->rasterFormat;
        Draw(pane, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, SKY);
        Draw(pane, {{4, 4}, {40, 4}, {40, 40}, {4, 40}}, wall);
        Draw(pane, {{30, 20}, {60, 20}, {60, 44}, {30, 44}}, table);
        // An opening in the wall, and what lies behind it seen through it.
        const Poly gap = {{8, 8}, {20, 8}, {20, 20}, {8, 20}};
        O_Array* pts = ScreenPoints(gap);
        O_PolySet* through = O_PolySet::IntersectPolygon(pane, pts);
        pts->Destroy();
        ASSERT_NE(through, nullptr);
        Draw(through, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, behind);
        Draw(pane, gap, hole);
        O_PolySet::Delete(through);
        O_PolySet::Delete(pane);
    };
    struct Case {
        int x, y;
        PickRecord expected;
    } cases[] = {
        {2, 2, SKY},        // only the sky there
        {10, 30, wall},     // the wall over the sky
        {35, 30, table},    // the table drawn after the wall
        {14, 14, behind},   // through the opening: what lies behind, not the opening
        {24, 14, wall},     // outside the opening the wall stays
        {62, 46, SKY},
    };
    for (const Case& k : cases) {
        PickRecord got = Pick(k.x, k.y);
        EXPECT_TRUE(Same(got, k.expected)) << k.x << "," << k.y;
        EXPECT_EQ(PickMode, 0);
    }
    EXPECT_EQ(modeSeen, 0);  // every set made in pick mode is in GDI mode
    EXPECT_EQ(notices, int(std::size(cases)));
    EXPECT_EQ(noticeType, 5);
    EXPECT_EQ(noticeReason, 1017);
}

TEST_F(Picking, OnlyTheWindowBandHoldingThePointCounts) {
    const PickRecord beyond{TABLE, nullptr, nullptr, 1, 2};
    frame = [&] {
        O_PolySet root;
        root.Init();
        O_PolySet* pane = O_PolySet::InitRect(&root, PANE);
        O_Array* pts = ScreenPoints({{20, 20}, {40, 20}, {40, 30}, {20, 30}});
        O_PolySet* window = O_PolySet::IntersectPolygon(pane, pts);
        pts->Destroy();
        Draw(window, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, beyond);  // larger than its window
        O_PolySet::Delete(window);
        O_PolySet::Delete(pane);
    };
    EXPECT_TRUE(Same(Pick(30, 25), beyond));
    EXPECT_TRUE(Same(Pick(30, 10), ClearedPickRecord()));  // above the window's highest band
    EXPECT_TRUE(Same(Pick(30, 40), ClearedPickRecord()));  // below its lowest
    EXPECT_TRUE(Same(Pick(10, 25), ClearedPickRecord()));  // beside it in the band
}

TEST_F(Picking, NothingDrawnGivesTheClearedRecord) {
    // A hit of one pick does not survive into the next.
    frame = [&] { Draw(RootPolySet, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, SKY); };
    EXPECT_TRUE(Same(Pick(5, 5), SKY));
    frame = nullptr;
    PickRecord got = Pick(5, 5);
    EXPECT_TRUE(Same(got, ClearedPickRecord()));
    EXPECT_EQ(got.surfaceIndex, -1);
    EXPECT_EQ(got.side, -1);
    // Without a view that renders, the broadcast reaches nothing.
    InstallPickServices({nullptr});
    EXPECT_TRUE(Same(Pick(5, 5), ClearedPickRecord()));
    // In pick mode nothing is drawn.
    EXPECT_EQ(GetPixel(target->dc, 5, 5) & 0xFFFFFF, GetPixel(target->dc, 6, 6) & 0xFFFFFF);
}

TEST_F(Picking, FacesAreJudgedByTheFirstRecordOfTheirSurface) {
    // Two face records under surface index 3: the first an opening, the
    // second opaque. The first decides, so the surface is seen through.
    RenderNode* node = RenderNodeNew();
    ASSERT_NE(node, nullptr);
    node->faceList = NewArray(0, sizeof(O_Face*), 4);
    for (uint16_t material : {uint16_t(0x0800), uint16_t(0xFFFF)}) {
        O_Face* face = new O_Face;
        face->surfaceIndex = 3;
        face->material = material;
        node->faceList->Append(&face);
    }
    const PickRecord solid{WALL, node, nullptr, 1, 0}, seeThrough{WALL, node, nullptr, 3, 0};
    frame = [&] {
        Draw(RootPolySet, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, SKY);
        Draw(RootPolySet, {{4, 4}, {30, 4}, {30, 40}, {4, 40}}, solid);
        Draw(RootPolySet, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, seeThrough);
    };
    EXPECT_TRUE(Same(Pick(15, 15), solid));
    EXPECT_TRUE(Same(Pick(25, 30), solid));
    // A record without its surface among the faces is pickable.
    frame = [&] { Draw(RootPolySet, {{0, 0}, {64, 0}, {64, 48}, {0, 48}}, PickRecord{WALL, node, nullptr, 9, 2}); };
    EXPECT_EQ(Pick(5, 5).surfaceIndex, 9);
    RenderNodeFree(node);
}
