/*
 * Loads bitmap resources into pictures, draws them through GDI and copies them into new off-screen
 * ports. A picture can also act as a drawing target: Activate opens a bracket on a port of its own
 * or on ScratchPort, depending on its flags, and Deactivate closes it. The recording flag ties the
 * two together. The functions at the end wrap a temporary picture around a port the caller
 * supplies, and delete the picture on success and on failure.
 */
#include "raster/picture.h"

#include "core/services.h"
#include "core/stream.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "raster/copy_bits.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

namespace {

// The program's resources are its own whatever the instance.
HBITMAP LoadProgramBitmap(uint16_t id) { return LoadBitmap(0, MAKEINTRESOURCE(id)); }

constexpr int32_t HEADER_LONGS = 128;  // the 512-byte header of a picture file
constexpr Colour WHITE{0xFFFF, 0xFFFF, 0xFFFF};

// Reads, or writes as zeros, the header.
int16_t TransferHeader(O_Stream* stream) {
    for (int32_t i = 0; i < HEADER_LONGS; ++i) {
        uint32_t v = 0;
        if (int16_t r = stream->TransferValue(&v, VALUE_LONG)) return r;
    }
    return 0;
}

int32_t LengthAfterHeader(O_Stream* stream) {
    int32_t length = 0;
    stream->GetLength(&length);
    // The header is 128 * 4 = 512 bytes, so a stream of 1512 leaves 1000. A shorter stream gives a
    // negative length.
    return length - HEADER_LONGS * 4;
}

}  // namespace

HBITMAP (*LoadPictureBitmap)(uint16_t id) = LoadProgramBitmap;
// May be null; the code here tests it before each use.
O_Offscreen* ScratchPort = nullptr;

void O_Picture::Init(int16_t f) {
    horizontalResolution = verticalResolution = 72;
    // Without a screen depth the picture has no bitmap, and Activate then returns -1 in redirect
    // mode.
    hasBitmap = ScreenDepth() != 0 ? 1 : 0;
    flags = f;
    state = 3;
    kind = KIND_PICTURE;
}

int16_t O_Picture::LoadResource(int16_t id) {
    // Widened before negation so that -32768 becomes 32768 without overflow; -128 and 128 load the
    // same resource.
    uint16_t positive = uint16_t(id < 0 ? -int32_t(id) : id);
    // The old bitmap goes first, so a failed load leaves the picture with none.
    if (bitmapHandle) DeleteObject(bitmapHandle);
    bitmapHandle = LoadPictureBitmap ? LoadPictureBitmap(positive) : 0;
    state = 0;
    return bitmapHandle ? 0 : -1;
}

void O_Picture::GetBounds(Rect* out) {
    BITMAP bm{};
    // The loaded bitmap's real size takes precedence over the bounds field.
    if (bitmapHandle && GetObject(bitmapHandle, sizeof bm, &bm)) {
        *out = Rect{0, 0, int16_t(bm.bmWidth), int16_t(bm.bmHeight)};
        return;
    }
    *out = bounds;
}

void O_Picture::Draw(const Rect& rect) {
    if (!bitmapHandle) return;
    HDC current = CurrentDrawDC();
    HDC memory = CreateDrawingDC(current);
    if (!memory) return;
    HGDIOBJ was = SelectObject(memory, bitmapHandle);
    Rect source;
    GetBounds(&source);
    CopyRectScaled(memory, current, source, rect, SRCCOPY);
    // The bitmap must leave the temporary context before that is deleted, so that it can be
    // selected or deleted later.
    SelectObject(memory, was);
    DeleteDC(memory);
}

int16_t O_Picture::Activate() {
    savedRedirect = DrawingRedirect();
    if (flags & PICTURE_OWN_TARGET) {
        // The picture makes and owns its port; the previous target is someone else's.
        if (target) {
            // Closes the bracket opened by an earlier Activate, since deleting a port asserts that
            // its count is 0.
            if (target->NestingCount() > 0) target->EndDrawing();
            target->Delete();
            target = nullptr;
        }
        O_Offscreen* port = new O_Offscreen;
        if (!port) return -1;
        RenderTarget = port;
        int16_t result = port->Init(bounds, depth, &WHITE);
        if (result != 0) {
            port->Delete();  // clears the render target
            return result;
        }
        // Stored only after Init has succeeded, so a failed port, already deleted above, is not
        // deleted again.
        target = port;
        port->BeginDrawing();
        recording = 1;
        return 0;
    }
    SetDrawingRedirect(1);
    if (ScratchPort) ScratchPort->BeginDrawing();
    // Set even when the result is -1, so that Deactivate still closes the bracket and restores the
    // redirect.
    recording = 1;
    return hasBitmap ? 0 : -1;
}

