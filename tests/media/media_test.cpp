/*
 * Checks how a media holder turns a BMP file, a picture or a stored chunk into 8-bit palette
 * texels with power-of-two sides and a small preview. A typical test takes a holder from the
 * fixture, gives it a source, loads it and compares rectangles, texels and preview pixels. File
 * and chunk media can unload and load again from their source, while picture media keep what they
 * built. The fixture destroys the holders it handed out before the palette and devices go.
 */
#include "media/media.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/stream.h"
#include "media/media_holder.h"
#include "media/texture_image.h"
#include "media_files_fixture.h"
#include "media_fixture.h"
#include "raster/app_palette.h"
#include "raster/pixmap.h"

namespace {

constexpr uint8_t RED = 35;    // 0xFFFF, 0, 0 in the application palette
constexpr uint8_t BLUE = 210;  // 0, 0, 0xFFFF

bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class MediaHolderTest : public MediaTest {
protected:
    // Holders go first, while the palette and device list that MediaTest sets up still exist. The
    // strip hook is a global, so it is reset here or the next test would call it.
    void TearDown() override {
        for (O_MediaHolder* h : holders) h->Destroy();
        TextureThumbnailStrip = nullptr;
        MediaTest::TearDown();
    }
    // Each holder is recorded so that TearDown destroys it. A test that destroys one itself has to
    // take it off the list.
    O_MediaHolder* Holder(int16_t type) {
        auto* h = new O_MediaHolder;
        EXPECT_EQ(h->InitMedia(type), 0);
        holders.push_back(h);
        return h;
    }
    static Rect LevelRect(O_MediaHolder* h) {
        Rect r;
        h->GetLevelRect(&r, 0);
        return r;
    }
    static Rect SourceRect(O_MediaHolder* h) {
        Rect r;
        h->GetSourceRect(&r, 0);
        return r;
    }
    // Needs a loaded bitmap, since GetBitmap gives null when there is none.
    static uint8_t Texel(O_MediaHolder* h, int x, int y) { return *h->GetBitmap(0)->PixelAt(x, y); }
    std::vector<O_MediaHolder*> holders;
};

TEST_F(MediaHolderTest, BmpFileGivesPowerOfTwoTexelsAndThumbnail) {
    O_MediaHolder* h = Holder(MEDIA_BMP);
    // 100 x 60 becomes 128 x 64 texels. Fitted into 32 x 32 that is 32 x 16, centred with 8 rows
    // above, hence top 8 and bottom 24.
    ASSERT_EQ(h->ReplaceFile(WriteFile("wide", "BMP", TwoColourBmp(100, 60, 0xFF0000, 0x0000FF))), 0);
    // The thumbnail is fitted from the 128 x 64 bitmap; the size text is the file's.
    EXPECT_TRUE(h->previewRect == (Rect{0, 8, 32, 24}));
    char text[64];
    h->GetSizeText(text);
    EXPECT_STREQ(text, "100h x 60v");
    EXPECT_EQ(h->GetBitmap(0), nullptr);  // unloaded after the thumbnail
    EXPECT_EQ(Rgb(h->preview, 4, 16), 0xFF0000u);
    EXPECT_EQ(Rgb(h->preview, 28, 16), 0x0000FFu);
    EXPECT_EQ(Rgb(h->preview, 16, 2), 0xFFFFFFu);  // outside the thumbnail: white

    ASSERT_EQ(h->Load(), 0);
    ASSERT_NE(h->GetBitmap(0), nullptr);
    EXPECT_TRUE(LevelRect(h) == (Rect{0, 0, 128, 64}));
    EXPECT_TRUE(SourceRect(h) == (Rect{0, 0, 100, 60}));
    EXPECT_EQ(Texel(h, 0, 0), RED);
    // Columns 60 and 70 lie on either side of the colour change, which moves from column 50 of the
    // file to 64 of the 128.
    EXPECT_EQ(Texel(h, 60, 30), RED);
    EXPECT_EQ(Texel(h, 70, 30), BLUE);
    EXPECT_EQ(Texel(h, 127, 63), BLUE);
    O_Pixmap* loaded = h->GetBitmap(0);
    EXPECT_EQ(h->Load(), 0);  // loaded already: nothing read
    EXPECT_EQ(h->GetBitmap(0), loaded);
    h->Unload();
    EXPECT_EQ(h->GetBitmap(0), nullptr);
}

// The application-palette index a file colour (0xRRGGBB) becomes.
uint8_t TexelOf(uint32_t rgb) {
    // Times 257 repeats the byte in both halves of 16 bits: 0xFF becomes 0xFFFF and 0x80 becomes
    // 0x8080.
    const Colour c = {uint16_t(((rgb >> 16) & 0xFF) * 257), uint16_t(((rgb >> 8) & 0xFF) * 257),
                      uint16_t((rgb & 0xFF) * 257)};
    return uint8_t(NearestAppPaletteIndex(c));
}

TEST_F(MediaHolderTest, EveryKindOfBmpFileGivesItsTexels) {
    // A 2 x 2 picture needs no resampling, so every texel is one file pixel.
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
    const std::vector<uint32_t> palette = {0, R, G, B, 0xFFFF00, 0x00FFFF, 0xFF00FF, W};
    struct Case {
        const char* what;
        uint16_t bits;
        uint32_t compression;
        uint32_t headerSize;
        // Palette entries 1, 2, 3 and 7 are R, G, B and W, so 0x37 is the bottom row B, W and 0x12
        // the top row R, G. Uncompressed rows are padded to four bytes. 16-bit pixels are 5-5-5,
        // low byte first: 0x7C00 is red. In the RLE data each pair is a count and a value, 0 0
        // ends a row and 0 1 ends the picture.
        std::vector<uint8_t> data;  // as stored: bottom row first
    } cases[] = {
        {"4-bit", 4, 0, 40, {0x37, 0, 0, 0, 0x12, 0, 0, 0}},
        {"8-bit", 8, 0, 40, {3, 7, 0, 0, 1, 2, 0, 0}},
        {"8-bit core header", 8, 0, 12, {3, 7, 0, 0, 1, 2, 0, 0}},
        {"16-bit", 16, 0, 40, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}},
        {"24-bit", 24, 0, 40, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}},
        {"32-bit", 32, 0, 40, {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}},
        {"RLE8", 8, 1, 40, {1, 3, 1, 7, 0, 0, 1, 1, 1, 2, 0, 1}},
        {"RLE4", 4, 2, 40, {2, 0x37, 0, 0, 2, 0x12, 0, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.width = spec.height = 2;
        spec.bits = c.bits;
        spec.compression = c.compression;
        spec.headerSize = c.headerSize;
        spec.palette = palette;
        spec.bits_ = c.data;
        O_MediaHolder* h = Holder(MEDIA_BMP);
        ASSERT_EQ(h->ReplaceFile(WriteFile("kind" + std::to_string(n++), "BMP", MakeBmp(spec))), 0) << c.what;
        ASSERT_EQ(h->Load(), 0) << c.what;
        ASSERT_TRUE(LevelRect(h) == (Rect{0, 0, 2, 2})) << c.what;
        EXPECT_EQ(Texel(h, 0, 0), TexelOf(R)) << c.what;
        EXPECT_EQ(Texel(h, 1, 0), TexelOf(G)) << c.what;
        EXPECT_EQ(Texel(h, 0, 1), TexelOf(B)) << c.what;
        EXPECT_EQ(Texel(h, 1, 1), TexelOf(W)) << c.what;
    }
    // 1 bit: two colours of its own palette.
    BmpSpec mono;
    mono.width = mono.height = 2;
    mono.bits = 1;
    mono.palette = {R, W};
    // Bottom row first, highest bit leftmost: 01 gives R, W below and 10 gives W, R above.
    mono.bits_ = {0b01000000, 0, 0, 0, 0b10000000, 0, 0, 0};
    O_MediaHolder* h = Holder(MEDIA_BMP);
    ASSERT_EQ(h->ReplaceFile(WriteFile("kind1", "BMP", MakeBmp(mono))), 0);
    ASSERT_EQ(h->Load(), 0);
    EXPECT_EQ(Texel(h, 0, 0), TexelOf(W));
    EXPECT_EQ(Texel(h, 1, 0), TexelOf(R));
    EXPECT_EQ(Texel(h, 0, 1), TexelOf(R));
    EXPECT_EQ(Texel(h, 1, 1), TexelOf(W));
    EXPECT_TRUE(RecordedAlerts().empty());
}

TEST_F(MediaHolderTest, SidesBecomePowersOfTwoFromTwoToTen24) {
    // A side is rounded up to the next power of two, with 2 as the least and 1024 as the most: 3
    // gives 4, 65 gives 128, 2000 stops at 1024 and 1 becomes 2.
    struct Case {
        int w, h;
        Rect level;
    } cases[] = {{2000, 3, {0, 0, 1024, 4}}, {1, 1, {0, 0, 2, 2}}, {64, 65, {0, 0, 64, 128}}};
    int n = 0;
    for (const Case& c : cases) {
        O_MediaHolder* h = Holder(MEDIA_BMP);
        ASSERT_EQ(h->ReplaceFile(WriteFile("side" + std::to_string(n++), "BMP", TwoColourBmp(c.w, c.h, 0xFF0000, 0xFF0000))), 0);
        ASSERT_EQ(h->Load(), 0);
        EXPECT_TRUE(LevelRect(h) == c.level) << c.w << " x " << c.h;
        EXPECT_EQ(Texel(h, c.level.right - 1, c.level.bottom - 1), RED);
    }
}

TEST_F(MediaHolderTest, BadOrMissingFilesLeaveNoImage) {
    O_MediaHolder* missing = Holder(MEDIA_BMP);
    EXPECT_NE(missing->ReplaceFile(SpecOf("nothere", "BMP")), 0);
    EXPECT_NE(missing->Load(), 0);
    EXPECT_EQ(missing->GetBitmap(0), nullptr);
    O_MediaHolder* bad = Holder(MEDIA_BMP);
    EXPECT_EQ(bad->ReplaceFile(WriteFile("bad", "BMP", {'B', 'A', 1, 2, 3})), MEDIA_NO_MEMORY);
    // SetUp cleared the list, so this count takes in the missing file as well as the bad one.
    EXPECT_EQ(RecordedAlerts().size(), 1u);  // the reader's own alert, once
    EXPECT_EQ(bad->GetBitmap(0), nullptr);
}

TEST_F(MediaHolderTest, PlainMediaHasNoImage) {
    O_MediaHolder* h = Holder(MEDIA_GENERIC);
    EXPECT_EQ(h->Load(), 0);
    EXPECT_EQ(h->GetBitmap(0), nullptr);
    EXPECT_TRUE(LevelRect(h) == (Rect{0, 0, 0, 0}));
    EXPECT_EQ(Rgb(h->preview, 16, 16), 0xFFFFFFu);
    char path[400];
    h->GetSourcePath(path);
    EXPECT_STREQ(path, "blah");
    Colour c = {1, 2, 3};
    h->GetAverageColor(&c);
    EXPECT_TRUE(c == (Colour{0, 0, 0}));
    // Operations for other kinds of media.
    EXPECT_EQ(h->SetDataOffset(10), -1);
    EXPECT_EQ(Holder(MEDIA_BMP)->SetDataOffset(10), -1);
    O_MediaHolder* pict = Holder(MEDIA_PICT);
    EXPECT_EQ(pict->ReplaceFile(SpecOf("x", "BMP")), -1);
    EXPECT_EQ(pict->AttachFile(nullptr), -1);
    pict->GetSourcePath(path);
    EXPECT_STREQ(path, "blah");
    FileSpec spec;
    pict->GetFileSpec(&spec);
    EXPECT_STREQ(spec.extension, ".");
}

// A 50 x 50 8-bit pixmap, red on the left, blue on the right.
O_Pixmap* Picture50() {
    auto* p = new O_Pixmap;
    EXPECT_EQ(p->Init(Rect{0, 0, 50, 50}, 8), 0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) *p->PixelAt(x, y) = x < 25 ? RED : BLUE;
    return p;
}

TEST_F(MediaHolderTest, PictureMediaBuildFromThePictureAndKeepIt) {
    O_MediaHolder* h = Holder(MEDIA_PICT);
    O_Pixmap* picture = Picture50();
    EXPECT_EQ(h->LoadFromPicture(nullptr), -1);
    ASSERT_EQ(h->LoadFromPicture(picture), 0);
    ASSERT_EQ(h->RenderThumbnail(picture), 0);
    EXPECT_TRUE(h->previewRect == (Rect{0, 0, 32, 32}));
    EXPECT_EQ(Rgb(h->preview, 2, 2), 0xFF0000u);
    EXPECT_EQ(Rgb(h->preview, 30, 30), 0x0000FFu);
    // The picture is deleted before the texels are read, so the holder must have its own copy of
    // them.
    picture->Delete();
    EXPECT_TRUE(LevelRect(h) == (Rect{0, 0, 64, 64}));
    EXPECT_EQ(Texel(h, 10, 10), RED);
    EXPECT_EQ(Texel(h, 60, 10), BLUE);
    h->Unload();  // picture media can't rebuild: the bitmap stays
    EXPECT_NE(h->GetBitmap(0), nullptr);
    EXPECT_EQ(h->RenderThumbnail(nullptr), -1);
}

TEST_F(MediaHolderTest, ZeroSizeThumbnailIsEmpty) {
    // An empty picture has no longer side to scale by, so the result is an empty rectangle.
    EXPECT_TRUE(FitThumbnail(0, 0) == (Rect{0, 0, 0, 0}));
    EXPECT_TRUE(FitThumbnail(50, 50) == (Rect{0, 0, 32, 32}));
    // The longer side gets 32; the other is 60 * 32 / 100 = 19, and (32 - 19) / 2 = 6 columns stay
    // free on the left, so the right edge is 25.
    EXPECT_TRUE(FitThumbnail(60, 100) == (Rect{6, 0, 25, 32}));
}

TEST_F(MediaHolderTest, PixMapMediaReadTheirChunkFromTheFile) {
    // A texture written as "TXPD" into a file after a four-byte lead.
    O_MediaHolder* bmp = Holder(MEDIA_BMP);
    // 8 x 4 are powers of two already, so the texels match the file pixel for pixel.
    ASSERT_EQ(bmp->ReplaceFile(WriteFile("source", "BMP", TwoColourBmp(8, 4, 0xFF0000, 0x0000FF))), 0);
    auto* out = new O_FileStream;
    out->Init(10, 0, 0, "", "");
    out->SetFromSpec(SpecOf("doc", "TLV"));
    out->SetMode(STREAM_WRITE);
    ASSERT_EQ(out->Open(), 0);
    // The lead takes offsets 0 to 3, so the chunk starts at 4, the offset set below.
    uint32_t lead = 0x12345678;
    out->TransferValue(&lead, VALUE_LONG);
    // Not loaded: the write loads for itself and unloads again.
    ASSERT_EQ(bmp->WritePictureData(out), 0);
    EXPECT_EQ(bmp->GetBitmap(0), nullptr);
    out->Close();

    out->SetMode(STREAM_READ);
    O_MediaHolder* h = Holder(MEDIA_PIXMAP);
    EXPECT_EQ(h->Load(), -1);  // no file, no offset
    ASSERT_EQ(h->SetDataOffset(4), 0);
    ASSERT_EQ(h->AttachFile(out), 0);
    out->Destroy();  // the media keep no pointer to the caller's stream
    ASSERT_EQ(h->Load(), 0);
    EXPECT_TRUE(LevelRect(h) == (Rect{0, 0, 8, 4}));
    EXPECT_EQ(Texel(h, 0, 0), RED);
    EXPECT_EQ(Texel(h, 7, 3), BLUE);
    h->Unload();
    EXPECT_EQ(h->GetBitmap(0), nullptr);
    // A stale offset reads no image.
    ASSERT_EQ(h->SetDataOffset(0), 0);
    EXPECT_NE(h->Load(), 0);
    EXPECT_EQ(h->GetBitmap(0), nullptr);
}

// A global because the hook below is a lambda without captures.
O_Offscreen* StripPort = nullptr;

TEST_F(MediaHolderTest, ThumbnailMovesIntoTheStrip) {
    StripPort = new O_Offscreen;
    const Colour black = {0, 0, 0};
    ASSERT_EQ(StripPort->Init(Rect{0, 0, 96, 32}, 8, &black), 0);
    // The hook gets the holder's finished preview, copies it into the middle of three 32-pixel
    // cells and returns the port and cell, which the holder then takes as its preview and
    // previewRect.
    TextureThumbnailStrip = [](O_Offscreen* preview, Rect* cell) {
        *cell = Rect{32, 0, 64, 32};
        CopyToPreview(preview, Rect{0, 0, 32, 32}, StripPort, *cell);
        return StripPort;
    };
    O_MediaHolder* h = Holder(MEDIA_PICT);
    O_Pixmap* picture = Picture50();
    ASSERT_EQ(h->RenderThumbnail(picture), 0);
    picture->Delete();
    EXPECT_EQ(h->preview, StripPort);
    EXPECT_TRUE(h->previewRect == (Rect{32, 0, 64, 32}));
    EXPECT_EQ(Rgb(StripPort, 34, 2), 0xFF0000u);
    EXPECT_EQ(Rgb(StripPort, 2, 2), 0x000000u);
    // Destroying the holder leaves the strip's bitmap alone.
    h->Destroy();
    // h is gone already; left in the list, it would be destroyed again in TearDown.
    holders.clear();
    EXPECT_EQ(Rgb(StripPort, 34, 2), 0xFF0000u);
    StripPort->Delete();
}

}  // namespace
