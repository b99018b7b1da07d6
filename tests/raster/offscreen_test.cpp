/*
 * Tests drawing ports on a headless screen: bitmap layout, fills, lines, colour matching, drawing
 * brackets, resizing and deletion. PortTest starts the screen in one of six formats, installs
 * services that record alerts and deleted ports, and then builds the palette and the device list.
 * Ports made through MakePort are deleted before the device list and the palette go. Many checks
 * look at state that all ports share, such as RasterPort, RenderTarget, CurrentPixelFormatPort and
 * the shared channel tables, which brackets, activation and deletion change. The plain tests near
 * the end start a screen of their own and undo their set-up by hand.
 */
#include "raster/offscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/array.h"
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_object.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/line_drawers.h"
#include "raster/polygon_fillers.h"
#include "raster/port_services.h"
#include "raster/poly_set.h"

namespace {

// Pairs the platform's name for a format with the drawing code's. The depth is planes * bits, so 1
// x 4 and 4 x 1 are both 4.
struct ScreenFormat {
    gdi::PixelFormat screen;
    PixelFormat raster;
    int planes, bits;
};

const ScreenFormat SCREENS[] = {
    {gdi::PixelFormat::Packed4, PixelFormat::Packed4, 1, 4},
    {gdi::PixelFormat::Planar4, PixelFormat::Planar4, 4, 1},
    {gdi::PixelFormat::Indexed8, PixelFormat::Bits8, 1, 8},
    {gdi::PixelFormat::Rgb565, PixelFormat::Bits16, 1, 16},
    {gdi::PixelFormat::Bgr24, PixelFormat::Bits24, 1, 24},
    {gdi::PixelFormat::Bgrx32, PixelFormat::Bits32, 1, 32},
};

// Kept outside the fixture because the plain functions below have no fixture to write to; Start
// empties both lists for each test.
std::vector<std::string> alerts;
std::vector<O_Offscreen*> deletedPorts;

void RecordAlert(const char* text) { alerts.push_back(text); }
// Only the pointer is kept. The port is being deleted, so tests may compare it but must not follow
// it.
void RecordDeleted(O_Offscreen* p) { deletedPorts.push_back(p); }

// A screen of one format with the application palette and the device list.
class PortTest : public ::testing::TestWithParam<ScreenFormat> {
protected:
    void SetUp() override { Start(GetParam().screen); }
    void TearDown() override { Stop(); }

    void Start(gdi::PixelFormat f) {
        ASSERT_TRUE(HeadlessStart(320, 200, f));
        RasterServiceTable s{};
        s.showAlert = RecordAlert;
        s.portDeleted = RecordDeleted;
        // The services go in before any port exists, so every alert and deletion of the test is
        // recorded.
        InstallRasterServices(s);
        alerts.clear();
        deletedPorts.clear();
        // The palette comes before the device list, because on an 8-bit screen the device's colour
        // list is made of the palette's 216 colours.
        created = CreateAppPalette();
        BuildDeviceList();
    }
    void Stop() {
        // Ports go first, while the device list, the palette and the recording services are still
        // there. The default services return last.
        for (O_Offscreen* p : ports) p->Delete();
        ports.clear();
        DestroyDeviceList();
        DeleteAppPalette();
        InstallRasterServices(DefaultRasterServices());
    }
    O_Offscreen* MakePort(Rect r, const Colour* fill = nullptr) {
        O_Offscreen* p = new O_Offscreen;
        // A depth of -1 takes the screen's own depth, so the same test covers every format.
        EXPECT_EQ(p->Init(r, -1, fill), 0);
        ports.push_back(p);
        return p;
    }
    void DeletePort(O_Offscreen* p) {
        // Taken off the list first; otherwise Stop would delete the port a second time.
        std::erase(ports, p);
        p->Delete();
    }
    // The caller owns the array and has to call Destroy on it.
    static O_Array* Points(std::initializer_list<Point> pts) {
        O_Array* a = new O_Array;
        a->Init(0, sizeof(Point), 8);
        for (const Point& p : pts) a->Append(&p);
        return a;
    }
    // The colour a device of the screen's format shows for an 8-bit colour.
    Colour Shown(Colour c) {
        // On the other formats the colour is returned as it is, which on indexed screens holds
        // only for colours the device has exactly.
        if (GetParam().bits != 16) return c;
        auto widen = [](uint16_t v, int bits) {
            int b = (v >> 8) >> (8 - bits);
            // Fills the lost low bits with the top bits of what is left. 0x80 at 5 bits is 16,
            // which gives 0x80 | (16 >> 2) = 0x84 and as a channel 0x8484; at 6 bits it is 0x82.
            int w = (b << (8 - bits)) | (b >> (2 * bits - 8));
            return uint16_t(w * 257);
        };
        return {widen(c.red, 5), widen(c.green, 6), widen(c.blue, 5)};
    }
    std::vector<O_Offscreen*> ports;
    uint16_t created = 0;
};

// The platform's objects end with the program: stop it once after all tests.
class StopPlatform : public ::testing::Environment {
public:
    void TearDown() override { gdi::StopGdi(); }
};
// Registered while globals are initialised, and so before the tests run. GoogleTest owns the
// environment and deletes it.
const auto* stopPlatform = ::testing::AddGlobalTestEnvironment(new StopPlatform);

std::string Name(const ::testing::TestParamInfo<ScreenFormat>& info) {
    // Indexed by the enumerator's value, so the names must stay in the order of PixelFormat.
    const char* names[] = {"Packed4", "Planar4", "Bits8", "Bits16", "Bits24", "Bits32"};
    return names[int(info.param.raster)];
}

}  // namespace