int16_t O_Picture::Deactivate() {
    if (!recording) return 0;
    recording = 0;
    if (flags & PICTURE_OWN_TARGET) {
        if (target) {
            Rect r;
            target->ReleaseDC(target->GetDC(&r));
            if (ScratchPort) {
                ScratchPort->ReleaseDC(ScratchPort->GetDC(&r));
                // If ScratchPort is not already drawing, the empty bracket makes its context the
                // current drawing context.
                ScratchPort->BeginDrawing();
                ScratchPort->EndDrawing();
            }
            // The recorded image stays in the target for the caller to read.
            target->EndDrawing();
        }
    } else if (ScratchPort) {
        ScratchPort->EndDrawing();
    }
    SetDrawingRedirect(savedRedirect);
    return 0;
}

void O_Picture::Delete() {
    // Closes the target's bracket before the target is deleted.
    if (recording) Deactivate();
    if (target) {
        target->Delete();
        target = nullptr;
    }
    if (bitmapHandle) DeleteObject(bitmapHandle);
    bitmapHandle = 0;
    Destroy();
}

int16_t O_Picture::ReadFile(O_Stream* stream) {
    if (int16_t r = TransferHeader(stream)) return r;
    int32_t length = stream->GetMode() == STREAM_WRITE ? 0 : LengthAfterHeader(stream);
    return ReadData(stream, length);
}

int16_t O_Picture::ReadData(O_Stream*, int32_t) { return 0; }

int16_t O_Picture::WriteData(O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE) {
        if (stream->BeginChunk(MakeTag("PICT")) == 0) stream->EndChunk();
    } else if (stream->ReadChunkHeader()) {
        stream->EndChunk();
    }
    return -1;
}

// When writing, puts out the header alone and leaves the port untouched.
int16_t ReadPictureFile(O_Offscreen* port, O_Stream* stream, int16_t depth) {
    if (int16_t r = TransferHeader(stream)) return r;
    if (stream->GetMode() == STREAM_WRITE) return 0;
    return PictureToOffscreen(port, stream, LengthAfterHeader(stream), depth);
}

// Init overwrites the port's handles, so the port must hold none yet. The result is -1 for a
// stream being written, otherwise that of Init.
int16_t PictureToOffscreen(O_Offscreen* port, O_Stream* stream, int32_t length, int16_t depth) {
    if (stream->GetMode() == STREAM_WRITE) return -1;
    O_Picture* picture = new O_Picture;
    if (!picture) return -1;
    picture->Init(0);
    picture->ReadData(stream, length);
    Rect r;
    picture->GetBounds(&r);
    int16_t result = port->Init(r, depth, &WHITE);
    if (result == 0) {
        // Draw paints into the current drawing context, which this call sets to the port's.
        port->BeginDrawing();
        picture->Draw(r);
        port->EndDrawing();
    }
    picture->Delete();
    return result;
}

int16_t ResourceToOffscreen(O_Offscreen* port, int16_t id, int16_t depth) {
    O_Picture* picture = new O_Picture;
    if (!picture) return -1;
    picture->Init(0);
    SetCursorShape(128);
    if (picture->LoadResource(id) != 0) {
        picture->Delete();
        return -1;
    }
    SetCursorShape(128);
    Rect r;
    picture->GetBounds(&r);
    // A depth of 0 becomes 1. No fill is needed because the port has the bitmap's size and Draw
    // covers it.
    int16_t result = port->Init(r, depth ? depth : 1, nullptr);
    SetCursorShape(128);
    if (result == 0) {
        port->BeginDrawing();
        picture->Draw(r);
        port->EndDrawing();
    }
    picture->Delete();
    return result;
}
