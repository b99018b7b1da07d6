// Shared set-up of the GDI tests: a fresh headless screen per test, in the
// format the test asks for.
#pragma once

#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <string>

using gdi::PixelFormat;

constexpr PixelFormat SCREEN_FORMATS[] = {PixelFormat::Planar4, PixelFormat::Packed4, PixelFormat::Indexed8,
                                          PixelFormat::Rgb565,  PixelFormat::Bgr24,   PixelFormat::Bgrx32};

inline std::string FormatName(const testing::TestParamInfo<PixelFormat>& info) {
    switch (info.param) {
    case PixelFormat::Mono1: return "Mono1";
    case PixelFormat::Planar4: return "Planar4";
    case PixelFormat::Packed4: return "Packed4";
    case PixelFormat::Indexed8: return "Indexed8";
    case PixelFormat::Rgb565: return "Rgb565";
    case PixelFormat::Bgr24: return "Bgr24";
    case PixelFormat::Bgrx32: return "Bgrx32";
    }
    return "?";
}

// A screen of the test's format and a memory DC holding a screen-compatible
// bitmap of w x h, cleared to black.
class ScreenTest : public testing::TestWithParam<PixelFormat> {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(64, 48, GetParam()));
        screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, W, H);
        ASSERT_NE(bitmap, 0);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, W, H, BLACKNESS);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }
    gdi::BitmapObj& Bits() { return *gdi::Get<gdi::BitmapObj>(bitmap); }
    // The colour of a pixel of the bitmap, whatever the clip.
    COLORREF At(int x, int y) { return gdi::PixelToRgb(Bits().format, gdi::ReadPixel(Bits(), x, y)); }

    static constexpr int W = 21, H = 9;
    HDC screen = 0, dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

// Colours every screen format shows exactly.
constexpr COLORREF PURE[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                             RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(255, 0, 255), RGB(0, 255, 255)};
