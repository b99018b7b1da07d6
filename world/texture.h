// Texture: a named image with the settings that lay it onto faces, and the
// objects, surfaces and features that show it. The pixels live in a media
// holder of the texture library, shared by the textures of one source and
// loaded while any of them is in use.
//
// User lists are multisets: an object with the texture on both sides is
// listed twice. Each entry remembers whether it was counted, so removing a
// user gives back exactly what adding it took, whatever failed in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/types.h"

class O_FileStream;
class O_MediaHolder;
class O_Object3D;
class O_Offscreen;
class O_Pixmap;
class O_Stream;
class O_Surface;
class O_TextureList;
class O_World;
class O_Feature;
struct FileSpec;

constexpr int32_t TEXTURE_NAME_BYTES = 64;
constexpr int32_t TEXTURE_NO_ID = -1;   // not bound to a file
constexpr int32_t TEXTURE_NONE_ID = -2;  // "no texture" in files
extern const char* const TEXTURE_DEFAULT_NAME;  // "<UNINITIALIZED>"

// One entry of a user list.
struct TextureUser {
    void* user;
    intptr_t counted;  // 1 when this entry raised the counters
};

// The settings, in the order they travel in "TXST".
struct TextureSettings {
    int16_t transparent;
    int16_t shaded;
    int16_t optionFlag;
    Fixed reserved1, reserved2, reserved3;
    int16_t flipU, flipV, mirrorU, mirrorV;
    Fixed scaleU, scaleV;
    Fixed realWidth, realHeight;
    int16_t widthUnit, heightUnit;
    int16_t realSizeU, realSizeV;
    int16_t reserved4;
};

// Set only while Texture::AttachAll runs.
extern int16_t TextureAttaching;

class Texture {
public:
    // Zero-filled from the pool; null when memory ran out.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Appends the texture to its owner list, no media, file id -1, defaults.
    // -4 when the lists can't be made (the texture is then not usable).
    int16_t Init(O_TextureList* ownerList);
    void SetDefaults();
    // Leaves the owner list and frees the record; users are not told.
    void Destroy();
    void GetName(char* out) const;  // 64 bytes
    // At most 63 characters are kept; the rest of the field is zeroed.
    void SetName(const char* text);
    int16_t IsUsed() const { return useCount > 0; }
    int16_t IsHeld() const { return holdCount > 0; }
    // Compares up to and including b's terminating zero.
    static int16_t SameName(const Texture* a, const Texture* b);
    // One holder, or file media naming the same file.
    static int16_t SameSource(Texture* a, Texture* b);
    static int16_t SameSettings(const Texture* a, const Texture* b);

    // Users: 0, -1 without media, the load code, or -3 (not listed).
    int16_t AddObjectUser(O_Object3D* object);
    int16_t AddSurfaceUser(O_Surface* surface);
    int16_t AddFeatureUser(O_Feature* feature);
    int16_t RemoveObjectUser(O_Object3D* object);
    int16_t RemoveSurfaceUser(O_Surface* surface);
    int16_t RemoveFeatureUser(O_Feature* feature);
    int16_t Hold();
    void Release();

    void RefreshUsers();
    void DetachUsers();
    void MoveUsers(Texture* other);
    int16_t AttachAll();

    // Media questions.
    int16_t LoadMedia();
    void UnloadMedia();
    O_Pixmap* GetBitmap(int16_t level);
    void GetLevelRect(Rect* out, int16_t level);
    void GetSourceRect(Rect* out, int16_t level);
    Colour* GetAverageColor(Colour* out);
    O_Offscreen* GetPreview();
    void GetPreviewRect(Rect* out);
    int16_t NotifyDraw();
    int16_t RenderThumbnail(O_Offscreen* picture);
    int16_t LoadFromPicture(O_Offscreen* picture);
    int16_t WritePictureData(O_Stream* stream);

    // Making media.
    int16_t OpenFile(O_FileStream* file);
    int16_t MakePixMapMedia(O_Stream* stream, int32_t position);
    int16_t MakePictMedia();

    // Operations the rest of the program does not call.
    void GetFileSpec(FileSpec* out);
    void GetMediaName(char* out);
    void GetSizeText(char* out);
    void GetFileType(char* out);
    int16_t WriteFileRef(O_Stream* stream);
    Texture* Duplicate();
    void MakeUniqueName();
    static int16_t MediaTypeFromCode(uint32_t typeCode);
    int16_t ReopenFrom(Texture* other);
    int16_t LibraryIndex() const { return -1; }
    int16_t Zero() const { return 0; }

    // Fields, in order.
    char name[TEXTURE_NAME_BYTES];
    TextureSettings settings;
    O_TextureList* owner;
    O_MediaHolder* media;
    uint16_t useCount;
    uint16_t holdCount;
    O_Array* objectUsers;   // TextureUser
    O_Array* surfaceUsers;  // TextureUser
    O_Array* featureUsers;  // TextureUser
    int32_t fileId;
    // The document whose file brought the texture's image (picture textures).
    const void* ownerDocument;

private:
    int16_t AddUser(O_Array* users, void* user);
    int16_t RemoveUser(O_Array* users, void* user);
    // Deletes entry i, giving back what it counted.
    void DropEntry(O_Array* users, int32_t i);
    int16_t CountUse(uint16_t& counter);
    void UncountUse(uint16_t& counter);
};

// Writes the 43 bytes of "TXST" / reads them back (byte fields sign-extended).
int16_t TransferTextureSettings(O_Stream* stream, TextureSettings* settings);
