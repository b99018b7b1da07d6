/*
 * Sets up a headless screen and an off-screen port, draws a world into that port through a render
 * context, and copies the result out as colours. The constructor brings the drawing layers up in
 * order and the destructor takes them down in reverse, so a renderer's lifetime brackets its
 * frames. Drawing and reading are separate steps joined only by the port's contents, which lets a
 * caller paint the port beforehand or draw into it directly and still read it back.
 */
#include "tests/render/render_fixture.h"

#include "app/drawing.h"
#include "platform/bmp_save.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/port_services.h"
#include "render/point_conversions.h"

// The names become parameterised test suffixes, so they must stay unique and hold only letters,
// digits or underscores.
const FrameFormat FRAME_FORMATS[6] = {
    {gdi::PixelFormat::Packed4, "Packed4"}, {gdi::PixelFormat::Planar4, "Planar4"},
    {gdi::PixelFormat::Indexed8, "Bits8"},  {gdi::PixelFormat::Rgb565, "Bits16"},
    {gdi::PixelFormat::Bgr24, "Bits24"},    {gdi::PixelFormat::Bgrx32, "Bits32"},
};

namespace {

// Kept at file scope because the installed source is a plain function with no object to ask; each
// new renderer overwrites it.
Point frameCentre{0, 0};
Point FrameCentre() { return frameCentre; }

}  // namespace

std::vector<std::string> FramePixels::Picture(const std::vector<std::pair<char, Colour>>& key) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            char c = '?';
            // Entries are tried in order, so when two share a colour the earlier one wins.
            for (const auto& [k, colour] : key)
                if (At(x, y) == colour) {
                    c = k;
                    break;
                }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

FrameRenderer::FrameRenderer(O_World* world, const FrameSetup& s) : setup(s) {
    HeadlessStart(320, 200, setup.screen);
    // The drawing layer, the palette and the device ports, as at start-up.
    StartGraphics(0);
    BuildDeviceList();
    PolyEngineStartup();
    SetFlashDrawing(1);
    port = new O_Offscreen;
    port->Init(Rect{0, 0, setup.width, setup.height}, -1, nullptr);
    // Halves round down: 64 x 48 gives (32, 24), and a width of 65 also gives 32.
    frameCentre = Point{int16_t(setup.width / 2), int16_t(setup.height / 2)};
    InstallViewCentreSource(FrameCentre);
    context = new O_RenderContext;
    context->Init(world);
    context->SetOptions(setup.options);
    context->SetZoom(setup.zoomNumerator, setup.zoomDenominator);
    context->SetViewSize(int16_t(setup.width / 2), int16_t(setup.height / 2));
    context->SetAngles(setup.roll, setup.pitch, setup.heading);
    context->SetPosition(setup.eye[0], setup.eye[1], setup.eye[2]);
}

FrameRenderer::~FrameRenderer() {
    context->Destroy();
    InstallViewCentreSource(nullptr);
    port->Delete();
    PolyEngineShutdown();
    DestroyDeviceList();
    StopGraphics();
}

// Nothing is cleared here, so earlier pixels remain wherever RenderFrame draws nothing.
void FrameRenderer::DrawOnly(int16_t interruptible) {
    port->Activate();
    context->RenderFrame(interruptible);
    port->Deactivate();
}

FramePixels FrameRenderer::Read() const {
    FramePixels frame;
    frame.width = setup.width;
    frame.height = setup.height;
    // Same row-major layout as At: at width 64, pixel (2, 1) is entry 66.
    frame.pixels.resize(size_t(frame.width) * frame.height);
    port->BeginDrawing();
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) port->GetPixel(&frame.pixels[size_t(y) * frame.width + x], int16_t(x), int16_t(y));
    port->EndDrawing();
    return frame;
}

FramePixels FrameRenderer::Render(int16_t interruptible) {
    DrawOnly(interruptible);
    return Read();
}

FramePixels RenderWorld(O_World* world, const FrameSetup& setup) {
    // The frame owns its pixels, so it outlives this renderer and its port.
    FrameRenderer renderer(world, setup);
    return renderer.Render();
}

bool FrameRenderer::SaveBmp(const char* path) const { return SaveBitmapBmp(port->bitmap, path); }