TEST_P(PortTest, BitmapWidthAndPixelFormatBlock) {
    // Each expected width is the first multiple of 32 that is at least 8 more than w: 88 + 8 is
    // exactly 96, but 89 + 8 = 97 goes up to 128. Empty and negative sizes still get a bitmap of
    // 32 x 1, while the bounds keep the size that was asked for.
    struct { int16_t w, h; int16_t bitmapWidth, bitmapHeight; } cases[] = {
        {88, 10, 96, 10}, {89, 3, 128, 3}, {100, 7, 128, 7}, {120, 2, 128, 2}, {0, 0, 32, 1}, {-5, -2, 32, 1},
    };
    for (auto& c : cases) {
        O_Offscreen* p = MakePort({0, 0, c.w, c.h});
        Rect b;
        p->GetBounds(&b);
        EXPECT_EQ(b.right, c.w);
        EXPECT_EQ(b.bottom, c.h);
        EXPECT_EQ(p->format.width, c.bitmapWidth);
        EXPECT_EQ(p->format.height, c.bitmapHeight);
        EXPECT_EQ(p->format.planes, GetParam().planes);
        EXPECT_EQ(p->format.bitsPerPixel, GetParam().bits);
        EXPECT_EQ(p->format.directAccess, 1);
        EXPECT_EQ(p->RasterFlag(), 1);
        // One row of the table spans all planes, so on Planar4 it is four times widthBytes.
        EXPECT_EQ(p->RowBytes(), p->format.widthBytes * p->format.planes);
        EXPECT_EQ(p->format.widthBytes % 8, 0);
        // Rows lie top-down without gaps, and the table covers the bitmap's full height, not just
        // that of the bounds.
        for (int y = 0; y < p->format.height; ++y)
            ASSERT_EQ(p->RowTable()[y], p->PixelBase() + y * p->RowBytes());
        EXPECT_EQ(p->depth, GetParam().planes * GetParam().bits);
    }
    EXPECT_EQ(DirectDrawingWorks(), 1);
}

