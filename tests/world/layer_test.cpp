/*
 * Exercises a layer in three ways: its flags, name, colour and row rectangle in memory, its record
 * in a stream, and the pixels of its drawn row. The stream tests write a layer, rewind the stream
 * and then compare raw bytes or read them into a second layer, with the stream's mode choosing the
 * direction of the same call. The drawing tests share a fixture that makes a small black bitmap
 * the current drawing target, so results can be read back pixel by pixel.
 */
#include "design/layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stream.h"
#include "design/ortho_view.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "raster/port_services.h"

namespace {

// An empty stream never has its buffer fetched; a null pointer plus 0 then gives an empty vector.
std::vector<uint8_t> Bytes(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = n ? static_cast<const uint8_t*>(s->Buffer()->Data()) : nullptr;
    return std::vector<uint8_t>(p, p + n);
}

// The caller owns the returned stream and must destroy it. It comes back in read mode at position
// 0, so it can go straight into another layer's Serialize.
O_Stream* Written(O_Layer* layer) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    layer->Serialize(s);
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

TEST(Layer, InitAndFlags) {
    O_Layer* layer = new O_Layer;
    layer->Init("Walls");
    EXPECT_EQ(layer->GetFlags(), 0x1C);
    EXPECT_EQ(layer->GetColor(), (Colour{0, 0, 0}));
    layer->SetFlag(LAYER_LOCKED | LAYER_HIDDEN, 1);
    layer->SetFlag(LAYER_FEATURES, 0);
    // Setting the two low bits turns 0x1C into 0x1F, and clearing the features bit 0x04 leaves
    // 0x1B.
    EXPECT_EQ(layer->GetFlags(), 0x1B);
    // Four bytes hold three characters and the terminator, so the name is cut.
    char name[4];
    layer->GetName(name, sizeof name);
    EXPECT_STREQ(name, "Wal");
    // The right edge is the caller's and comes back unchanged. The top follows from the bottom: 40
    // - 13 = 27.
    Rect r{0, 0, 77, 0};
    layer->SetRowBottom(40);
    layer->RowRect(&r);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 27);
    EXPECT_EQ(r.right, 77);
    EXPECT_EQ(r.bottom, 40);
    layer->Destroy();
}

TEST(Layer, RecordBytes) {
    O_Layer* layer = new O_Layer;
    layer->Init("A");
    layer->SetColor({0x1234, 0x5678, 0x9ABC});
    O_Stream* s = Written(layer);
    // Name (length 1, odd: no pad), colour 0x00RRGGBB, file word 0x0E.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{1, 'A', 0x00, 0x12, 0x56, 0x9A, 0x00, 0x0E}));
    s->Destroy();
    layer->SetFlag(0x1F, 1);  // locked, hidden, features, rendered, layer colour
    s = Written(layer);
    // The word was 0x0E with neither state set, so locked and hidden together clear 0x06 in the
    // file, the reverse of their sense in memory.
    EXPECT_EQ(Bytes(s).back(), 0x08);
    s->Destroy();
    layer->Destroy();
}

TEST(Layer, StatesSurviveAReopen) {
    struct Case { uint16_t flags; };
    const Case cases[] = {{0x1C}, {0x1F}, {0x04}, {0x01}, {0x02 | 0x08}, {0x00}};
    for (const Case& c : cases) {
        O_Layer* saved = new O_Layer;
        // 255 is the longest name that the single length byte can describe.
        saved->Init(std::string(255, 'n').c_str());
        saved->SetColor({0xFFFF, 0x80FF, 0x0001});
        // Init leaves 0x1C set and setting flags only adds bits, so all are cleared first;
        // otherwise the 0x00 case could not occur.
        saved->SetFlag(0x3F, 0);
        saved->SetFlag(c.flags, 1);
        O_Stream* s = Written(saved);
        O_Layer* read = new O_Layer;
        read->Init("");
        EXPECT_EQ(read->Serialize(s), 0);
        EXPECT_EQ(read->GetFlags(), c.flags) << c.flags;
        EXPECT_EQ(std::string(read->Name()), std::string(255, 'n'));
        EXPECT_EQ(read->GetColor(), (Colour{0xFF00, 0x8000, 0x0000}));
        s->Destroy();
        read->Destroy();
        saved->Destroy();
    }
}

