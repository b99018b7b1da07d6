/*
 * Drives an O_Picture through its life: loading a bitmap resource, drawing it scaled, recording
 * drawing calls, and passing through picture streams. The bitmap loader is a hook, so the fixture
 * supplies its own small bitmap and the expected pixels can be worked out by hand. Activate and
 * Deactivate bracket a recording and share global state, namely RenderTarget, ScratchPort and the
 * drawing redirect. The tests therefore check these globals and the nesting counts after success
 * and after failure.
 */
#include "raster/picture.h"

#include <gtest/gtest.h>

#include "core/stream.h"
#include "image_block_fixture.h"
#include "platform/pool.h"
#include "screen_fixture.h"

namespace {

// Set before the loader decides whether it knows the id, so a refused request is recorded too.
uint16_t loadedId = 0;

// A 32 x 16 bitmap: white with a black 16 x 4 block at the top left.
HBITMAP LoadTestBitmap(uint16_t id) {
    loadedId = id;
    if (id != 130) return 0;
    HDC screen = GetDrawingDC(0);
    // Made from the screen's context because a fresh memory context holds a monochrome bitmap, and
    // a bitmap compatible with that would be monochrome too.
    HBITMAP b = CreateCompatibleBitmap(screen, 32, 16);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDrawingDC(0, screen);
    HGDIOBJ was = SelectObject(dc, b);
    PatBlt(dc, 0, 0, 32, 16, WHITENESS);
    PatBlt(dc, 0, 0, 16, 4, BLACKNESS);
    // A bitmap can be selected into just one context at a time, so it must come out of this one
    // before the caller can select it elsewhere.
    SelectObject(dc, was);
    DeleteDC(dc);
    return b;
}

// The base SetUp runs first and the base TearDown last, so the hook and the globals are set and
// cleared while the screen fixture is still up. RenderTarget starts null, which lets a test tell
// whether Activate set it.
class PictureTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        LoadPictureBitmap = LoadTestBitmap;
        ScratchPort = MakePort({0, 0, 32, 32});
        RenderTarget = nullptr;
    }
    void TearDown() override {
        LoadPictureBitmap = nullptr;
        ScratchPort = nullptr;
        ScreenTest::TearDown();
    }
    // The caller owns the picture and ends it with Delete.
    O_Picture* NewPicture(int16_t flags, Rect frame) {
        O_Picture* p = new O_Picture;
        p->Init(flags);
        p->SetDepthIfBlitCapable(GetParam().depth);
        p->SetBounds(frame);
        return p;
    }
};

}  // namespace

TEST_P(PictureTest, ResourceBitmapsAndTheirBounds) {
    O_Picture* p = NewPicture(0, {0, 0, 7, 9});
    EXPECT_EQ(p->GetKind(), KIND_PICTURE);
    // This is a status code and not a truth value: -1 means no bitmap, 0 means there is one.
    EXPECT_EQ(p->HasBitmap(), -1);
    Rect r;
    p->GetBounds(&r);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 9);
    // The sign of the id is dropped before the loader sees it, and the bitmap's 32 x 16 size
    // replaces the 7 x 9 frame.
    EXPECT_EQ(p->LoadResource(-130), 0);
    EXPECT_EQ(loadedId, 130);
    EXPECT_EQ(p->HasBitmap(), 0);
    p->GetBounds(&r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_EQ(p->LoadResource(5), -1);
    p->Delete();
}

TEST_P(PictureTest, ResourceToOffscreenDrawsTheBitmap) {
    O_Offscreen* port = MakePort({0, 0, 2, 2});
    ASSERT_EQ(ResourceToOffscreen(port, 130, 0), 0);
    Rect r;
    port->GetBounds(&r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 16);
    // The depth argument of 0 gives a 1-bit port.
    EXPECT_EQ(port->depth, 1);
    Colour c;
    // The block covers x 0 to 15 and y 0 to 3, so x 15 is its last black column, x 16 the first
    // white one, and row 5 lies below it.
    EXPECT_EQ(*port->GetPixel(&c, 15, 0), BLACK);
    EXPECT_EQ(*port->GetPixel(&c, 16, 0), WHITE);
    EXPECT_EQ(*port->GetPixel(&c, 3, 5), WHITE);
    EXPECT_EQ(port->NestingCount(), 0);
    EXPECT_EQ(ResourceToOffscreen(port, 131, 8), -1);
    port->GetBounds(&r);
    EXPECT_EQ(r.right, 32);  // not initialised again
}

TEST_P(PictureTest, DrawScalesIntoTheCurrentContext) {
    O_Picture* p = NewPicture(0, {0, 0, 1, 1});
    ASSERT_EQ(p->LoadResource(130), 0);
    O_Offscreen* port = MakePort({0, 0, 8, 4}, -1, &WHITE);
    port->BeginDrawing();
    // 32 x 16 into 8 x 4 divides both axes by 4, so the 16 x 4 block shrinks to 4 x 1: x 0 to 3 of
    // row 0.
    p->Draw({0, 0, 8, 4});
    port->EndDrawing();
    Colour c;
    EXPECT_EQ(*port->GetPixel(&c, 3, 0), BLACK);
    EXPECT_EQ(*port->GetPixel(&c, 4, 0), WHITE);
    EXPECT_EQ(*port->GetPixel(&c, 3, 1), WHITE);
    p->Delete();
}

