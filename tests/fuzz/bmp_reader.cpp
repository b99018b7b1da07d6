// Reads arbitrary bytes as a BMP file: every input ends with a port of the
// header's size or with -1 and no port, never out of bounds.
#include <cstddef>
#include <cstdint>

#include "core/stream.h"
#include "media/bmp_reader.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void Start() {
    HeadlessStart(64, 64, gdi::PixelFormat::Bgrx32);
    RasterServiceTable s{};
    s.showAlert = [](const char*) {};
    InstallRasterServices(s);
    CreateAppPalette();
    BuildDeviceList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (Start(), true);
    (void)started;
    O_Stream* stream = new O_Stream;
    stream->Init(STREAM_WRITE);
    if (size) stream->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
    auto* reader = new O_BmpReader;
    reader->Init(stream);
    int16_t result = reader->Read(8);
    O_Offscreen* port = reader->Bitmap();
    Check((result == 0) == (port != nullptr));
    if (port) {
        Check(reader->Width() > 0 && reader->Height() > 0);
        port->Delete();
    }
    reader->Delete();
    stream->Destroy();
    return 0;
}
