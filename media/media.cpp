/*
 * Loads images from BMP files, embedded picture chunks or ports already in memory, and keeps each
 * as a power-of-two pixmap. NewMedia picks the class by type. The loading paths end in
 * TakePowerOfTwo, which replaces bitmap and records the original bounds in sourceRect. Thumbnails
 * load the image, fit it into a 32 by 32 square, draw it and unload it again. File-based media
 * open their stream just for the load, while an embedded image puts back the state of a stream
 * that was already open.
 */
#include "media/media.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "core/stream.h"
#include "media/bmp_reader.h"
#include "media/texture_image.h"
#include "raster/offscreen.h"

namespace {

void CopyName(char* out, const char* text, size_t size) {
    // Clearing the whole buffer first keeps the text terminated when it is cut at size - 1
    // characters.
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 1);
}

Rect BoundsOfPort(O_Offscreen* port) {
    Rect r = {0, 0, 0, 0};
    if (port) port->GetBounds(&r);
    return r;
}

}  // namespace

Rect FitThumbnail(int32_t w, int32_t h) {
    // A zero-size source would divide by zero and truncate NaN.
    if (w <= 0 || h <= 0) return Rect{0, 0, 0, 0};
    if (w > h) {
        // The longer side becomes 32 and the shorter is centred: 64 x 32 gives a scale of 0.5 and
        // a margin of 16, so the rectangle runs from 8 to 24 vertically.
        double s = 32.0 / w, m = 32.0 - h * s;
        return Rect{0, int16_t(std::trunc(m / 2.0)), 32, int16_t(std::trunc(32.0 - m / 2.0))};
    }
    // Squares come here too, with a margin of 0 that fills the area. A 10 x 40 image has a margin
    // of 24 and runs from 12 to 20 horizontally.
    double s = 32.0 / h, m = 32.0 - w * s;
    return Rect{int16_t(std::trunc(m / 2.0)), 0, int16_t(std::trunc(32.0 - m / 2.0)), 32};
}

O_Media* NewMedia(int16_t type) {
    O_Media* media = nullptr;
    switch (type) {
    case MEDIA_BMP: media = new O_BmpMedia; break;
    case MEDIA_PIXMAP: media = new O_PixMapMedia; break;
    case MEDIA_PICT: media = new O_PictMedia; break;
    // An unknown type gets the plain base class, whose Load succeeds without an image.
    default: media = new O_Media; break;
    }
    // Delete must therefore cope with an object whose Init stopped early.
    if (media && media->Init() != 0) {
        media->Delete();
        media = nullptr;
    }
    return media;
}

// ---- O_Media

int16_t O_Media::Init() {
    fileMedia = 0;
    bitmap = nullptr;
    sourceRect = Rect{0, 0, 0, 0};
    averageColour = Colour{0, 0, 0};
    return 0;
}

void O_Media::Delete() {
    // Derived classes may have unloaded already; FreeBitmap clears the pointer, so repeating it
    // does no harm.
    Unload();
    Destroy();
}

int16_t O_Media::Load() { return 0; }
void O_Media::Unload() {}
int16_t O_Media::NotifyDraw() { return 0; }

int16_t O_Media::MakeThumbnail(O_Offscreen* preview, Rect* out) {
    int16_t result = Load();
    if (result != 0) return result;
    // Loading nothing is not an error, but *out and the size text are then left as they were.
    if (!bitmap) return 0;
    Rect level;
    GetLevelRect(&level, 0);
    *out = FitThumbnail(level.right - level.left, level.bottom - level.top);
    std::snprintf(sizeText, sizeof sizeText, "%dh x %dv", level.right - level.left, level.bottom - level.top);
    CopyToPreview(PixmapPort(bitmap), level, preview, *out);
    Unload();
    return 0;
}

int16_t O_Media::DrawThumbnail(O_Offscreen* picture, O_Offscreen* preview, Rect* out) {
    if (!picture || !preview) return -1;
    Rect bounds = BoundsOfPort(picture);
    *out = FitThumbnail(bounds.right - bounds.left, bounds.bottom - bounds.top);
    // The size text is emptied because no loaded image stands behind this preview.
    sizeText[0] = 0;
    picture->BeginDrawing();
    preview->BeginDrawing();
    CopyToPreview(picture, bounds, preview, *out);
    preview->EndDrawing();
    picture->EndDrawing();
    return 0;
}

int16_t O_Media::LoadFromPicture(O_Offscreen*) { return 0; }
int16_t O_Media::Reload() { return 0; }

