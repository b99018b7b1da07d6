// A headless screen of one of the six formats with graphics started, and a
// memory context on a screen-compatible bitmap that the drawing layer draws
// into, cleared to white. Pixels read back as black, white or other.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/drawing.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"
#include "platform/user.h"

constexpr gdi::PixelFormat DRAWING_FORMATS[] = {gdi::PixelFormat::Planar4, gdi::PixelFormat::Packed4,
                                                gdi::PixelFormat::Indexed8, gdi::PixelFormat::Rgb565,
                                                gdi::PixelFormat::Bgr24, gdi::PixelFormat::Bgrx32};

inline std::string DrawingFormatName(const testing::TestParamInfo<gdi::PixelFormat>& info) {
    const char* names[] = {"Mono1", "Planar4", "Packed4", "Indexed8", "Rgb565", "Bgr24", "Bgrx32"};
    return names[int(info.param)];
}

constexpr HINSTANCE TEST_INSTANCE = 1;
constexpr Colour BLACK_COLOUR = {0, 0, 0};
constexpr Colour WHITE_COLOUR = {0xFFFF, 0xFFFF, 0xFFFF};

class DrawingTest : public testing::TestWithParam<gdi::PixelFormat> {
protected:
    void SetUp() override { Start(GetParam()); }
    void TearDown() override { Stop(); }

    void Start(gdi::PixelFormat format) {
        ASSERT_TRUE(HeadlessStart(64, 48, format));
        StartGraphics(TEST_INSTANCE);
        screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, W, H);
        ASSERT_NE(bitmap, 0);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, W, H, WHITENESS);
        SetDrawDC(dc);
        SetForeColor(BLACK_COLOUR);
        SetBackColor(WHITE_COLOUR);
    }
    void Stop() {
        SetDrawDC(0);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        StopGraphics();
    }
    void Clear() { PatBlt(dc, 0, 0, W, H, WHITENESS); }
    // 'x' black, '.' white, '?' anything else.
    char At(int x, int y) {
        gdi::BitmapObj& bm = *gdi::Get<gdi::BitmapObj>(bitmap);
        COLORREF c = gdi::PixelToRgb(bm.format, gdi::ReadPixel(bm, x, y)) & 0xFFFFFF;
        return c == 0 ? 'x' : c == 0xFFFFFF ? '.' : '?';
    }
    // The rows of the rectangle (0, 0, w, h) as text.
    std::string Picture(int w, int h) {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) s += At(x, y);
            s += '\n';
        }
        return s;
    }

    static constexpr int W = 24, H = 16;
    HDC screen = 0, dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};