TEST_P(PortTest, SolidColoursOfThePaletteComeBackExactly) {
    const Colour colours[] = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}, {0x8000, 0x8000, 0x8000},
                              {0xFFFF, 0, 0}, {0, 0, 0xFFFF}};
    O_Offscreen* p = MakePort({0, 0, 40, 20});
    p->BeginDrawing();
    for (const Colour& c : colours) {
        O_Array* pts = Points({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        EXPECT_EQ(FlatPolygonFiller(p, pts, &c, nullptr, FILL_POLYGON, 0), 1);
        pts->Destroy();
        Colour got;
        p->GetPixel(&got, 5, 5);
        auto both = [](uint16_t v) { return uint16_t((v >> 8) * 257); };  // high byte in both bytes
        // GetPixel returns 8 bits per channel repeated in both bytes, so the grey 0x8000 is
        // expected as 0x8080, and on a 16-bit screen as 0x8484 for red and blue and 0x8282 for
        // green.
        Colour want = Shown({both(c.red), both(c.green), both(c.blue)});
        EXPECT_EQ(got, want) << std::hex << c.red << " " << c.green << " " << c.blue;
    }
    p->EndDrawing();
}

TEST_P(PortTest, FillersAgreeWithGdiPixels) {
    // A filler's pixels read back through GDI at the same places.
    O_Offscreen* p = MakePort({0, 0, 40, 20});
    p->BeginDrawing();
    Colour white{0xFFFF, 0xFFFF, 0xFFFF};
    O_Array* pts = Points({{2, 1}, {30, 4}, {12, 17}});
    EXPECT_EQ(FlatPolygonFiller(p, pts, &white, nullptr, FILL_POLYGON, 0), 1);
    pts->Destroy();
    Colour c;
    EXPECT_EQ(*p->GetPixel(&c, 12, 6), white);
    // At the centre of row 5 the left edge is at x = 2 + 4.5 * 10 / 16, about 4.8, so column 2
    // lies outside the triangle and keeps the black it started with.
    EXPECT_EQ(*p->GetPixel(&c, 2, 5), (Colour{0, 0, 0}));
    p->EndDrawing();
}

TEST_P(PortTest, DeviceColourTables) {
    O_Offscreen* d = FirstDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(NextDevice(d), nullptr);
    EXPECT_EQ(MainDevice({0, 0, 1, 1}), d);
    EXPECT_EQ(DeviceAtPoint({0, 0}), d);
    // The right edge is excluded: column 319 is the last one on the screen.
    EXPECT_EQ(DeviceAtPoint({320, 0}), nullptr);
    O_Offscreen* other = MakePort({0, 0, 8, 8});
    EXPECT_EQ(NextDevice(other), nullptr);
    Rect b;
    d->GetBounds(&b);
    EXPECT_EQ(b.right, 320);
    EXPECT_EQ(b.bottom, 200);
    EXPECT_EQ(d->DeviceDepth(), GetParam().planes * GetParam().bits);
    // A device has either channel tables or a colour cache, never both. Planar4 counts as indexed,
    // since its bits are those of one plane.
    bool direct = GetParam().bits >= 16;
    EXPECT_EQ(d->redTable != nullptr, direct);
    EXPECT_EQ(d->colourCache != nullptr, !direct);
    if (GetParam().bits == 8) {
        EXPECT_EQ(d->colourListPath, 'a');
        EXPECT_EQ(d->deviceColours->Count(), 216);
    }
    if (GetParam().bits == 16) {
        uint32_t red = 0;
        d->redTable->Get(0xFF, &red);
        // Full red in 5-6-5 is 0xF800. The table holds it in both halves, so that one 32-bit
        // pattern covers two pixels.
        EXPECT_EQ(red, 0xF800F800u);
    }
    // Matching on direct colour reads the shared tables: black outside a bracket.
    O_Offscreen* p = MakePort({0, 0, 16, 16});
    if (direct) {
        EXPECT_EQ(p->MatchColour({0xFFFF, 0, 0}), 0u);
        p->BeginDrawing();
        uint32_t want = GetParam().bits == 16 ? 0xF800F800u : 0x00FF0000u;
        EXPECT_EQ(p->MatchColour({0xFFFF, 0, 0}), want);
        EXPECT_EQ(p->DitherPattern({0xFFFF, 0, 0}), want);
        EXPECT_EQ(p->SolidPattern({0xFFFF, 0, 0}), want);
        p->EndDrawing();
    } else {
        // Colours of one cache cell share the answer.
        EXPECT_EQ(p->MatchColour({0x1200, 0x3400, 0x5600}), p->MatchColour({0x12FF, 0x3480, 0x5601}));
    }
}

TEST_P(PortTest, ChannelTablesAreLockedOncePerBracket) {
    O_Offscreen* d = FirstDevice();
    if (!d->redTable) return;  // indexed screens have no channel tables
    O_Offscreen* p = MakePort({0, 0, 16, 16});
    EXPECT_EQ(d->redTable->LockCount(), 0);
    p->BeginDrawing();
    p->SetupPixelAccess();  // as after a textured polygon
    p->SetupPixelAccess();
    // BeginDrawing has already locked the table. Had the further set-ups locked it again, the
    // single EndDrawing could not bring the count back to 0.
    EXPECT_EQ(d->redTable->LockCount(), 1);
    EXPECT_EQ(SharedRedTable, d->redTable->Data());
    p->EndDrawing();
    EXPECT_EQ(d->redTable->LockCount(), 0);
    // The shared pointer is cleared together with the lock, so nothing can read the table through
    // it between brackets.
    EXPECT_EQ(SharedRedTable, nullptr);
}

TEST_P(PortTest, BracketsNestAndCloseOnce) {
    O_Offscreen* p = MakePort({0, 0, 16, 16});
    HDC before = CurrentDrawDC();
    p->BeginDrawing();
    HBRUSH saved = p->savedBrush;
    p->BeginDrawing();
    // Only the outermost bracket saves the brush. If the inner one saved too, it would overwrite
    // the original with the brush selected by the outer one.
    EXPECT_EQ(p->savedBrush, saved);
    EXPECT_EQ(p->NestingCount(), 2);
    EXPECT_EQ(CurrentDrawDC(), p->dc);
    EXPECT_EQ(RasterPort, p);
    p->EndDrawing();
    // The inner end changes only the count; the earlier context returns with the outermost one.
    EXPECT_EQ(CurrentDrawDC(), p->dc);
    p->EndDrawing();
    EXPECT_EQ(p->NestingCount(), 0);
    EXPECT_EQ(CurrentDrawDC(), before);
    EXPECT_EQ(p->savedBrush, 0);
    // A Lock shares the count but selects nothing: a BeginDrawing above it
    // neither selects the default objects nor sets up pixel access.
    O_Offscreen* q = MakePort({0, 0, 16, 16});
    // The Lock takes p's count to 1, and q's bracket then makes q the RasterPort. The BeginDrawing
    // on p only raises the count to 2, so RasterPort stays q and no brush is saved.
    p->Lock();
    q->BeginDrawing();
    q->EndDrawing();
    p->BeginDrawing();
    EXPECT_EQ(p->NestingCount(), 2);
    EXPECT_EQ(RasterPort, q);
    EXPECT_EQ(p->savedBrush, 0);
    p->EndDrawing();
    p->Unlock();
}

TEST_P(PortTest, ClosingAnUnopenedBracketDoesNothing) {
    O_Offscreen* p = MakePort({0, 0, 16, 16});
    O_Offscreen* q = MakePort({0, 0, 16, 16});
    // In a debug build the call dies in a child process; in a release build it runs right here.
    // The count checked below must be 0 in both cases, because a negative count would keep the
    // next bracket from reaching level 1.
    EXPECT_DEBUG_DEATH(p->EndDrawing(), "");
    EXPECT_DEBUG_DEATH(p->Unlock(), "");
    EXPECT_EQ(p->NestingCount(), 0);
    // Moves RasterPort to q, so that finding p there afterwards proves that p set itself up.
    q->BeginDrawing();
    q->EndDrawing();
    p->BeginDrawing();  // reaches level 1 again and sets up pixel access
    EXPECT_EQ(RasterPort, p);
    EXPECT_EQ(p->NestingCount(), 1);
    p->EndDrawing();
}

TEST_P(PortTest, ResizeWhileDrawingIsRefused) {
    O_Offscreen* p = MakePort({0, 0, 40, 20});
    p->BeginDrawing();
    HBITMAP bitmap = p->bitmap;
    uint8_t** rows = p->RowTable();
    // The open bracket is drawing into this bitmap and its rows, so the handle, the row table and
    // the bounds all have to stay as they were.
    EXPECT_EQ(p->Resize({0, 0, 100, 50}, 0), -1);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "O_Offscreen is locked in Resize().");
    EXPECT_EQ(p->bitmap, bitmap);
    EXPECT_EQ(p->RowTable(), rows);
    EXPECT_EQ(p->bounds.right, 40);
    p->EndDrawing();
    EXPECT_EQ(p->Resize({0, 0, 100, 50}, 0), 0);
    EXPECT_EQ(p->format.width, 128);
    EXPECT_EQ(p->bounds.bottom, 50);
    // Device ports are never resized.
    EXPECT_EQ(FirstDevice()->Resize({0, 0, 10, 10}, 0), -1);
}

