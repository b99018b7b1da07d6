// Port image blocks and picture files of any bytes, read into off-screen ports
// and pixmaps on screens of every format. Byte 0 picks the screen and the reader.
#include <cstring>
#include <vector>

#include "core/stream.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/picture.h"
#include "raster/pixmap.h"

namespace {

// The first two bytes steer the run and the rest is the image data. Byte 0 picks the screen format
// by its remainder, and its bits choose between a picture file, a pixmap and an off-screen port,
// and between a band and a whole image. Byte 1 supplies the row count, colours and other
// arguments. Results of the readers are ignored; what they leave in the port goes through
// WriteBack.
constexpr gdi::PixelFormat FORMATS[] = {gdi::PixelFormat::Planar4, gdi::PixelFormat::Packed4,
                                        gdi::PixelFormat::Indexed8, gdi::PixelFormat::Rgb565,
                                        gdi::PixelFormat::Bgr24, gdi::PixelFormat::Bgrx32};

void Screen(int format) {
    static int current = -1;
    if (format == current) return;
    // On a change of format the old device list and palette are removed, in reverse order of their
    // creation, before the new screen starts. The first call has nothing to remove, as current is
    // -1.
    if (current >= 0) {
        DestroyDeviceList();
        DeleteAppPalette();
    }
    HeadlessStart(64, 32, FORMATS[format]);
    CreateAppPalette();
    BuildDeviceList();
    current = format;
}

// The highest byte goes first: 0x00000102 is stored as 0, 0, 1, 2.
void PutLong(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

}  // namespace

// Whatever was read must write out again.
void WriteBack(O_Offscreen* port) {
    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    port->StreamImage(out, nullptr, 0);
    out->Destroy();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The remainder uses the whole byte, so the reader bits shift the format too: 0x50 is 80, and
    // 80 % 6 = 2 gives Indexed8 with the pixmap reader.
    Screen(data[0] % 6);
    if (data[0] & 0x40) {
        // A picture file: its header, then the picture data.
        O_Stream* file = new O_Stream;
        file->Init(STREAM_WRITE);
        file->Transfer(const_cast<uint8_t*>(data + 2), int32_t(size - 2));
        file->SetMode(STREAM_READ);
        file->SetPosition(0);
        O_Offscreen* p = new O_Offscreen;
        ReadPictureFile(p, file, int16_t(data[1] & 1 ? 8 : -1));
        // The dc, not the reader's result, decides whether there is an image to write back.
        if (p->dc) WriteBack(p);
        p->Delete();
        file->Destroy();
        return 0;
    }
    bool pixmap = data[0] & 0x10;
    bool band = data[0] & 0x20;
    // Byte 1 serves several arguments at once. With 0x5B (91) there are 11 rows and 3 colours, bit
    // 8 passes the colour array to StreamImage, and the port's band call gets 5.
    int16_t rows = int16_t(data[1] % 40);
    // The block as the body of an enclosing chunk, as documents hold it.
    std::vector<uint8_t> bytes = {'T', 'X', 'P', 'D'};
    PutLong(bytes, uint32_t(size - 2));
    bytes.insert(bytes.end(), data + 2, data + size);
    // The length leaves out the pad byte. For size 7 the chunk says 5 bytes and one zero follows,
    // which keeps the body even.
    if (size & 1) bytes.push_back(0);

    O_Stream* stream = new O_Stream;
    stream->Init(STREAM_WRITE);
    stream->Transfer(bytes.data(), int32_t(bytes.size()));
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
    stream->ReadChunkHeader();

    O_Array* colours = new O_Array;
    colours->Init(0, sizeof(Colour), 16);
    Colour grey{0x8000, 0x8000, 0x8000};
    for (int i = 0; i < (data[1] & 7); ++i) colours->Append(&grey);
    if (pixmap) {
        O_Pixmap* p = new O_Pixmap;
        p->Init({0, 0, 7, 5}, 8);
        if (band) p->TransferImage(stream, colours, 0, rows, 0, 0);
        else p->StreamImage(stream, (data[1] & 8) ? colours : nullptr, 0);
        WriteBack(p);
        p->Delete();
    } else {
        O_Offscreen* p = new O_Offscreen;
        p->Init({0, 0, 7, 5}, -1, nullptr);
        if (band) p->TransferImage(stream, colours, int16_t(data[1] >> 4), rows, 0, 0);
        else p->StreamImage(stream, (data[1] & 8) ? colours : nullptr, 0);
        WriteBack(p);
        p->Delete();
    }
    colours->Destroy();
    stream->Destroy();
    return 0;
}
