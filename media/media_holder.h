// O_MediaHolder: one texture image shared by every texture made from the same
// source. It owns its media object and a 32 x 32 preview; the textures keep
// its use counter, which decides when the image is loaded.
#pragma once

#include <cstdint>

#include "app/file_stream.h"
#include "core/object.h"
#include "core/types.h"

class O_Media;
class O_Offscreen;
class O_Pixmap;
class O_Stream;

// The texture thumbnail strip of the galleries: when installed, a preview
// drawn into a holder is copied into the strip's next cell. Answers the
// strip's bitmap and sets the cell rectangle, or null to keep the preview.
using ThumbnailStripAppend = O_Offscreen* (*)(O_Offscreen* preview, Rect* cell);
extern ThumbnailStripAppend TextureThumbnailStrip;

// Who removes holders from the texture library when they are destroyed.
extern void (*MediaHolderRemoved)(class O_MediaHolder* holder);

class O_MediaHolder : public O_Object {
public:
    // Type stored, counter 0, a white 32 x 32 8-bit preview and the media of
    // the type: 0, or -108 when either can't be made.
    int16_t InitMedia(int16_t type);
    // Same as InitMedia (the name the texture layer uses).
    int16_t Init(int16_t type) { return InitMedia(type); }
    void Destroy() override;

    int16_t SetDataOffset(int32_t offset);
    int16_t SetMovieFrame(int32_t offset) { return SetDataOffset(offset); }
    int16_t AttachFile(O_FileStream* stream);
    int16_t RenderThumbnail(O_Offscreen* picture);
    int16_t ReplaceFile(const FileSpec& spec);
    void GetFileSpec(FileSpec* out);
    int16_t Load();
    void Unload();
    void LockBitmaps();
    void UnlockBitmaps();
    void ReleaseLocks();
    int16_t NotifyDraw();
    O_Pixmap* GetBitmap(int16_t level);
    Colour* GetAverageColor(Colour* out);
    void GetLevelRect(Rect* out, int16_t level);
    void GetSourceRect(Rect* out, int16_t level);
    void GetName(char* out);
    void GetSizeText(char* out);
    void GetSourcePath(char* out);
    int16_t WriteFileRef(O_Stream* stream);
    // Loads the image for the write when it is not loaded, and unloads it
    // again afterwards, so every written texture can be read back. An image
    // that can't be loaded writes nothing and answers 0.
    int16_t WritePictureData(O_Stream* stream);
    int16_t LoadFromPicture(O_Offscreen* picture);
    int16_t IsFileMedia() const;

    int16_t mediaType = 0;
    O_Media* media = nullptr;
    O_Offscreen* preview = nullptr;
    Rect previewRect = {0, 0, 32, 32};
    uint16_t useCount = 0;
    int16_t ownsPreview = 0;  // 0 after the strip hand-over: the strip owns it
    int16_t locked = 0;       // locked by the texture library's current bracket

private:
    void HandOverToStrip();
};
