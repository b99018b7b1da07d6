// The editing pane drawn for export (a picture or a BMP file at the export
// preferences' size), and the hooks and settings the base pane keeps inert.
#include <cstring>
#include <vector>

#include "core/stream.h"
#include "document/preferences.h"
#include "tests/design/edit_pane_fixture.h"

namespace {

class ExportController : public TestController {
public:
    O_ExportPrefs* ExportPrefs() override { return prefs; }
    O_ExportPrefs* prefs = nullptr;
};

// Paints a black 4 x 4 square at (2, 2) over the pane's own drawing and
// records the kinds it is drawn with.
class ExportPane : public TestEditPane {
public:
    void Draw(int16_t kind, int16_t h, int16_t v) override {
        kinds.push_back(kind);
        seen.push_back(visible);
        O_EditPane::Draw(kind, h, v);
    }
    void DrawContent(int16_t kind) override {
        O_EditPane::DrawContent(kind);
        SetForeColor(Colour{0, 0, 0});
        PaintRect({2, 2, 6, 6});
    }
    std::vector<int16_t> kinds;
    std::vector<Rect> seen;
};

using Bytes = std::vector<uint8_t>;

Bytes Contents(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = n > 0 ? static_cast<const uint8_t*>(s->Buffer()->Data()) : nullptr;
    return p ? Bytes(p, p + n) : Bytes{};
}

int32_t Le32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

class EditPaneExport : public EditPaneTest {
protected:
    void SetUp() override {
        EditPaneTest::SetUp();
        // The fixture's pane is replaced by one that paints a known square.
        pane->Destroy();
        exportPane = new ExportPane;
        pane = exportPane;
        Attach(pane, &exporter);
        prefs = new O_ExportPrefs;
        prefs->SetDefaults();
        exporter.prefs = prefs;
        stream = new O_Stream;
        stream->Init(STREAM_WRITE);
    }
    void TearDown() override {
        stream->Destroy();
        prefs->Destroy();
        EditPaneTest::TearDown();
    }
    // The 24-bit pixel of a bottom-up BMP as 0xRRGGBB.
    static uint32_t BmpPixel(const Bytes& b, int x, int y) {
        const int32_t w = Le32(b, 18), h = Le32(b, 22);
        const int32_t stride = (w * 3 + 3) & ~3;
        const size_t at = size_t(Le32(b, 10) + (h - 1 - y) * stride + x * 3);
        return uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at];
    }

    ExportPane* exportPane = nullptr;
    ExportController exporter;
    O_ExportPrefs* prefs = nullptr;
    O_Stream* stream = nullptr;
};

TEST_F(EditPaneExport, BmpOfTheCustomRectangleShowsThePane) {
    prefs->sizeCode = 0;
    prefs->customRect = {0, 0, 20, 12};
    ASSERT_EQ(pane->RenderTo(stream, 10), 0);
    const Bytes b = Contents(stream);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 18), 20);
    EXPECT_EQ(Le32(b, 22), 12);
    EXPECT_EQ(b[28], 24);
    // The square, and white around it (the view's background).
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inSquare = x >= 2 && x < 6 && y >= 2 && y < 6;
            ASSERT_EQ(BmpPixel(b, x, y), inSquare ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // Drawn once for the bitmap, in the page's rectangle; the pane's own
    // geometry is back afterwards.
    ASSERT_EQ(exportPane->kinds, (std::vector<int16_t>{11}));
    EXPECT_EQ(exportPane->seen[0].right, 20);
    EXPECT_EQ(exportPane->seen[0].bottom, 12);
    EXPECT_EQ(pane->visible.right, 64);
    EXPECT_EQ(pane->visible.bottom, 48);
}

TEST_F(EditPaneExport, SizeCodesGiveTheirSizes) {
    struct Case {
        uint16_t code;
        int32_t w, h;
    } cases[] = {{6, 320, 200}, {1, 512, 342}, {5, 64, 48}};  // 5: no window, the pane itself
    for (const Case& c : cases) {
        stream->SetLength(0);
        stream->SetPosition(0);
        prefs->sizeCode = c.code;
        ASSERT_EQ(pane->RenderTo(stream, 10), 0) << c.code;
        const Bytes b = Contents(stream);
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(Le32(b, 18), c.w) << c.code;
        EXPECT_EQ(Le32(b, 22), c.h) << c.code;
    }
}

TEST_F(EditPaneExport, ASizeFromTheDocumentIsCheckedAndHeldToTheLimit) {
    prefs->sizeCode = 0;
    for (const Rect& bad : {Rect{0, 0, 0, 10}, Rect{10, 0, 5, 10}, Rect{0, 10, 10, 10}, Rect{0, 20, 10, 5}}) {
        prefs->customRect = bad;
        EXPECT_EQ(pane->RenderTo(stream, 10), -1);
        EXPECT_TRUE(Contents(stream).empty());
    }
    // A size code no size belongs to gives no size.
    prefs->sizeCode = 12;
    EXPECT_EQ(pane->RenderTo(stream, 10), -1);
    EXPECT_TRUE(exportPane->kinds.empty());
    // Wider than the limit: the bitmap is EXPORT_MAX_SIDE wide.
    prefs->sizeCode = 0;
    prefs->customRect = {0, 0, 5000, 2};
    ASSERT_EQ(pane->RenderTo(stream, 10), 0);
    const Bytes b = Contents(stream);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(Le32(b, 18), EXPORT_MAX_SIDE);
    EXPECT_EQ(Le32(b, 22), 2);
}

TEST_F(EditPaneExport, PictureIsHandedToTheStream) {
    prefs->sizeCode = 6;
    ASSERT_EQ(pane->RenderTo(stream, 3), 0);
    // The picture's header; this system writes no picture data after it.
    EXPECT_EQ(Contents(stream), Bytes(512, 0));
    ASSERT_EQ(exportPane->kinds, (std::vector<int16_t>{11}));
    EXPECT_EQ(exportPane->seen[0].right, 320);
    EXPECT_EQ(exportPane->seen[0].bottom, 200);
}

TEST_F(EditPaneExport, OtherKindsAndNoPreferencesExportNothing) {
    for (int16_t kind : {0, 8, 11, 13}) EXPECT_EQ(pane->RenderTo(stream, kind), -1) << kind;
    exporter.prefs = nullptr;
    EXPECT_EQ(pane->RenderTo(stream, 10), -1);
    EXPECT_EQ(pane->RenderTo(nullptr, 10), -1);
    EXPECT_TRUE(Contents(stream).empty());
    EXPECT_TRUE(exportPane->kinds.empty());
}

TEST_F(EditPaneExport, InertHooksAndTheSecondSetting) {
    const Colour grid{0x1234, 0x5678, 0x9ABC};
    pane->SetSettingA(grid);
    pane->SetSettingB(Colour{1, 2, 3});
    pane->ApplySetting();
    pane->SpareHook();
    pane->ApplyTexture(nullptr);
    EXPECT_EQ(pane->ClipboardIO(stream), 0);
    EXPECT_TRUE(Contents(stream).empty());
    EXPECT_EQ(pane->settingB, (Colour{1, 2, 3}));
    // The second colour is not part of the pane's settings stream.
    ASSERT_EQ(pane->Serialize(stream), 0);
    const Bytes b = Contents(stream);
    ASSERT_GE(b.size(), 7u);
    EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 7), (Bytes{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));
    EXPECT_EQ(pane->gridColour, grid);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
}

}  // namespace
