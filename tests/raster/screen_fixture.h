// A headless screen of one of the six formats with the application palette
// and the device list, for tests parameterised over the screen formats.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

struct ScreenCase {
    gdi::PixelFormat screen;
    PixelFormat raster;
    int depth;
};

// The first two members name the same format in two separate enums: one starts the headless
// screen, the other selects raster code. Both must agree in each row.
inline const ScreenCase SCREEN_CASES[] = {
    {gdi::PixelFormat::Packed4, PixelFormat::Packed4, 4}, {gdi::PixelFormat::Planar4, PixelFormat::Planar4, 4},
    {gdi::PixelFormat::Indexed8, PixelFormat::Bits8, 8},  {gdi::PixelFormat::Rgb565, PixelFormat::Bits16, 16},
    {gdi::PixelFormat::Bgr24, PixelFormat::Bits24, 24},   {gdi::PixelFormat::Bgrx32, PixelFormat::Bits32, 32},
};

inline std::string ScreenName(const ::testing::TestParamInfo<ScreenCase>& info) {
    // Indexed by the value of the raster enum, so the names follow the order of that enum and not
    // of SCREEN_CASES.
    const char* names[] = {"Packed4", "Planar4", "Bits8", "Bits16", "Bits24", "Bits32"};
    return names[int(info.param.raster)];
}

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(320, 200, GetParam().screen));
        InstallRasterServices(DefaultRasterServices());
        CreateAppPalette();
        BuildDeviceList();
    }
    void TearDown() override {
        // Ports go first, then the device list and the palette, the reverse of the order in SetUp.
        for (O_Offscreen* p : ports) p->Delete();
        ports.clear();
        DestroyDeviceList();
        DeleteAppPalette();
    }
    // The fixture owns the port and deletes it in TearDown, so a test must not delete it. EXPECT
    // is used because ASSERT cannot appear in a function that returns a value.
    O_Offscreen* MakePort(Rect r, int16_t depth = -1, const Colour* fill = nullptr) {
        O_Offscreen* p = new O_Offscreen;
        EXPECT_EQ(p->Init(r, depth, fill), 0);
        ports.push_back(p);
        return p;
    }
    PixelFormat Format() const { return GetParam().raster; }
    // Colours every screen format shows exactly.
    static constexpr Colour BLACK{0, 0, 0};
    static constexpr Colour WHITE{0xFFFF, 0xFFFF, 0xFFFF};
    std::vector<O_Offscreen*> ports;
};