void O_Media::LockBitmaps() {
    if (bitmap) LockPixmap(bitmap);
}

void O_Media::UnlockBitmaps() {
    if (bitmap) UnlockPixmap(bitmap);
}

void O_Media::ReleaseLocks() {
    if (!bitmap) return;
    // The count is taken once, before unlocking starts to change it.
    for (int32_t n = PixmapLockCount(bitmap); n > 0; --n) UnlockPixmap(bitmap);
}

O_Pixmap* O_Media::GetBitmap(int16_t) { return bitmap; }
// The bounds of the image before it was made a power of two; GetLevelRect gives those of the
// pixmap.
void O_Media::GetSourceRect(Rect* out, int16_t) { *out = sourceRect; }

void O_Media::GetLevelRect(Rect* out, int16_t) {
    *out = Rect{0, 0, 0, 0};
    if (bitmap) PixmapBounds(bitmap, out);
}

Colour* O_Media::GetAverageColor(Colour* out) {
    *out = averageColour;
    return out;
}

// Copies the whole array, so out needs room for its full size, however short the name.
void O_Media::GetName(char* out) { std::memcpy(out, name, sizeof name); }
void O_Media::GetSizeText(char* out) { std::memcpy(out, sizeText, sizeof sizeText); }
void O_Media::GetSourcePath(char* out) { std::strcpy(out, "blah"); }
int16_t O_Media::WriteFileRef(O_Stream*) { return 0; }

int16_t O_Media::WritePictureData(O_Stream* stream) {
    if (!bitmap) return 0;  // no image: nothing to embed
    int16_t result = stream->BeginChunk(TXPD_TAG);
    if (result != 0) return result;
    result = WriteImageBlock(stream, PixmapPort(bitmap));
    // The chunk is closed even when writing the image failed, and the earlier error is the one
    // answered.
    int16_t end = stream->EndChunk();
    return result != 0 ? result : end;
}

int16_t O_Media::TakePowerOfTwo(O_Offscreen* source) {
    Rect s = BoundsOfPort(source);
    O_Pixmap* made = nullptr;
    // The new pixmap is made before the old one goes. On failure the old one is freed as well, so
    // no outdated image remains; source stays the caller's.
    int16_t result = MakePowerOfTwoPixmap(source, s, &made);
    if (result != 0) {
        FreeBitmap();
        return result;
    }
    FreeBitmap();
    bitmap = made;
    sourceRect = s;
    return 0;
}

void O_Media::FreeBitmap() {
    if (bitmap) DeletePixmap(bitmap);
    bitmap = nullptr;
}

// ---- O_PictMedia: the bitmap is built once and kept until the media ends.

int16_t O_PictMedia::Init() {
    O_Media::Init();
    CopyName(name, "PICT", sizeof name);
    return 0;
}

void O_PictMedia::Delete() {
    // The base Unload frees nothing, so the kept bitmap is released here.
    FreeBitmap();
    O_Media::Delete();
}

int16_t O_PictMedia::LoadFromPicture(O_Offscreen* picture) {
    // Once built, the bitmap stays, even if a different picture is passed.
    if (bitmap) return 0;
    if (!picture) return -1;
    picture->BeginDrawing();
    int16_t result = TakePowerOfTwo(picture);
    picture->EndDrawing();
    return result;
}

// ---- O_FileMedia

int16_t O_FileMedia::Init() {
    O_Media::Init();
    fileMedia = 1;
    stream = new O_FileStream;
    if (!stream) return MEDIA_NO_MEMORY;
    return stream->Init(10, 0, 0, "", "");
}

void O_FileMedia::Delete() {
    // Unloading comes before the stream is destroyed; the base Delete then calls Unload again.
    Unload();
    if (stream) stream->Destroy();
    stream = nullptr;
    O_Media::Delete();
}

void O_FileMedia::GetSourcePath(char* out) {
    out[0] = 0;
    // The caller's buffer must hold 400 characters.
    if (stream) stream->GetPath(out, 400);
}

int16_t O_FileMedia::WriteFileRef(O_Stream* destination) {
    if (!stream) return 0;
    // The cast is made after the kind is checked; a destination that is not a file sets no base.
    stream->SetBaseFile(destination->Kind() == STREAM_KIND_FILE ? static_cast<O_FileStream*>(destination)
                                                                 : nullptr);
    int16_t result = destination->BeginChunk(TXRF_TAG);
    if (result != 0) return result;
    result = stream->WriteReference(destination);
    destination->EndChunk();
    return result;
}