TEST(Layer, ReadsTruncatedRecordsSafely) {
    O_Layer* saved = new O_Layer;
    saved->Init("Layer name");
    O_Stream* full = Written(saved);
    std::vector<uint8_t> bytes = Bytes(full);
    full->Destroy();
    // Tries each proper prefix, from no bytes to one short of the full record.
    for (size_t n = 0; n < bytes.size(); ++n) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        if (n) s->Transfer(bytes.data(), int32_t(n));
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        O_Layer* read = new O_Layer;
        read->Init("x");
        EXPECT_NE(read->Serialize(s), 0) << n;
        EXPECT_EQ(read->GetFlags(), 0x1C) << n;  // nothing applied from a short record
        read->Destroy();
        s->Destroy();
    }
    saved->Destroy();
}

class LayerRow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(64, 48, gdi::PixelFormat::Bgrx32));
        screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 40, 20);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 40, 20, BLACKNESS);
        SetDrawDC(dc);
    }
    // The bitmap must be deselected before it is deleted, and the drawing target is reset before
    // its DC goes away.
    void TearDown() override {
        SetDrawDC(0);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }
    // Zero until set, because TearDown runs even when the assertion in SetUp stops it early.
    HDC screen = 0, dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

TEST_F(LayerRow, SampleShowsTheStates) {
    O_Layer* layer = new O_Layer;
    layer->Init("");
    layer->SetColor({0xFFFF, 0, 0});
    layer->SetRowBottom(13);  // sample 0..8 x 0..13
    layer->DrawRow();
    EXPECT_EQ(GetPixel(dc, 4, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 8, 6), RGB(0, 0, 0));  // right edge outside

    // Without a fresh black background the red fill of the previous draw would still show inside
    // the frame.
    PatBlt(dc, 0, 0, 40, 20, BLACKNESS);
    layer->SetFlag(LAYER_HIDDEN, 1);
    layer->DrawRow();
    EXPECT_EQ(GetPixel(dc, 0, 6), RGB(255, 0, 0));  // the frame only
    EXPECT_EQ(GetPixel(dc, 4, 6), RGB(0, 0, 0));

    PatBlt(dc, 0, 0, 40, 20, BLACKNESS);
    layer->SetFlag(LAYER_HIDDEN, 0);
    layer->SetFlag(LAYER_RENDERED, 0);
    layer->DrawRow();
    EXPECT_EQ(GetPixel(dc, 1, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 6), RGB(0, 0, 0));    // the white box's black frame
    EXPECT_EQ(GetPixel(dc, 4, 6), RGB(255, 255, 255));
    layer->Destroy();
}

TEST_F(LayerRow, SelectingRedrawsTheRowInverted) {
    O_Layer* layer = new O_Layer;
    layer->Init("");
    layer->SetColor({0xFFFF, 0, 0});
    layer->SetRowBottom(13);
    // Selecting draws by itself; no DrawRow call is needed. The row is erased to white, drawn and
    // inverted, so red becomes cyan and white becomes black.
    layer->SetSelected(1);
    EXPECT_EQ(layer->selected, 1);
    EXPECT_EQ(GetPixel(dc, 4, 6), RGB(0, 255, 255));    // the red sample inverted
    EXPECT_EQ(GetPixel(dc, 30, 6), RGB(0, 0, 0));       // the erased row inverted
    EXPECT_EQ(GetPixel(dc, 30, 12), RGB(0, 0, 0));      // its last line
    EXPECT_EQ(GetPixel(dc, 30, 13), RGB(0, 0, 0));      // below the row: untouched
    layer->SetSelected(0);
    EXPECT_EQ(GetPixel(dc, 4, 6), RGB(255, 0, 0));
    // White here shows that the row really was erased, since black alone would match the bitmap's
    // starting colour.
    EXPECT_EQ(GetPixel(dc, 30, 6), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 30, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 30, 13), RGB(0, 0, 0));
    layer->Destroy();
}

}  // namespace
