// The contents of an off-screen port written as a device-independent bitmap
// file: 40-byte info header, 24 bits per pixel, uncompressed, rows bottom-up.
//
//     O_BmpWriter* writer = new O_BmpWriter;
//     writer->Init(stream, port);       // stream open where the file starts
//     writer->RenderView(pane);         // optional: draws the pane into the port
//     int16_t r = writer->Write();      // 0, or -1 after an alert
//     writer->Delete();                 // neither stream nor port is closed
//
// A write that fails answers -1; the caller owns the file and removes what
// was written.
#pragma once

#include <cstdint>

#include "core/object.h"

class O_Stream;
class O_Offscreen;
class O_Pane;
struct BITMAPINFO;

class O_ImageWriter : public O_Object {
public:
    // Writes nothing.
    virtual int16_t Write();

    // Draws the pane into the port; the pane's code.
    int16_t RenderView(O_Pane* pane);

    O_Stream* stream = nullptr;   // not owned
    O_Offscreen* port = nullptr;  // not owned
    int16_t reserved = 0;
    // Kept for other formats; BMP files carry no resolution.
    int32_t horizontalResolution = 0;
    int32_t verticalResolution = 0;
    int32_t horizontalUnit = 0;
    int32_t verticalUnit = 0;
};

class O_BmpWriter : public O_ImageWriter {
public:
    int16_t Write() override;

    int16_t Init(O_Stream* target, O_Offscreen* source);
    // Forgets stream and port and frees the writer.
    void Delete();

    // Formats the message with the file's name and shows it.
    void Alert(const char* format);

    int16_t compression = 0;   // 0 none, 1 RLE8, 2 RLE4
    int16_t depth = 24;        // bits per pixel of the file
    int16_t greyPalette = 0;   // palette entries written as greys
    int32_t width = 0;         // of the port's bounds, taken with the headers
    int32_t height = 0;

private:
    // Rows bottom row first, fetched in the transfer header's format.
    int16_t WriteRows(BITMAPINFO* transfer);
};

extern const char* const BMP_MSG_WRITE_DEPTH;
extern const char* const BMP_MSG_WRITE_DRIVER;
extern const char* const BMP_MSG_WRITE_FAILED;