int16_t O_FileMedia::SetFileSpec(const FileSpec& spec) {
    if (!stream) return 0;
    int16_t result = stream->SetFromSpec(spec);
    // The dialog runs only if the spec was accepted.
    return result != 0 ? result : stream->RunDialog();
}

void O_FileMedia::GetFileSpec(FileSpec* out) {
    if (stream)
        stream->GetFileSpec(out);
    else
        FileSpecClear(out);
}

// ---- O_BmpMedia

int16_t O_BmpMedia::Init() {
    int16_t result = O_FileMedia::Init();
    CopyName(name, "BMP", sizeof name);
    return result;
}

int16_t O_BmpMedia::Load() {
    if (!stream) return -1;
    // Already loaded, so the file is not opened again.
    if (bitmap) return 0;
    stream->SetMode(STREAM_READ);
    int16_t result = stream->Open();
    if (result != 0) return result;
    auto* reader = new O_BmpReader;
    O_Offscreen* read = nullptr;
    if (reader) {
        reader->Init(stream);
        reader->Read(8);
        // Success is judged by the port, which is null after a failed read. It must be fetched
        // before the reader is deleted and belongs to this method from then on.
        read = reader->Bitmap();
        reader->Delete();
    }
    if (!read) {
        result = MEDIA_NO_MEMORY;
    } else {
        result = TakePowerOfTwo(read);
        // The port was just the source for the pixmap, so it goes whether or not the conversion
        // worked.
        read->Delete();
    }
    int16_t closed = stream->Close();
    // An error from loading takes precedence over one from closing.
    return result != 0 ? result : closed;
}

void O_BmpMedia::Unload() { FreeBitmap(); }

int16_t O_BmpMedia::MakeThumbnail(O_Offscreen* preview, Rect* out) {
    int16_t result = Load();
    if (result != 0 || !bitmap) return result;
    Rect level;
    GetLevelRect(&level, 0);
    *out = FitThumbnail(level.right - level.left, level.bottom - level.top);
    O_Offscreen* port = PixmapPort(bitmap);
    port->BeginDrawing();
    preview->BeginDrawing();
    CopyToPreview(port, level, preview, *out);
    preview->EndDrawing();
    port->EndDrawing();
    // Shows the size of the image in the file, not that of the power-of-two pixmap drawn above.
    std::snprintf(sizeText, sizeof sizeText, "%dh x %dv", sourceRect.right - sourceRect.left,
                  sourceRect.bottom - sourceRect.top);
    Unload();
    return 0;
}

// ---- O_PixMapMedia

int16_t O_PixMapMedia::Init() {
    O_Media::Init();
    fileMedia = 1;
    stream = nullptr;
    // -1 marks an offset not yet set; Load refuses until both it and the stream are given.
    dataOffset = -1;
    CopyName(name, "PixMap", sizeof name);
    return 0;
}

int16_t O_PixMapMedia::Load() {
    if (!stream || dataOffset == -1) return -1;
    if (bitmap) return 0;
    // The stream may be in use by someone else, so its position and mode are noted before anything
    // changes.
    const bool wasOpen = stream->IsOpen();
    const int32_t oldPosition = stream->GetPosition();
    const int16_t oldMode = stream->GetMode();
    stream->SetMode(STREAM_READ);
    if (!wasOpen) {
        int16_t opened = stream->Open();
        if (opened != 0) {
            stream->SetMode(oldMode);
            return opened;
        }
    }
    int16_t result = 0;
    O_Pixmap* image = NewImagePixmap();
    if (!image) {
        result = MEDIA_NO_MEMORY;
    } else {
        stream->PushChunk();
        stream->SetPosition(dataOffset);
        // The tag is the one WritePictureData writes. EndChunk is called just when it matches, but
        // PopChunk balances PushChunk either way.
        if (stream->ReadChunkHeader() == TXPD_TAG) {
            result = ReadImageBlock(stream, image);
            stream->EndChunk();
        } else {
            result = -1;  // the offset no longer names an image
        }
        stream->PopChunk();
        // The image as read is a temporary, deleted below whether or not it was converted.
        if (result == 0) result = TakePowerOfTwo(PixmapPort(image));
        DeletePixmap(image);
    }
    // A stream that was open stays open at its old position; one opened here is closed. The old
    // mode returns in both cases.
    if (wasOpen) {
        stream->SetPosition(oldPosition);
        stream->SetMode(oldMode);
    } else {
        stream->Close();
        stream->SetMode(oldMode);
    }
    return result;
}

void O_PixMapMedia::Unload() { FreeBitmap(); }
