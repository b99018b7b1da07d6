// A 32-bit headless screen with the application palette and the device list,
// and alerts recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

inline std::vector<std::string>& RecordedAlerts() {
    static std::vector<std::string> alerts;
    return alerts;
}

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(320, 200, gdi::PixelFormat::Bgrx32));
        RasterServiceTable s{};
        s.showAlert = [](const char* text) { RecordedAlerts().push_back(text); };
        InstallRasterServices(s);
        RecordedAlerts().clear();
        CreateAppPalette();
        BuildDeviceList();
    }
    void TearDown() override {
        DestroyDeviceList();
        DeleteAppPalette();
        InstallRasterServices(DefaultRasterServices());
    }
    // The port's pixel as 0xRRGGBB.
    static uint32_t Rgb(O_Offscreen* port, int x, int y) {
        Colour c;
        port->GetPixel(&c, int16_t(x), int16_t(y));
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    }
};