TEST_P(PictureTest, RecordingIntoItsOwnTarget) {
    O_Offscreen* previous = MakePort({0, 0, 5, 5});
    RenderTarget = previous;
    // A value other than 0 or 1 shows that Deactivate restores the earlier redirect and does not
    // simply clear it.
    SetDrawingRedirect(4);
    O_Picture* p = NewPicture(PICTURE_OWN_TARGET, {0, 0, 20, 10});
    ASSERT_EQ(p->Activate(), 0);
    O_Offscreen* target = RenderTarget;
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, previous);  // the previous target is its owner's, not deleted
    EXPECT_EQ(p->Target(), target);
    EXPECT_EQ(CurrentDrawDC(), target->dc);
    SetForeColor(BLACK);
    // Right and bottom edges are exclusive: the paint covers x 2 to 5 and y 3 to 4, so (6, 3)
    // stays white.
    PaintRect({2, 3, 6, 5});
    EXPECT_EQ(p->Deactivate(), 0);
    EXPECT_EQ(RenderTarget, target);  // left for the caller to read
    EXPECT_EQ(target->NestingCount(), 0);
    EXPECT_EQ(ScratchPort->NestingCount(), 0);
    EXPECT_EQ(DrawingRedirect(), 4);
    Rect r;
    target->GetBounds(&r);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 10);
    Colour c;
    EXPECT_EQ(*target->GetPixel(&c, 2, 3), BLACK);
    EXPECT_EQ(*target->GetPixel(&c, 6, 3), WHITE);
    EXPECT_EQ(*target->GetPixel(&c, 19, 9), WHITE);
    p->Delete();
    // Deleting the picture also clears the global, so no pointer to its target is left behind.
    EXPECT_EQ(RenderTarget, nullptr);
    Rect still;
    previous->GetBounds(&still);  // alive and well
    EXPECT_EQ(still.right, 5);
    SetDrawingRedirect(0);
}

TEST_P(PictureTest, RecordingThroughTheScratchPort) {
    SetDrawingRedirect(0);
    O_Picture* p = NewPicture(0, {0, 0, 20, 10});
    EXPECT_EQ(p->Activate(), 0);  // the screen has a depth
    // Without PICTURE_OWN_TARGET the recording opens a bracket on ScratchPort and sets the
    // redirect to 1; Deactivate undoes both.
    EXPECT_EQ(DrawingRedirect(), 1);
    EXPECT_EQ(ScratchPort->NestingCount(), 1);
    EXPECT_EQ(RenderTarget, nullptr);
    p->Deactivate();
    EXPECT_EQ(ScratchPort->NestingCount(), 0);
    EXPECT_EQ(DrawingRedirect(), 0);
    p->Delete();
}

TEST_P(PictureTest, AFailedRecordingLeavesNoTarget) {
    O_Picture* p = NewPicture(PICTURE_OWN_TARGET, {0, 0, 20, 10});
    SetDrawingRedirect(2);
    PoolSetBudget(0);
    // The result is kept in a variable so that the budget is back to -1 before the checks run.
    int16_t result = p->Activate();
    PoolSetBudget(-1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(RenderTarget, nullptr);
    EXPECT_EQ(p->Deactivate(), 0);
    EXPECT_EQ(DrawingRedirect(), 2);
    p->Delete();

    // The port is made but its bitmap cannot be: the port goes, no target
    // stays behind, and ending the recording closes no bracket.
    O_Offscreen* previous = MakePort({0, 0, 5, 5});
    RenderTarget = previous;
    // The size asks for 1,024,000,000 pixels. The global ends up null, not back at the previous
    // port, and the redirect is still the 2 set above.
    p = NewPicture(PICTURE_OWN_TARGET, {0, 0, 32000, 32000});
    EXPECT_EQ(p->Activate(), -1);
    EXPECT_EQ(RenderTarget, nullptr);
    EXPECT_EQ(p->Target(), nullptr);
    EXPECT_EQ(p->Deactivate(), 0);
    EXPECT_EQ(ScratchPort->NestingCount(), 0);
    EXPECT_EQ(previous->NestingCount(), 0);
    EXPECT_EQ(DrawingRedirect(), 2);
    p->Delete();
    SetDrawingRedirect(0);
}

TEST_P(PictureTest, PictureFilesAndStreams) {
    // Writing the header gives 512 zero bytes.
    O_Picture* p = NewPicture(0, {0, 0, 1, 1});
    O_Stream* w = NewWriter();
    EXPECT_EQ(p->ReadFile(w), 0);
    std::vector<uint8_t> bytes = BytesOf(w);
    EXPECT_EQ(bytes, std::vector<uint8_t>(512, 0));
    EXPECT_EQ(p->WriteData(w), -1);
    bytes = BytesOf(w);
    // The failed write still leaves 8 bytes after the 512-byte header, and the first four of them
    // are the tag.
    EXPECT_EQ(bytes.size(), 520u);
    EXPECT_EQ(std::string(bytes.begin() + 512, bytes.begin() + 516), "PICT");
    O_Offscreen* port = MakePort({0, 0, 4, 4});
    EXPECT_EQ(PictureToOffscreen(port, w, 0, 8), -1);
    w->Destroy();

    // Reading: a white port of an empty rectangle; a short file fails.
    std::vector<uint8_t> file(600, 0x33);
    O_Stream* r = NewReader(file, false);
    EXPECT_EQ(p->ReadFile(r), 0);
    r->Destroy();
    r = NewReader(file, false);
    EXPECT_EQ(ReadPictureFile(port, r, 8), 0);
    r->Destroy();
    Rect b;
    port->GetBounds(&b);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.bottom, 0);
    // 100 bytes end inside the 512-byte header, so the read fails.
    r = NewReader(std::vector<uint8_t>(100, 0), false);
    EXPECT_NE(ReadPictureFile(port, r, 8), 0);
    r->Destroy();
    p->Delete();
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureTest, ::testing::ValuesIn(SCREEN_CASES), ScreenName);