TEST_P(PortTest, ARowTableThatCannotGrowFailsTheMapping) {
    O_Offscreen* p = MakePort({0, 0, 40, 20});
    // A locked table cannot grow, and 60 rows need more entries than the 20 it has. Resize still
    // reports success; only the direct access and the raster flag show that the rows cannot be
    // reached.
    p->rowTable->Lock();
    EXPECT_EQ(p->Resize({0, 0, 40, 60}, 0), 0);
    EXPECT_EQ(p->format.directAccess, 0);
    EXPECT_EQ(p->RasterFlag(), 0);
    p->rowTable->Unlock();
    // The same size again is enough to repeat the mapping, now that the table can grow.
    EXPECT_EQ(p->Resize({0, 0, 40, 60}, 0), 0);
    EXPECT_EQ(p->format.directAccess, 1);
}

TEST_P(PortTest, DeleteClearsTheViewsOfThePort) {
    O_Offscreen* p = MakePort({0, 0, 16, 16});
    p->Activate();
    EXPECT_EQ(RenderTarget, p);
    EXPECT_EQ(CurrentPixelFormatPort, p);
    p->Deactivate();
    EXPECT_EQ(RenderTarget, nullptr);
    p->Activate();
    p->Deactivate();
    RenderTarget = p;  // a view left behind by its holder
    DeletePort(p);
    EXPECT_EQ(RenderTarget, nullptr);
    EXPECT_EQ(RasterPort, nullptr);
    EXPECT_EQ(CurrentPixelFormatPort, nullptr);
    // The service is told once per port, not once for each view that was cleared.
    ASSERT_EQ(deletedPorts.size(), 1u);
    EXPECT_EQ(deletedPorts[0], p);
}

