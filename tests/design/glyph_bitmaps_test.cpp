// The design document's glyph bitmaps: one bit per pixel, the button-glyph
// character inverted (ink 1, paper 0) against the same character drawn with
// the platform's text output; copied twice they leave the target as it was;
// the caller's drawing context is untouched by their making.
#include "design/glyph_bitmaps.h"

#include <gtest/gtest.h>

#include "app/drawing.h"
#include "raster/offscreen.h"
#include "tests/app/framework_fixture.h"

namespace {

class GlyphBitmapsTest : public FrameworkTest {};

// The character as the platform draws it, black on white, in a mono bitmap.
std::vector<int> PlainGlyph(uint8_t character) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(GLYPH_BITMAP_SIZE, GLYPH_BITMAP_SIZE, 1, 1, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // A bitmap created without bits has undefined contents, so it is whitened before the text goes
    // on.
    PatBlt(dc, 0, 0, GLYPH_BITMAP_SIZE, GLYPH_BITMAP_SIZE, WHITENESS);
    HFONT font = CreateFontByNumber(GLYPH_BITMAP_FONT, GLYPH_BITMAP_SIZE, 0);
    HGDIOBJ oldFont = SelectObject(dc, font);
    // Only the strokes are laid down, with no background cell behind them.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    char c = char(character);
    TextOut(dc, 0, 0, &c, 1);
    // Collected row by row, so pixel (x, y) is at y * GLYPH_BITMAP_SIZE + x.
    std::vector<int> ink;
    for (int y = 0; y < GLYPH_BITMAP_SIZE; ++y)
        for (int x = 0; x < GLYPH_BITMAP_SIZE; ++x) ink.push_back(GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0);
    // The old objects go back first, because GDI objects should not be deleted while a context has
    // them selected.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// White counts as ink here and black does in PlainGlyph, since the glyph is stored inverted. That
// lets the two vectors be compared directly.
std::vector<int> BitsOf(O_Offscreen* port) {
    std::vector<int> bits;
    for (int y = 0; y < GLYPH_BITMAP_SIZE; ++y)
        for (int x = 0; x < GLYPH_BITMAP_SIZE; ++x) bits.push_back(GetPixel(port->dc, x, y) == RGB(255, 255, 255));
    return bits;
}

TEST_F(GlyphBitmapsTest, EachGlyphIsItsCharacterInvertedInOneBitPerPixel) {
    GlyphBitmaps set{};
    MakeGlyphBitmaps(&set);
    for (int16_t i = 0; i < GLYPH_BITMAP_COUNT; ++i) {
        const uint8_t character = GLYPH_BITMAP_CHARACTERS[i];
        SCOPED_TRACE(int(character));
        O_Offscreen* glyph = GlyphBitmapOf(&set, character);
        ASSERT_NE(glyph, nullptr);
        // The lookup by character must lead to the slot with the same index as in the character
        // table.
        EXPECT_EQ(glyph, set.bitmaps[i]);
        Rect bounds;
        glyph->GetBounds(&bounds);
        EXPECT_EQ(bounds.right - bounds.left, GLYPH_BITMAP_SIZE);
        EXPECT_EQ(bounds.bottom - bounds.top, GLYPH_BITMAP_SIZE);
        BITMAP bm{};
        ASSERT_GT(GetObject(glyph->bitmap, sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, 1);
        const std::vector<int> expected = PlainGlyph(character);
        EXPECT_EQ(BitsOf(glyph), expected);
        // Two blank bitmaps would also be equal, so the comparison counts only if the character
        // has some ink.
        int ink = 0;
        for (int b : expected) ink += b;
        EXPECT_GT(ink, 0) << "the font has the character";
    }
    EXPECT_EQ(GlyphBitmapOf(&set, 'A'), nullptr);
    DeleteGlyphBitmaps(&set);
    // Deleting also clears the pointers, so a later lookup cannot return a deleted bitmap.
    for (O_Offscreen* b : set.bitmaps) EXPECT_EQ(b, nullptr);
}

TEST_F(GlyphBitmapsTest, CopyingAGlyphTwiceLeavesTheTargetAsItWas) {
    GlyphBitmaps set{};
    // The blit below is given no set; it draws from the one made live here.
    MakeGlyphBitmaps(&set);
    O_Offscreen* target = new O_Offscreen;
    const Colour grey{0x8000, 0x8000, 0x8000};
    ASSERT_EQ(target->Init(Rect{0, 0, 40, 40}, 32, &grey), 0);
    // Makes the target the current drawing destination, which the blit uses without being told.
    target->BeginDrawing();
    // The target is one even grey, so a single pixel serves as the reference for all of it.
    // Inverting 0x80 gives 0x7F, which still differs.
    const COLORREF before = GetPixel(target->dc, 20, 20);
    const std::vector<int> ink = PlainGlyph(134);
    BlitDocumentGlyph(134, Rect{10, 10, 26, 26});
    int changed = 0, changedOnInk = 0;
    for (int y = 0; y < GLYPH_BITMAP_SIZE; ++y)
        for (int x = 0; x < GLYPH_BITMAP_SIZE; ++x) {
            bool c = GetPixel(target->dc, 10 + x, 10 + y) != before;
            changed += c;
            changedOnInk += c && ink[size_t(y * GLYPH_BITMAP_SIZE + x)];
        }
    EXPECT_GT(changed, 0);
    // Equal counts mean that no pixel off the ink was changed.
    EXPECT_EQ(changed, changedOnInk) << "only the ink inverts";
    BlitDocumentGlyph(134, Rect{10, 10, 26, 26});
    // The whole target is compared, not just the glyph's rectangle, so drawing outside it would
    // show too.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(GetPixel(target->dc, x, y), before) << x << "," << y;
    target->EndDrawing();
    target->Delete();
    DeleteGlyphBitmaps(&set);
    BlitDocumentGlyph(134, Rect{0, 0, 16, 16});  // no live set: nothing
}

TEST_F(GlyphBitmapsTest, MakingAGlyphKeepsTheCallersContextPenModeAndPattern) {
    O_Offscreen* port = new O_Offscreen;
    ASSERT_EQ(port->Init(Rect{0, 0, 8, 8}, 32, nullptr), 0);
    port->BeginDrawing();
    SetPenMode(PEN_MODE_MERGE_NOT);
    SetFillPattern(FILL_CHECKER);
    // A copy by value, so it keeps the old state whatever the making of the glyph does to
    // DrawState.
    const DrawStateRecord before = DrawState;
    O_Offscreen* glyph = MakeGlyphBitmap(87);
    ASSERT_NE(glyph, nullptr);
    // The glyph is drawn into a bitmap of its own, so the caller's context has to be made current
    // again afterwards.
    EXPECT_EQ(DrawState.dc, before.dc);
    EXPECT_EQ(DrawState.penMode, PEN_MODE_MERGE_NOT);
    EXPECT_EQ(DrawState.pattern, FILL_CHECKER);
    EXPECT_EQ(DrawState.patternBitmap, before.patternBitmap);
    EXPECT_EQ(DrawState.brush, before.brush);
    // A glyph made singly belongs to no set, so the caller deletes it.
    glyph->Delete();
    port->EndDrawing();
    port->Delete();
}

}  // namespace
