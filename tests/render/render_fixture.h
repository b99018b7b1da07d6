// Rendering a world in tests: a headless screen of one of the six pixel
// formats, an off-screen port of the frame's size as the render target with
// the view centre in its middle, and a render context on the world; one call
// draws a frame and answers its pixels as colours. The renderer's tests and
// the Walk View's reuse it (compile render_fixture.cpp in with them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "platform/gdi_internal.h"
#include "render/render_context.h"

class O_Offscreen;
class O_World;

// The six screen formats by name, for parameterised tests.
struct FrameFormat {
    gdi::PixelFormat screen;
    const char* name;
};
extern const FrameFormat FRAME_FORMATS[6];

// Where the eye stands and what it renders with.
struct FrameSetup {
    gdi::PixelFormat screen = gdi::PixelFormat::Bgrx32;
    int16_t width = 64, height = 48;
    int16_t eye[3] = {0, 0, 0};
    int16_t roll = 0, pitch = 0, heading = 0;
    int16_t zoomNumerator = 35, zoomDenominator = 36;
    uint16_t options = OPTION_FILL;
};

// A frame's pixels, row by row, as the port shows them.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<Colour> pixels;
    Colour At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // The picture as rows of characters: the key's character of the first
    // matching colour, '?' for any other.
    std::vector<std::string> Picture(const std::vector<std::pair<char, Colour>>& key) const;
};

// Owns the screen, the port and the camera of a series of frames.
class FrameRenderer {
public:
    FrameRenderer(O_World* world, const FrameSetup& setup);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Draws a frame into the port (the port stays the render target while
    // the frame runs) and reads it back.
    FramePixels Render(int16_t interruptible = 0);
    // Draws a frame without reading it back (for benchmarks).
    void DrawOnly(int16_t interruptible = 0);
    FramePixels Read() const;
    // Saves the port as a 24-bit BMP (for looking at the frame).
    bool SaveBmp(const char* path) const;

    O_RenderContext* context = nullptr;
    O_Offscreen* port = nullptr;
    FrameSetup setup;
};

// One frame of the world with the setup.
FramePixels RenderWorld(O_World* world, const FrameSetup& setup);
