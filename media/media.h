// Texture media: where a texture's pixels come from (a BMP or DIB file, the
// "TXPD" image of a document file, a picture handed over while reading a
// memory stream) and the power-of-two 8-bit texture bitmap made from them.
//
// Class tree: O_Media -> O_PictMedia; O_Media -> O_FileMedia -> O_BmpMedia,
// O_PixMapMedia. The holder (media/media_holder.h) owns one media object.
#pragma once

#include <cstdint>

#include "app/file_stream.h"
#include "core/object.h"
#include "core/types.h"

class O_Offscreen;
class O_Pixmap;
class O_Stream;

// Media types chosen by the texture layer.
constexpr int16_t MEDIA_GENERIC = 0;  // any other value too: no image
constexpr int16_t MEDIA_PICT = 1;
constexpr int16_t MEDIA_PIXMAP = 4;
constexpr int16_t MEDIA_BMP = 5;

constexpr uint32_t TXPD_TAG = 0x54585044;  // "TXPD"
constexpr uint32_t TXRF_TAG = 0x54585246;  // "TXRF"

// Out-of-memory code of the media and image code.
constexpr int16_t MEDIA_NO_MEMORY = -108;

// Fits a w x h rectangle into 32 x 32, keeping its shape; a zero-size
// source gives the empty rectangle.
Rect FitThumbnail(int32_t w, int32_t h);

class O_Media : public O_Object {
public:
    // Slots in order after WriteTo.
    virtual int16_t Init();
    virtual void Delete();
    virtual int16_t Load();
    virtual void Unload();
    virtual int16_t NotifyDraw();
    virtual int16_t MakeThumbnail(O_Offscreen* preview, Rect* out);
    virtual int16_t DrawThumbnail(O_Offscreen* picture, O_Offscreen* preview, Rect* out);
    virtual int16_t LoadFromPicture(O_Offscreen* picture);
    virtual int16_t Reload();
    virtual void LockBitmaps();
    virtual void UnlockBitmaps();
    virtual void ReleaseLocks();
    virtual O_Pixmap* GetBitmap(int16_t level);
    virtual void GetSourceRect(Rect* out, int16_t level);
    virtual void GetLevelRect(Rect* out, int16_t level);
    virtual Colour* GetAverageColor(Colour* out);
    virtual void GetName(char* out);      // 32 bytes
    virtual void GetSizeText(char* out);  // 64 bytes
    virtual void GetSourcePath(char* out);
    virtual int16_t WriteFileRef(O_Stream* stream);
    virtual int16_t WritePictureData(O_Stream* stream);

    int16_t fileMedia = 0;
    O_Pixmap* bitmap = nullptr;  // owned; null while not loaded
    char name[32] = {};
    char sizeText[64] = {};
    Colour averageColour = {0, 0, 0};  // nothing computes it: always black
    Rect sourceRect = {0, 0, 0, 0};

protected:
    // The power-of-two texture from a source port; on success the bitmap
    // and the source rectangle are replaced.
    int16_t TakePowerOfTwo(O_Offscreen* source);
    void FreeBitmap();
};

class O_PictMedia : public O_Media {
public:
    int16_t Init() override;
    void Delete() override;
    int16_t LoadFromPicture(O_Offscreen* picture) override;
};

class O_FileMedia : public O_Media {
public:
    int16_t Init() override;
    void Delete() override;
    void GetSourcePath(char* out) override;
    int16_t WriteFileRef(O_Stream* stream) override;
    // Added slots.
    virtual int16_t SetFileSpec(const FileSpec& spec);
    virtual void GetFileSpec(FileSpec* out);

    O_FileStream* stream = nullptr;  // owned
};

class O_BmpMedia : public O_FileMedia {
public:
    int16_t Init() override;
    int16_t Load() override;
    void Unload() override;
    int16_t MakeThumbnail(O_Offscreen* preview, Rect* out) override;
};

// The pixels of a "TXPD" chunk in a document file. The media keeps a stream
// of its own on that file, named by spec, never the document's stream: the
// document frees its stream when it closes or replaces the file on save.
class O_PixMapMedia : public O_FileMedia {
public:
    int16_t Init() override;
    int16_t Load() override;
    void Unload() override;

    int32_t dataOffset = -1;  // file position of the "TXPD" chunk header
};

// A new media object of the type, initialised; null without memory.
O_Media* NewMedia(int16_t type);