TEST_P(PortTest, DeleteCopesWithAHalfMadePort) {
    O_Offscreen* p = new O_Offscreen;  // no context, bitmap or row table yet
    // Every member still has its initial value here, so Delete must cope with each of them being
    // unset. The service is told all the same.
    p->Delete();
    EXPECT_EQ(deletedPorts.size(), 1u);
}

TEST_P(PortTest, ActivateDeletesNothing) {
    O_Offscreen* a = MakePort({0, 0, 16, 16});
    O_Offscreen* b = MakePort({0, 0, 16, 16});
    a->Activate();
    a->Deactivate();
    // Leaves a as the target without an open bracket. Activating b has to replace the pointer and
    // leave the port behind it alive.
    RenderTarget = a;
    b->Activate();
    EXPECT_EQ(RenderTarget, b);
    EXPECT_TRUE(deletedPorts.empty());
    EXPECT_EQ(a->Resize({0, 0, 20, 20}, 0), 0);  // still a working port
    b->Deactivate();
}

TEST_P(PortTest, FillersWriteTheTargetsOwnRows) {
    // Another port's format published while the target draws: the target's
    // fill must still land in the target.
    Colour white{0xFFFF, 0xFFFF, 0xFFFF};
    O_Offscreen* target = MakePort({0, 0, 32, 16});
    target->Activate();
    O_Offscreen* other = MakePort({0, 0, 64, 32});
    other->PublishPixelFormat();  // as a set-up on any other path would
    EXPECT_EQ(CurrentPixelFormatPort, other);
    O_Array* pts = Points({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    // WithFormat turns the run-time format into a constant: calling f gives the value that the
    // template argument needs. The filler is thus called directly and not through the current
    // fillers.
    WithFormat(GetParam().raster, [&](auto f) { FillPolygon<f()>(target, pts, &white, nullptr, FILL_POLYGON, 0); });
    DeletePort(other);
    // Drawn after the other port has gone, so the line cannot depend on the format that port
    // published.
    WithFormat(GetParam().raster, [&](auto f) {
        DrawLineClipped<f()>(target, 0, 12, 20, 12, white);
    });
    Colour c;
    EXPECT_EQ(*target->GetPixel(&c, 4, 4), white);
    EXPECT_EQ(*target->GetPixel(&c, 10, 12), white);
    pts->Destroy();
    target->Deactivate();
}

TEST_P(PortTest, TheDrawingTargetKeepsItsFillersWhenAnotherPortComesAndGoes) {
    // A temporary port made and deleted in the middle of a frame: the rest of
    // the frame still fills the target through the current fillers.
    Colour white{0xFFFF, 0xFFFF, 0xFFFF};
    O_Offscreen* target = MakePort({0, 0, 32, 16});
    target->Activate();
    O_Offscreen* other = MakePort({0, 0, 8, 8});
    other->rowTable->Lock();  // its next bitmap cannot be mapped: no fillers of its own
    EXPECT_EQ(other->Resize({0, 0, 8, 40}, 0), 0);
    EXPECT_EQ(other->RasterFlag(), 0);
    other->rowTable->Unlock();
    O_Array* pts = Points({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    // One fill while the other port exists and one after it was deleted: neither event may take
    // the fillers away from the target, which is still active.
    EXPECT_EQ(FlatPolygonFiller(target, pts, &white, nullptr, FILL_POLYGON, 0), 1);
    DeletePort(other);
    EXPECT_EQ(RasterPort, target);
    EXPECT_EQ(CurrentPixelFormatPort, target);
    O_Array* lower = Points({{0, 10}, {8, 10}, {8, 14}, {0, 14}});
    EXPECT_EQ(FlatPolygonFiller(target, lower, &white, nullptr, FILL_POLYGON, 0), 1);
    Colour c;
    EXPECT_EQ(*target->GetPixel(&c, 4, 4), white);
    EXPECT_EQ(*target->GetPixel(&c, 4, 12), white);
    // Direct colour still matches through the target's tables.
    if (GetParam().bits >= 16) {
        EXPECT_NE(SharedRedTable, nullptr);
    }
    pts->Destroy();
    lower->Destroy();
    target->Deactivate();
    // Deactivating the target closes the last bracket, and the shared tables go with it.
    EXPECT_EQ(SharedRedTable, nullptr);
}

TEST_P(PortTest, WritersOfAnotherFormatLeaveThePortAlone) {
    // The current fillers can be another port's; a filler or line drawer of a
    // format the target does not have must not write its rows.
    PixelFormat other = GetParam().raster == PixelFormat::Bits32 ? PixelFormat::Bits8 : PixelFormat::Bits32;
    Colour white{0xFFFF, 0xFFFF, 0xFFFF};
    O_Offscreen* p = MakePort({0, 0, 16, 8});
    p->BeginDrawing();
    // The snapshot covers the whole bitmap with its padding, so a stray write beyond the port's 16
    // columns would show as well.
    std::vector<uint8_t> before(p->PixelBase(), p->PixelBase() + p->RowBytes() * p->format.height);
    O_Array* pts = Points({{0, 0}, {16, 0}, {16, 8}, {0, 8}});
    O_PolySet* w = O_PolySet::InitRect({0, 0, 16, 8});
    WithFormat(other, [&](auto f) {
        // Both fillers report 0 for a target they refuse. The line drawers return nothing, so for
        // them only the comparison below tells.
        EXPECT_EQ(FillPolygon<f()>(p, pts, &white, &white, FILL_POLYGON | FILL_OUTLINE, 0), 0);
        EXPECT_EQ(FillPolygonInWindow<f()>(p, pts, &white, &white, w, FILL_POLYGON | FILL_OUTLINE, 0), 0);
        DrawLineClipped<f()>(p, 0, 7, 15, 7, white);
        DrawLineInWindow<f()>(p, 0, 6, 15, 6, white, w);
        DrawLineFixed<f()>(p, 0, 5 << 16, 15 << 16, 5 << 16, white);
    });
    EXPECT_EQ(std::vector<uint8_t>(p->PixelBase(), p->PixelBase() + p->RowBytes() * p->format.height), before);
    O_PolySet::Delete(w);
    pts->Destroy();
    p->EndDrawing();
}

TEST_P(PortTest, LinesTakeTheDitherPatternFillsTheSolidOne) {
    PixelFormat f = GetParam().raster;
    // Only these two formats are checked; on the others the test ends here and passes.
    if (f != PixelFormat::Packed4 && f != PixelFormat::Bits8) return;
    O_Offscreen* p = MakePort({0, 0, 32, 8});
    p->BeginDrawing();
    // A grey between the device's levels dithers over two different values.
    Colour grey{0x6000, 0x6000, 0x6000};
    uint32_t m = p->MatchColour(grey);
    // The top byte of the pattern is A and the next one B. They must differ, or the solid and the
    // dithered result could not be told apart.
    uint32_t a = m >> 24, b = (m >> 16) & 0xFF;
    ASSERT_NE(a, b);
    // Reads the stored index and not a colour, since the test is about which of the two values was
    // written.
    auto value = [&](int x, int y) -> uint32_t {
        const uint8_t* row = p->RowTable()[y];
        if (f == PixelFormat::Bits8) return row[x];
        return (x & 1) ? row[x / 2] & 0xF : row[x / 2] >> 4;
    };
    WithFormat(f, [&](auto fmt) { DrawLineClipped<fmt()>(p, 0, 1, 8, 1, grey); });
    O_Array* pts = Points({{0, 4}, {8, 4}, {8, 6}, {0, 6}});
    WithFormat(f, [&](auto fmt) { FillPolygon<fmt()>(p, pts, &grey, nullptr, FILL_POLYGON, 0); });
    pts->Destroy();
    for (int x = 0; x < 8; ++x) {
        // 8 bits: A throughout; 4 bits: A and B alternate from the first pixel drawn.
        uint32_t line = f == PixelFormat::Bits8 || (x & 1) == 0 ? a : b;
        // A 4-bit pixel can hold only the low half of the pattern's byte, hence the mask.
        EXPECT_EQ(value(x, 1), line & (f == PixelFormat::Bits8 ? 0xFF : 0xF)) << x;
        EXPECT_EQ(value(x, 4), a & (f == PixelFormat::Bits8 ? 0xFF : 0xF)) << x;
        EXPECT_EQ(value(x, 5), a & (f == PixelFormat::Bits8 ? 0xFF : 0xF)) << x;
    }
    p->EndDrawing();
}

TEST_P(PortTest, InitFillsAndTwentyFourBitPixelsRoundTrip) {
    Colour blue{0, 0, 0xFFFF};
    O_Offscreen* p = MakePort({0, 0, 8, 8}, &blue);
    Colour c;
    EXPECT_EQ(*p->GetPixel(&c, 3, 3), blue);
    if (GetParam().bits >= 24) {
        p->SetPixel(1, 1, {0x1234, 0x5678, 0x9ABC});
        // Only the high byte of a channel is stored and it comes back in both halves: 0x1234 is
        // kept as 0x12 and read as 0x1212.
        EXPECT_EQ(*p->GetPixel(&c, 1, 1), (Colour{0x1212, 0x5656, 0x9A9A}));
    }
}

TEST_P(PortTest, InitFromPortCopiesThePixels) {
    Colour red{0xFFFF, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    O_Offscreen* source = MakePort({0, 0, 24, 12}, &white);
    source->BeginDrawing();
    O_Array* pts = Points({{2, 2}, {20, 2}, {20, 9}, {2, 9}});
    FlatPolygonFiller(source, pts, &red, nullptr, FILL_POLYGON, 0);
    pts->Destroy();
    source->EndDrawing();
    O_Offscreen* copy = new O_Offscreen;
    ASSERT_EQ(copy->InitFromPort(source), 0);
    ports.push_back(copy);
    Rect b;
    copy->GetBounds(&b);
    EXPECT_EQ(b.right, 24);
    EXPECT_EQ(b.bottom, 12);
    // Copying must leave no bracket open on either of the two ports.
    EXPECT_EQ(copy->NestingCount(), 0);
    EXPECT_EQ(source->NestingCount(), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            Colour a, c;
            source->GetPixel(&a, int16_t(x), int16_t(y));
            ASSERT_EQ(*copy->GetPixel(&c, int16_t(x), int16_t(y)), a) << x << "," << y;
        }
}

TEST_P(PortTest, PaletteRealisationAndRefresh) {
    O_Offscreen* d = FirstDevice();
    // Only the 8-bit screen has a palette to realise; on the others both calls have nothing to do
    // and return 0.
    if (GetParam().bits != 8) {
        EXPECT_EQ(RealizeAppPalette(0), 0);
        EXPECT_EQ(d->RefreshColourTables(), 0);
        return;
    }
    // The palette was realised at start; realising it again changes nothing.
    EXPECT_GT(created, 150);
    EXPECT_EQ(RealizeAppPalette(0), 0);
    O_Offscreen* p = MakePort({0, 0, 8, 8});
    Colour grey{0x8000, 0x8000, 0x8000};
    // Matching stores its answer in the device's cache, which the next lines read directly.
    uint32_t match = p->MatchColour(grey);
    uint32_t cell = 0;
    d->colourCache->Get(ColourCacheCell(grey), &cell);
    EXPECT_EQ(cell, match);
    EXPECT_EQ(RefreshDeviceColourTables(), 0);
    d->colourCache->Get(ColourCacheCell(grey), &cell);
    // A refresh empties the cache, because its answers were worked out for the colours before it.
    // The colour list itself is filled again with all 216 entries.
    EXPECT_EQ(cell, COLOUR_CACHE_EMPTY);
    EXPECT_EQ(d->deviceColours->Count(), 216);
}

INSTANTIATE_TEST_SUITE_P(Screens, PortTest, ::testing::ValuesIn(SCREENS), Name);

TEST(PortBeforeTheDeviceList, GetsItsFillersAtTheFirstResize) {
    ASSERT_TRUE(HeadlessStart(64, 64, gdi::PixelFormat::Indexed8));
    O_Offscreen* p = new O_Offscreen;
    ASSERT_EQ(p->Init({0, 0, 32, 32}, -1, nullptr), 0);
    EXPECT_EQ(p->RasterFlag(), 0);
    BuildDeviceList();
    // Building the list does not touch ports that already exist. The port gets its fillers at its
    // next Resize, even one to the same size.
    EXPECT_EQ(p->RasterFlag(), 0);
    EXPECT_EQ(p->Resize({0, 0, 32, 32}, 0), 0);
    EXPECT_EQ(p->RasterFlag(), 1);
    p->Delete();
    DestroyDeviceList();
}

namespace {
// Changes the answer for NUMCOLORS alone and passes every other capability through.
int SixteenColours(int index, int value) { return index == NUMCOLORS ? 16 : value; }
// The hook stays only for the test that set it, whatever way it ends.
struct ScreenCaps {
    explicit ScreenCaps(gdi::ScreenCapsHook hook) { gdi::SetScreenCapsHook(hook); }
    ~ScreenCaps() { gdi::SetScreenCapsHook(nullptr); }
};
}  // namespace

TEST(PortOnSixteenColourPalette, ListsTheFirstSixteenHardwareEntries) {
    // An 8-bit palette screen that reports 16 colours: the list is probed
    // through an identity palette, in hardware order.
    ASSERT_TRUE(HeadlessStart(64, 64, gdi::PixelFormat::Indexed8));
    // Has to be in place before BuildDeviceList, which picks the way it lists colours from the
    // reported number: 'b' here instead of the 'a' of a full palette.
    ScreenCaps caps(SixteenColours);
    CreateAppPalette();
    BuildDeviceList();
    O_Offscreen* d = FirstDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->colourListPath, 'b');
    ASSERT_NE(d->deviceColours, nullptr);
    ASSERT_EQ(d->deviceColours->Count(), 16);
    HDC screen = GetDC(0);
    PALETTEENTRY system[16];
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 16, system), 16u);
    ReleaseDC(0, screen);
    for (int i = 0; i < 16; ++i) {
        DeviceColour e;
        d->deviceColours->Get(i, &e);
        // The value equals the position, so the list is in hardware order.
        EXPECT_EQ(e.value, i) << i;
        EXPECT_EQ(e.red, system[i].peRed) << i;
        EXPECT_EQ(e.green, system[i].peGreen) << i;
        EXPECT_EQ(e.blue, system[i].peBlue) << i;
    }
    // Matching searches those sixteen: white's first pass takes the entry
    // nearest the cell centre (256, 256, 256).
    int nearest = 0, best = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        // Channels go up to 255, so no difference from 256 is negative and the plain sum is the
        // distance: pure white is 3 away. The strict comparison keeps the first of equal entries.
        int dist = 3 * 256 - system[i].peRed - system[i].peGreen - system[i].peBlue;
        if (dist < best) best = dist, nearest = i;
    }
    O_Offscreen* p = new O_Offscreen;
    ASSERT_EQ(p->Init({0, 0, 8, 8}, -1, nullptr), 0);
    EXPECT_EQ(p->MatchColour({0xFFFF, 0xFFFF, 0xFFFF}) >> 24, uint32_t(nearest));
    p->Delete();
    DestroyDeviceList();
    DeleteAppPalette();
}

TEST(PortWithoutBlit, DeviceDepthIsZero) {
    ASSERT_TRUE(HeadlessStart(64, 64, gdi::PixelFormat::Packed4));
    RasterServiceTable s{};
    // A blit depth of 0 stands for a screen that cannot blit; the device depth and the depth of a
    // drawable follow it.
    s.blitDepth = [] { return int16_t(0); };
    InstallRasterServices(s);
    BuildDeviceList();
    O_Offscreen* d = FirstDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DeviceDepth(), 0);
    ASSERT_NE(d->deviceColours, nullptr);
    EXPECT_EQ(d->deviceColours->Count(), 1);  // 2 to the power 0
    O_Drawable picture;
    picture.SetDepthIfBlitCapable(8);
    // A depth of 8 was asked for, but without blitting it comes out as 0.
    EXPECT_EQ(picture.depth, 0);
    DestroyDeviceList();
    InstallRasterServices(DefaultRasterServices());
}

