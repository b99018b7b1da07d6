/*
 * Checks copies from pixmap to pixmap, between a pixmap and a port in both directions, and from
 * port to port through GDI, with and without a mask. The usual course is to seed a source with a
 * few palette colours, start the destination at a value that betrays missed or stray writes, copy,
 * and read the pixels back. Pixmaps are read and written directly through their row tables, while
 * ports are drawn on between BeginDrawing and EndDrawing. The port tests run on a set of screens
 * supplied by the fixture.
 */
#include "raster/copy_bits.h"

#include <gtest/gtest.h>

#include "platform/gdi_internal.h"
#include "raster/pixmap.h"
#include "screen_fixture.h"

namespace {

// The caller owns the pixmap and releases it with Delete. A failed Init is only recorded, so the
// fill below still runs after it.
O_Pixmap* NewPixmap(int16_t w, int16_t h, uint8_t fill = 0) {
    O_Pixmap* p = new O_Pixmap;
    EXPECT_EQ(p->Init({0, 0, w, h}, 8), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->RowTable()[y][x] = fill;
    return p;
}

// Live bitmaps and contexts of the platform.
int LiveBitmapsAndContexts() {
    // Walks the whole 16-bit handle range, so the result covers the entire process. It is useful
    // only as a difference between two calls.
    int n = 0;
    for (uint32_t h = 1; h < 65536; ++h)
        if (const gdi::GdiObject* e = gdi::LookupObject(HGDIOBJ(h)))
            n += e->type == gdi::OBJ_BITMAP || e->type == gdi::OBJ_DC;
    return n;
}

// A palette index is 36 * red + 6 * green + blue, with level 0 the brightest and 5 black. Red is
// therefore 0 * 36 + 5 * 6 + 5 = 35, and the 0x8000 grey is 3 * 36 + 3 * 6 + 3 = 129.
constexpr uint8_t WHITE_INDEX = 0, BLACK_INDEX = 215, RED_INDEX = 35, GREY_INDEX = 129;

// A drawable whose context holds a monochrome bitmap: the black-and-white mask.
class MaskDrawable : public O_Drawable {
public:
    HDC GetDC(Rect*) override { return maskDC; }
    HDC maskDC = 0;
    HBITMAP maskBitmap = 0;
    // The bitmap the context held at first, kept because GDI does not delete a bitmap that is
    // still selected into a context.
    HGDIOBJ previous = 0;
    void Make(int w, int h, bool (*black)(int x, int y)) {
        maskDC = CreateCompatibleDC(0);
        maskBitmap = CreateBitmap(w, h, 1, 1, nullptr);
        previous = SelectObject(maskDC, maskBitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ::SetPixel(maskDC, x, y, black(x, y) ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
    // Selecting the old bitmap back must come before DeleteObject. Destroy comes last because the
    // steps before it read the handles from this object.
    void Free() {
        SelectObject(maskDC, previous);
        DeleteObject(maskBitmap);
        DeleteDC(maskDC);
        Destroy();
    }
};

}  // namespace

TEST(PixelCopy, ShrinkingAveragesDownColumnsThenAcross) {
    // 2 x 2 blocks: white over black, white beside black, all red.
    O_Pixmap* source = NewPixmap(64, 64, WHITE_INDEX);
    for (int x = 0; x < 64; ++x) source->RowTable()[1][x] = BLACK_INDEX;
    for (int y = 2; y < 4; ++y) {
        source->RowTable()[y][1] = BLACK_INDEX;
        source->RowTable()[y][2] = source->RowTable()[y][3] = RED_INDEX;
    }
    O_Pixmap* destination = NewPixmap(32, 32, 7);
    PixelCopyToPort(source, destination, {0, 0, 64, 64}, {0, 0, 32, 32});
    // Rows 0 and 1 are white and black, so each column averages to (0xFFFF + 0) / 2 = 0x7FFF, and
    // averaging across leaves that unchanged.
    EXPECT_EQ(destination->RowTable()[0][0], GREY_INDEX);  // 0x7FFF per channel: the 0x8000 level
    // Here the columns are uniform, one white and one black, so the mixing happens in the second
    // step and must reach the same grey.
    EXPECT_EQ(destination->RowTable()[1][0], GREY_INDEX);
    EXPECT_EQ(destination->RowTable()[1][1], RED_INDEX);
    EXPECT_EQ(destination->RowTable()[5][5], WHITE_INDEX);
    // A count left above zero would mean the copy opened a drawing bracket on a pixmap and did not
    // close it.
    EXPECT_EQ(destination->NestingCount(), 0);
    EXPECT_EQ(source->NestingCount(), 0);
    source->Delete();
    destination->Delete();
}

TEST(PixelCopy, EnlargingRepeatsEachSourcePixel) {
    O_Pixmap* source = NewPixmap(2, 2);
    const uint8_t texels[2][2] = {{WHITE_INDEX, RED_INDEX}, {BLACK_INDEX, 100}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) source->RowTable()[y][x] = texels[y][x];
    O_Pixmap* destination = NewPixmap(6, 6, 7);
    // The 4 x 4 target leaves a border one pixel wide that must keep its 7. Inside, destination
    // pixel (3, 2) takes column (3 - 1) / 2 = 1 of row (2 - 1) / 2 = 0, which is red.
    PixelCopyToPort(source, destination, {0, 0, 2, 2}, {1, 1, 5, 5});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
            EXPECT_EQ(destination->RowTable()[y][x], inside ? texels[(y - 1) / 2][(x - 1) / 2] : 7) << x << "," << y;
        }
    source->Delete();
    destination->Delete();
}

TEST(PixelCopy, RectanglesBeyondEitherPixmapAreClipped) {
    // A 3 x 3 white source copied as if it were 4 x 4: the footprints past
    // its edge hold only its own pixels, and a footprint wholly outside writes nothing.
    O_Pixmap* source = NewPixmap(3, 3, WHITE_INDEX);
    O_Pixmap* destination = NewPixmap(2, 2, RED_INDEX);
    PixelCopyToPort(source, destination, {0, 0, 4, 4}, {0, 0, 2, 2});
    // This pixel's footprint is 2..4 both ways, but only source pixel (2, 2) exists. Dividing its
    // white by four instead of one would give 0x3FFF, a dark grey.
    EXPECT_EQ(destination->RowTable()[1][1], WHITE_INDEX);
    O_Pixmap* small = NewPixmap(2, 2, WHITE_INDEX);
    // The copy before turned this pixel white, so it is made red again to show whether the next
    // copy writes it.
    destination->RowTable()[1][1] = RED_INDEX;
    PixelCopyToPort(small, destination, {0, 0, 4, 4}, {0, 0, 2, 2});
    EXPECT_EQ(destination->RowTable()[0][0], WHITE_INDEX);
    // Destination rectangles past the destination write only its own pixels.
    O_Pixmap* tiny = NewPixmap(1, 1, RED_INDEX);
    PixelCopyToPort(small, tiny, {0, 0, 2, 2}, {-4, -4, 6, 6});
    EXPECT_EQ(tiny->RowTable()[0][0], WHITE_INDEX);
    tiny->Delete();
    EXPECT_EQ(destination->RowTable()[1][1], RED_INDEX);  // footprint (2..4, 2..4) lies outside
    source->Delete();
    small->Delete();
    destination->Delete();
}

class CopyTest : public ScreenTest {};

TEST_P(CopyTest, PixmapToPortGoesPixelByPixel) {
    O_Pixmap* source = NewPixmap(8, 8, WHITE_INDEX);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (((x / 2) + (y / 2)) & 1) source->RowTable()[y][x] = BLACK_INDEX;
    O_Offscreen* port = MakePort({0, 0, 4, 4}, -1, &WHITE);
    // Each 2 x 2 block of the source has a single colour, so the averages are exactly black or
    // white and need no rounding to a palette level.
    CopyBits(source, port, {0, 0, 8, 8}, {0, 0, 4, 4});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Colour c;
            EXPECT_EQ(*port->GetPixel(&c, int16_t(x), int16_t(y)), ((x + y) & 1) ? BLACK : WHITE) << x << "," << y;
        }
    // And back the other way, through the port's bracket.
    O_Pixmap* back = NewPixmap(8, 8, RED_INDEX);
    // The pixmap is the target although it is passed first, and the port's rectangle comes before
    // the pixmap's. Doubling the 4 x 4 port restores the 2 x 2 blocks, so the result must equal
    // the first source exactly.
    CopyBitsRopReverse(back, port, {0, 0, 4, 4}, {0, 0, 8, 8}, SRCCOPY);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(back->RowTable()[y][x], source->RowTable()[y][x]);
    EXPECT_EQ(back->NestingCount(), 0);
    source->Delete();
    back->Delete();
}

TEST_P(CopyTest, GdiCopiesStretchOnlyWhenTheSizesDiffer) {
    O_Offscreen* a = MakePort({0, 0, 4, 4}, -1, &WHITE);
    a->BeginDrawing();
    a->SetPixel(1, 0, BLACK);
    a->SetPixel(2, 3, Colour{0xFFFF, 0, 0});
    a->EndDrawing();
    O_Offscreen* b = MakePort({0, 0, 8, 8}, -1, &BLACK);
    // A mode set by the caller, which both the plain copy and the stretching copy must leave in
    // place.
    SetStretchBltMode(b->dc, BLACKONWHITE);
    // Equal sizes only shift the pixels: the black one at (1, 0) arrives at (5, 4).
    CopyBits(a, b, {0, 0, 4, 4}, {4, 4, 8, 8});
    EXPECT_EQ(GetStretchBltMode(b->dc), BLACKONWHITE);
    Colour c;
    EXPECT_EQ(*b->GetPixel(&c, 5, 4), BLACK);
    EXPECT_EQ(*b->GetPixel(&c, 4, 4), WHITE);
    CopyBits(a, b, {0, 0, 4, 4}, {0, 0, 8, 8});
    EXPECT_EQ(GetStretchBltMode(b->dc), BLACKONWHITE);  // restored after the stretch
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Colour want, got;
            a->GetPixel(&want, int16_t(x / 2), int16_t(y / 2));
            ASSERT_EQ(*b->GetPixel(&got, int16_t(x), int16_t(y)), want) << x << "," << y;
        }
    // The caller's raster operation reaches the GDI copy.
    O_Offscreen* d = MakePort({0, 0, 4, 4}, -1, &WHITE);
    // The inversion turns the white at (0, 0) black. As the destination started white, that pixel
    // proves the operation was applied.
    CopyBitsRop(a, d, {0, 0, 4, 4}, {0, 0, 4, 4}, NOTSRCCOPY);
    EXPECT_EQ(*d->GetPixel(&c, 1, 0), WHITE);
    EXPECT_EQ(*d->GetPixel(&c, 0, 0), BLACK);
}

TEST_P(CopyTest, MaskedCopiesShowTheSourceWhereTheMaskIsBlack) {
    O_Offscreen* source = MakePort({0, 0, 8, 4}, -1, &BLACK);
    source->BeginDrawing();
    for (int x = 0; x < 8; ++x) source->SetPixel(int16_t(x), 1, Colour{0xFFFF, 0, 0});
    source->EndDrawing();
    struct { bool (*black)(int, int); const char* name; } masks[] = {
        {[](int, int) { return true; }, "black"},
        {[](int, int) { return false; }, "white"},
        {[](int x, int) { return x < 4; }, "left half"},
    };
    for (auto& m : masks) {
        O_Offscreen* destination = MakePort({0, 0, 10, 6}, -1, &WHITE);
        MaskDrawable* mask = new MaskDrawable;
        mask->Make(8, 4, m.black);
        // Mask and source share coordinates, offset by (2, 1) from the destination. With the left
        // half mask, destination (5, 2) reads mask x = 3 and shows the red row, while (6, 2) reads
        // x = 4 and stays white.
        CopyBitsMasked(source, destination, mask, {0, 0, 8, 4}, {2, 1, 10, 5});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                // No upper limit on x is needed, since the target rectangle ends at the port's
                // right edge, 10.
                bool inside = x >= 2 && y >= 1 && y < 5;
                Colour want = WHITE, got;
                if (inside && m.black(x - 2, y - 1)) source->GetPixel(&want, int16_t(x - 2), int16_t(y - 1));
                ASSERT_EQ(*destination->GetPixel(&got, int16_t(x), int16_t(y)), want) << m.name << " " << x << "," << y;
            }
        mask->Free();
    }
}

TEST_P(CopyTest, MaskedCopyWithoutADestinationDrawsNothing) {
    O_Offscreen* source = MakePort({0, 0, 4, 4}, -1, &BLACK);
    MaskDrawable* mask = new MaskDrawable;
    mask->Make(4, 4, [](int, int) { return true; });
    // No bitmap can be made for a context that does not exist: nothing is
    // drawn, and the source's bitmap and context made before are freed.
    int before = LiveBitmapsAndContexts();
    CopyRectMasked(source->dc, HDC(0x7FFF), mask->maskDC, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4});
    // The mask's own bitmap and context are in both counts, as it is made before the first and
    // freed after the second.
    EXPECT_EQ(LiveBitmapsAndContexts(), before);
    mask->Free();
}

// The PixelCopy tests are outside this list and run once.
INSTANTIATE_TEST_SUITE_P(Screens, CopyTest, ::testing::ValuesIn(SCREEN_CASES), ScreenName);
