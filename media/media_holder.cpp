/*
 * Ties one media object to a small preview image and passes most calls on to the media. InitMedia
 * makes both and has to come first; Destroy releases what the holder owns. A thumbnail drawn by
 * RenderThumbnail or ReplaceFile may then move into a shared strip, after which the holder only
 * points at the strip's bitmap. Without media, calls that return a status mostly answer -1, and
 * those that fill in a result give an empty or black one.
 */
#include "media/media_holder.h"

#include "core/stream.h"
#include "media/media.h"
#include "raster/offscreen.h"

ThumbnailStripAppend TextureThumbnailStrip = nullptr;
void (*MediaHolderRemoved)(O_MediaHolder* holder) = nullptr;

namespace {
const Colour WHITE_FILL = {0xFFFF, 0xFFFF, 0xFFFF};
}

int16_t O_MediaHolder::InitMedia(int16_t type) {
    media = nullptr;
    mediaType = type;
    useCount = 0;
    locked = 0;
    previewRect = Rect{0, 0, 32, 32};
    preview = new O_Offscreen;
    if (!preview) return MEDIA_NO_MEMORY;
    if (preview->Init(Rect{0, 0, 32, 32}, 8, &WHITE_FILL) != 0) {
        preview->Delete();
        preview = nullptr;
        return MEDIA_NO_MEMORY;
    }
    // Set before the media is made, so that Destroy frees the preview even when NewMedia fails and
    // leaves media null.
    ownsPreview = 1;
    media = NewMedia(type);
    if (!media) return MEDIA_NO_MEMORY;
    // A plain media has no image: its thumbnail draws nothing.
    if (!media->fileMedia && type != MEDIA_PICT) media->MakeThumbnail(preview, &previewRect);
    return 0;
}

void O_MediaHolder::Destroy() {
    if (media) media->Delete();
    media = nullptr;
    // The callback runs while the holder still exists, but its media is already gone and must not
    // be relied on.
    if (MediaHolderRemoved) MediaHolderRemoved(this);
    // After the strip hand-over the preview is the strip's bitmap.
    if (preview && ownsPreview) preview->Delete();
    preview = nullptr;
    O_Object::Destroy();
}

// AttachFile, ReplaceFile and GetFileSpec cast to O_FileMedia on the strength of this answer.
int16_t O_MediaHolder::IsFileMedia() const { return media && media->fileMedia; }

int16_t O_MediaHolder::SetDataOffset(int32_t offset) {
    // dataOffset belongs to O_PixMapMedia, so the type given to InitMedia guards the cast.
    if (mediaType != MEDIA_PIXMAP || !media) return -1;
    static_cast<O_PixMapMedia*>(media)->dataOffset = offset;
    return 0;
}

int16_t O_MediaHolder::AttachFile(O_FileStream* source) {
    if (!IsFileMedia() || !source) return -1;
    auto* fileMedia = static_cast<O_FileMedia*>(media);
    // The media names the file with a stream of its own rather than keeping
    // the caller's, which the document frees when it closes.
    if (!fileMedia->stream) {
        auto* own = new O_FileStream;
        if (!own) return MEDIA_NO_MEMORY;
        own->Init(10, 0, 0, "", "");
        fileMedia->stream = own;
    }
    FileSpec spec;
    source->GetFileSpec(&spec);
    return fileMedia->SetFileSpec(spec);
}

void O_MediaHolder::HandOverToStrip() {
    // A second hand-over stops here, since ownsPreview is then 0: the preview already is the
    // strip's bitmap and takes new drawing directly.
    if (!TextureThumbnailStrip || !preview || !ownsPreview) return;
    Rect cell;
    preview->GetBounds(&cell);
    O_Offscreen* strip = TextureThumbnailStrip(preview, &cell);
    if (!strip) return;
    // The strip has its copy of the pixels by now, so the holder's own preview can go.
    previewRect = cell;
    preview->Delete();
    preview = strip;
    ownsPreview = 0;
}

int16_t O_MediaHolder::RenderThumbnail(O_Offscreen* picture) {
    if (!preview || !picture || !media) return -1;
    int16_t result = media->DrawThumbnail(picture, preview, &previewRect);
    if (result == 0) HandOverToStrip();
    return result;
}

int16_t O_MediaHolder::ReplaceFile(const FileSpec& spec) {
    if (!IsFileMedia()) return -1;
    int16_t result = static_cast<O_FileMedia*>(media)->SetFileSpec(spec);
    if (result != 0) return result;
    result = media->MakeThumbnail(preview, &previewRect);
    if (result == 0) HandOverToStrip();
    return result;
}

void O_MediaHolder::GetFileSpec(FileSpec* out) {
    if (IsFileMedia())
        static_cast<O_FileMedia*>(media)->GetFileSpec(out);
    else
        FileSpecClear(out);
}

int16_t O_MediaHolder::Load() {
    if (!media) return -1;
    int16_t result = media->Load();
    // Reload runs only after a successful Load, and its result is then the answer.
    return result != 0 ? result : media->Reload();
}

void O_MediaHolder::Unload() {
    if (media) media->Unload();
}
void O_MediaHolder::LockBitmaps() {
    if (media) media->LockBitmaps();
}
void O_MediaHolder::UnlockBitmaps() {
    if (media) media->UnlockBitmaps();
}
void O_MediaHolder::ReleaseLocks() {
    if (media) media->ReleaseLocks();
    // Cleared without media too, so the holder does not stay marked as locked.
    locked = 0;
}
int16_t O_MediaHolder::NotifyDraw() { return media ? media->NotifyDraw() : 0; }
O_Pixmap* O_MediaHolder::GetBitmap(int16_t level) { return media ? media->GetBitmap(level) : nullptr; }

Colour* O_MediaHolder::GetAverageColor(Colour* out) {
    if (media) return media->GetAverageColor(out);
    *out = Colour{0, 0, 0};
    return out;
}

void O_MediaHolder::GetLevelRect(Rect* out, int16_t level) {
    *out = Rect{0, 0, 0, 0};
    if (media) media->GetLevelRect(out, level);
}

void O_MediaHolder::GetSourceRect(Rect* out, int16_t level) {
    *out = Rect{0, 0, 0, 0};
    if (media) media->GetSourceRect(out, level);
}

void O_MediaHolder::GetName(char* out) {
    out[0] = 0;
    if (media) media->GetName(out);
}
void O_MediaHolder::GetSizeText(char* out) {
    out[0] = 0;
    if (media) media->GetSizeText(out);
}
void O_MediaHolder::GetSourcePath(char* out) {
    out[0] = 0;
    if (media) media->GetSourcePath(out);
}
int16_t O_MediaHolder::WriteFileRef(O_Stream* stream) { return media ? media->WriteFileRef(stream) : 0; }

int16_t O_MediaHolder::WritePictureData(O_Stream* stream) {
    if (!media) return -1;
    // Remembers whether the image was loaded before, so that the write leaves such an image in
    // place.
    const bool wasLoaded = media->GetBitmap(0) != nullptr;
    // An image that can't be loaded (its file has gone) is written as no
    // image, like a texture without media: only the stream fails a save.
    if (!wasLoaded && media->Load() != 0) return 0;
    // Kept until after Unload, so a failed write still releases an image loaded just for it.
    int16_t result = media->WritePictureData(stream);
    if (!wasLoaded) media->Unload();
    return result;
}

int16_t O_MediaHolder::LoadFromPicture(O_Offscreen* picture) {
    return media ? media->LoadFromPicture(picture) : -1;
}