TEST(PortOnMonochrome, UnsupportedFormatGetsNoFillers) {
    ASSERT_TRUE(HeadlessStart(64, 64, gdi::PixelFormat::Mono1));
    CreateAppPalette();
    BuildDeviceList();
    // Makes the 8-bit fillers current, as a port of that format would. They must not be used on
    // the 1-bit port made next.
    SelectCurrentFillers(PixelFormat::Bits8);
    O_Offscreen* p = new O_Offscreen;
    ASSERT_EQ(p->Init({0, 0, 16, 16}, -1, nullptr), 0);
    EXPECT_EQ(p->format.directAccess, 1);
    // The rows are mapped, but no filler exists for 1 bit, so direct access alone does not set the
    // raster flag.
    EXPECT_EQ(p->RasterFlag(), 0);
    p->BeginDrawing();
    Colour white{0xFFFF, 0xFFFF, 0xFFFF};
    O_Array* pts = new O_Array;
    pts->Init(0, sizeof(Point), 4);
    for (Point q : {Point{0, 0}, Point{8, 0}, Point{8, 8}, Point{0, 8}}) pts->Append(&q);
    std::vector<uint8_t> before(p->PixelBase(), p->PixelBase() + p->RowBytes() * 16);
    // The filler returns 0 and the 16 rows stay as they were; writing one byte per pixel would
    // have spoiled the 1-bit rows.
    EXPECT_EQ(FlatPolygonFiller(p, pts, &white, nullptr, FILL_POLYGON, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(p->PixelBase(), p->PixelBase() + p->RowBytes() * 16), before);
    p->EndDrawing();
    pts->Destroy();
    p->Delete();
    DestroyDeviceList();
    DeleteAppPalette();
}
