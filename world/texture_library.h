// TextureLibrary: the program's one texture service. It owns every media
// holder, builds the shade tables, locks the used images around each frame,
// and is bound for one read or write to the texture list that receives or
// supplies textures: it hands out file ids and reads and writes "TXTB".
//
//     library->Bind(stream, list);        // BindFresh for texture-library files
//     ... the object tree, whose references call IdFor / ById ...
//     library->SerializeTable(stream);    // after "ROOT" when writing
//     library->Clear(stream);
//
// O_TextureList is the list type that holds textures; the shared lists that
// every open document uses are globals of this module.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object.h"

class O_FileStream;
class O_MediaHolder;
class O_Pixmap;
class O_Stream;
class Texture;
struct FileSpec;

constexpr uint32_t TXTB_TAG = 0x54585442;  // "TXTB"
constexpr uint32_t TXTE_TAG = 0x54585445;  // "TXTE"
constexpr uint32_t TXNM_TAG = 0x54584E4D;  // "TXNM"
constexpr uint32_t TXST_TAG = 0x54585354;  // "TXST"
constexpr uint32_t TXVD_TAG = 0x54585644;  // "TXVD"
constexpr uint32_t TXID_TAG = 0x54584944;  // "TXID"
constexpr int32_t TXST_BYTES = 43;

class O_TextureList : public O_Array {
public:
    int16_t Compare(const void* a, const void* b) override { return CompareNames(a, b); }

    int16_t Init();
    int16_t Free();
    void SetExtra(const void* document) { ownerDocument = document; }
    Texture* FindByName(const char* name) const;
    // FindByName skipping one texture.
    Texture* FindByNameAlt(const char* name, const Texture* skip) const;
    Texture* FindById(int32_t id) const;
    // The first texture of that name whose media names that file.
    Texture* FindBySpec(const char* name, const FileSpec& spec) const;
    // A new texture named after the image file, with media for the file's
    // type, its name made unique in the list; null when the file can't serve.
    Texture* GetOrLoad(O_FileStream* file);
    // The image of the first used texture with picture or plain media.
    O_Pixmap* FirstPicture() const;
    void ClearIds();
    int16_t CompareNames(const void* a, const void* b);
    Texture* At(int32_t i) const { return *O_Array::At<Texture*>(i); }

    const void* ownerDocument = nullptr;
};

// A new, initialised texture list; null without memory.
O_TextureList* NewTextureList();

class TextureLibrary {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Made once at start-up; sets TheTextureLibrary. Builds the shade tables
    // when a render target or a screen device exists.
    int16_t Init();
    void Destroy();

    O_MediaHolder* NewHolder(int16_t mediaType);
    void RemoveHolder(O_MediaHolder* holder);
    O_MediaHolder* FindHolder(const FileSpec& spec);
    void LockMedia();
    void UnlockMedia();

    void Bind(O_Stream* stream, O_TextureList* list);
    void BindFresh(O_Stream* stream, O_TextureList* list);
    // The document whose file is being read: picture textures it brings are
    // its own (see ForgetTextures). Cleared by Clear.
    void SetReadingDocument(const void* document) { readingDocument = document; }
    void Clear(O_Stream* stream);
    void Detach(O_Stream* stream) { Clear(stream); }
    int32_t IdFor(Texture* texture);
    // Ids below 1 answer null: a placeholder is made only for real ids.
    Texture* ById(int32_t id);
    Texture* FindByName(const char* name);
    int16_t FindSpec(O_FileStream* file);
    int16_t MergeInto(Texture* existing, Texture* read);
    // Two textures of one name: the read one's users move to the existing
    // one when image file and settings are the same too (1); otherwise the
    // read one's name is made unique (0).
    int16_t MergeDuplicate(Texture* existing, Texture* read);
    // The document's window has closed and its world is gone: its picture
    // textures leave the shared list and are destroyed once nothing uses
    // them; those other documents still use stay until they are unused.
    void ForgetTextures(const void* document);
    int16_t SerializeTable(O_Stream* stream);
    int16_t SerializeTextures(O_Stream* stream);

    O_Array* holders = nullptr;  // O_MediaHolder*
    int32_t lockDepth = 0;
    O_TextureList* bound = nullptr;
    int32_t nextId = 1;
    const void* readingDocument = nullptr;

private:
    int16_t ReadTable(O_Stream* stream, bool outermost);
    int16_t ReadEntry(O_Stream* stream);
    int16_t WriteEntry(O_Stream* stream, Texture* texture);
    int16_t Tick(O_Stream* stream);
};

extern TextureLibrary* TheTextureLibrary;

// Set by BindFresh: a texture whose image file can't be found is dropped.
extern int16_t freshBinding;

// The shared lists, made by the start-up scan of texture-library files.
extern O_TextureList* sharedTextures;
extern O_TextureList* pictureTextures;
extern O_Array* libraryLists;  // O_TextureList*
extern O_TextureList* looseTextures;
extern int16_t scanningLibraries;
// While set (gallery icons being built) readers report no progress.
extern int16_t& progressQuiet;

// Makes the shared lists (when missing) and reads every texture-library file
// into a list of its own, then appends every texture to sharedTextures; one
// last empty list becomes looseTextures. The files are opened and closed here.
void ReadTextureLibraries(O_FileStream* const* files, int32_t count);
// Frees the shared lists and destroys their textures.
void FreeTextureLibraries();

// Installs the texture hooks of objects and surfaces (idempotent).
void InstallTextureHooks();
