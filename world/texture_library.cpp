/*
 * Keeps the media holders and the lists of textures, and reads and writes the texture table of a
 * document or library file. Table work runs on one bound list: binding resets its ids, IdFor
 * numbers textures as they are asked for, and ById finds or makes the texture an id stands for
 * while reading. When writing, ids must be handed out before the table is written, because
 * textures without one are left out. Library files are read into one list each, and the shared
 * list then gathers pointers to their textures. A texture is destroyed through its owner list, so
 * other lists must drop their pointers to it first.
 */
#include "world/texture_library.h"

#include <cstring>

#include "app/file_stream.h"
#include "core/services.h"
#include "core/stream.h"
#include "media/media.h"
#include "media/media_holder.h"
#include "media/texture_image.h"
#include "platform/pool.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "world/feature.h"
#include "world/feature_texture.h"
#include "world/object3d.h"
#include "world/object_tree_chunks.h"
#include "world/surface.h"
#include "world/texture.h"
#include "world/texture_refs.h"

TextureLibrary* TheTextureLibrary = nullptr;
// While set, a file reference that can't be resolved discards its texture at once instead of
// trying FindSpec.
int16_t freshBinding = 0;
// Mostly borrowed pointers: a texture here may belong to one of the library lists, so compare
// `owner` before destroying it.
O_TextureList* sharedTextures = nullptr;
// Borrowed pointers to textures whose image came with a document; ForgetTextures clears them out
// when documents close.
O_TextureList* pictureTextures = nullptr;
// One list per library file, in reading order, followed by looseTextures.
O_Array* libraryLists = nullptr;
O_TextureList* looseTextures = nullptr;
int16_t scanningLibraries = 0;
// A second name for IconBuildingFlag, not a copy: setting that flag silences the progress calls in
// Tick.
int16_t& progressQuiet = IconBuildingFlag;

namespace {

constexpr uint32_t FORM_TAG = 0x464F524D;  // "FORM"
constexpr uint32_t TMDL_TAG = 0x544D444C;  // "TMDL"

int16_t ReadId(O_Stream* stream, int32_t* id) { return stream->TransferValue(id, VALUE_LONG); }

}  // namespace

// ---- hooks

void InstallTextureHooks() {
    // The object and surface hooks are filled only where empty, so a hook set earlier stays in
    // force.
    if (!O_Object3D::releaseTexture)
        O_Object3D::releaseTexture = [](Texture* t, O_Object3D* object) { t->RemoveObjectUser(object); };
    SurfaceTextureOps& ops = O_Surface::textureOps;
    if (!ops.addSurfaceUser) ops.addSurfaceUser = [](Texture* t, O_Surface* s) { t->AddSurfaceUser(s); };
    if (!ops.removeSurfaceUser) ops.removeSurfaceUser = [](Texture* t, O_Surface* s) { t->RemoveSurfaceUser(s); };
    if (!ops.idFor)
        ops.idFor = [](const Texture* t) {
            // Without a library the answer is the id that means "no texture" in files, so writing
            // can go on.
            return TheTextureLibrary ? TheTextureLibrary->IdFor(const_cast<Texture*>(t)) : TEXTURE_NONE_ID;
        };
    if (!ops.byId) ops.byId = [](int32_t id) { return TheTextureLibrary ? TheTextureLibrary->ById(id) : nullptr; };

    // The features' services; the coordinate mapping stays whoever's it is.
    FeatureTextureServices f = FeatureTextures;
    f.addFeatureUser = [](Texture* t, O_Feature* feature) { return t->AddFeatureUser(feature); };
    f.removeFeatureUser = [](Texture* t, O_Feature* feature) { return t->RemoveFeatureUser(feature); };
    f.idFor = [](Texture* t) { return TheTextureLibrary ? TheTextureLibrary->IdFor(t) : TEXTURE_NONE_ID; };
    f.byId = [](int32_t id) { return TheTextureLibrary ? TheTextureLibrary->ById(id) : nullptr; };
    // Returns false with `out` untouched when there is no texture or no media; the rectangles come
    // from the media at level 0.
    f.mapping = [](Texture* t, FeatureTextureMapping* out) {
        if (!t || !t->media) return false;
        const TextureSettings& s = t->settings;
        t->GetLevelRect(&out->level, 0);
        t->GetSourceRect(&out->source, 0);
        out->realSizeU = uint16_t(s.realSizeU);
        out->realSizeV = uint16_t(s.realSizeV);
        out->widthUnit = uint16_t(s.widthUnit);
        out->heightUnit = uint16_t(s.heightUnit);
        out->realWidth = s.realWidth;
        out->realHeight = s.realHeight;
        out->scaleU = s.scaleU;
        out->scaleV = s.scaleV;
        return true;
    };
    // Reads the settings without a null test, so the caller must pass a texture. No media is
    // needed.
    f.drawSettings = [](Texture* t, TextureDrawSettings* out) {
        const TextureSettings& s = t->settings;
        *out = TextureDrawSettings{uint16_t(s.transparent), uint16_t(s.shaded), uint16_t(s.optionFlag),
                                   uint16_t(s.flipU),       uint16_t(s.flipV),  uint16_t(s.mirrorU),
                                   uint16_t(s.mirrorV),     s.scaleV};
    };
    f.bitmap = [](Texture* t, int16_t level) -> const void* { return t ? t->GetBitmap(level) : nullptr; };
    // Black is the starting value and the result for a null texture.
    f.averageColor = [](Texture* t) {
        Colour c = {0, 0, 0};
        if (t) t->GetAverageColor(&c);
        return c;
    };
    f.notifyDraw = [](Texture* t) { return t ? t->NotifyDraw() : int16_t(0); };
    f.computeCoords = [](const O_Array* outline, O_Array** coords, const FeatureTextureMapping& m, double unitScale) {
        const int16_t enable[2] = {int16_t(m.realSizeU), int16_t(m.realSizeV)};
        const int16_t units[2] = {int16_t(m.widthUnit), int16_t(m.heightUnit)};
        const Fixed sizes[2] = {m.realWidth, m.realHeight};
        const Fixed scales[2] = {m.scaleU, m.scaleV};
        MapOutlineCoords(outline, coords, m.level, m.source, enable, units, sizes, scales, unitScale);
    };
    InstallFeatureTextures(f);
}

// ---- O_TextureList

O_TextureList* NewTextureList() {
    // The list is handed out only after Init has succeeded; a failed allocation and a failed Init
    // both give null.
    auto* list = new O_TextureList;
    if (list && list->Init() != 0) {
        list->Destroy();
        list = nullptr;
    }
    return list;
}

// The elements are pointers, so growing or sorting the list does not move the textures themselves.
int16_t O_TextureList::Init() {
    ownerDocument = nullptr;
    return O_Array::Init(0, sizeof(Texture*), 4);
}

int16_t O_TextureList::Free() {
    Destroy();
    return 0;
}

Texture* O_TextureList::FindByName(const char* text) const { return FindByNameAlt(text, nullptr); }

// `skip` lets a texture that is already in the list look for a namesake without finding itself.
// The comparison stops after the 64 bytes of the name field.
Texture* O_TextureList::FindByNameAlt(const char* text, const Texture* skip) const {
    for (int32_t i = 0; i < Count(); ++i) {
        Texture* t = At(i);
        if (t != skip && std::strncmp(t->name, text, TEXTURE_NAME_BYTES) == 0) return t;
    }
    return nullptr;
}

// The first match wins. Asked for -1 it would return any unbound texture, which is why ById turns
// such ids away beforehand.
Texture* O_TextureList::FindById(int32_t id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (At(i)->fileId == id) return At(i);
    return nullptr;
}

// Name and file must both match. The media kind is tested before its file is asked for, so picture
// media never count as a match.
Texture* O_TextureList::FindBySpec(const char* text, const FileSpec& spec) const {
    for (int32_t i = 0; i < Count(); ++i) {
        Texture* t = At(i);
        if (std::strncmp(t->name, text, TEXTURE_NAME_BYTES) != 0 || !t->media || !t->media->IsFileMedia()) continue;
        FileSpec own;
        t->media->GetFileSpec(&own);
        if (FileSpecEquals(own, spec)) return t;
    }
    return nullptr;
}

// No search for an existing texture takes place: each successful call adds a new one. Init has
// already put it in this list, so a failed open must go through Destroy, which takes it out again.
Texture* O_TextureList::GetOrLoad(O_FileStream* file) {
    auto* t = new Texture;
    if (!t) return nullptr;
    if (t->Init(this) != 0 || t->OpenFile(file) != 0) {
        t->Destroy();
        return nullptr;
    }
    t->SetName(file->name);
    // Runs after SetName because it is the file's name that may clash with one already in use.
    t->MakeUniqueName();
    return t;
}

// Stops at the first texture in use whose media is not a file, even if its bitmap turns out to be
// null.
O_Pixmap* O_TextureList::FirstPicture() const {
    for (int32_t i = 0; i < Count(); ++i) {
        Texture* t = At(i);
        if (!t->IsUsed() || !t->media) continue;
        if (!t->media->IsFileMedia()) return t->GetBitmap(0);  // picture or plain media
    }
    return nullptr;
}

void O_TextureList::ClearIds() {
    for (int32_t i = 0; i < Count(); ++i) At(i)->fileId = TEXTURE_NO_ID;
}

// The arguments point at list slots, not at textures, hence the extra dereference.
int16_t O_TextureList::CompareNames(const void* a, const void* b) {
    const Texture* ta = *static_cast<Texture* const*>(a);
    const Texture* tb = *static_cast<Texture* const*>(b);
    int c = std::strncmp(ta->name, tb->name, TEXTURE_NAME_BYTES);
    return int16_t(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// ---- life cycle

void* TextureLibrary::operator new(size_t size) noexcept { return PoolAllocate(size, true); }
void TextureLibrary::operator delete(void* block) noexcept { PoolFree(block); }

// The global pointer is set only once the holder array exists, so the hooks that go through it
// never reach a half-made library. On failure the global is left as it was.
int16_t TextureLibrary::Init() {
    nextId = 1;
    bound = nullptr;
    lockDepth = 0;
    readingDocument = nullptr;
    holders = new O_Array;
    if (!holders || holders->Init(0, sizeof(O_MediaHolder*), 4) != 0) {
        if (holders) holders->Destroy();
        holders = nullptr;
        return ARRAY_NO_MEMORY;
    }
    TheTextureLibrary = this;
    // Goes through the global and not through a captured `this`, so a holder removed after the
    // library is gone changes nothing.
    MediaHolderRemoved = [](O_MediaHolder* h) {
        if (TheTextureLibrary) TheTextureLibrary->RemoveHolder(h);
    };
    InstallTextureHooks();
    // Shade tables need a render target or a device; with neither, none are built here.
    if (RenderTarget || FirstDevice()) BuildShadeTables(this, RenderTarget);
    return 0;
}

// Holders go first, while the global still points here, because their removal may call back into
// RemoveHolder. The object deletes itself at the end and must not be used afterwards.
void TextureLibrary::Destroy() {
    while (holders && holders->Count() > 0) {
        O_MediaHolder* holder = *holders->At<O_MediaHolder*>(0);
        holder->ReleaseLocks();
        const int32_t before = holders->Count();
        holder->Destroy();
        // If the callback has already removed the holder, the count has dropped and slot 0 holds
        // the next one. Otherwise the entry is deleted here, so that the loop moves on in either
        // case.
        if (holders->Count() >= before) holders->Delete(0);
    }
    if (holders) holders->Destroy();
    holders = nullptr;
    FreeShadeTables(this);
    if (TheTextureLibrary == this) TheTextureLibrary = nullptr;
    delete this;
}

// A returned holder is already listed, so Destroy and FindHolder will see it. If it can't be
// listed it is destroyed rather than handed out untracked.
O_MediaHolder* TextureLibrary::NewHolder(int16_t mediaType) {
    auto* holder = new O_MediaHolder;
    if (!holder) return nullptr;
    if (holder->InitMedia(mediaType) != 0 || holders->Append(&holder) < 0) {
        holder->Destroy();
        return nullptr;
    }
    return holder;
}

// Does nothing for a holder that is not listed, which happens when NewHolder destroys one it
// failed to append.
void TextureLibrary::RemoveHolder(O_MediaHolder* holder) {
    if (!holders) return;
    int32_t i = holders->Find(&holder);
    if (i >= 0) holders->Delete(i);
}

O_MediaHolder* TextureLibrary::FindHolder(const FileSpec& spec) {
    for (int32_t i = 0; holders && i < holders->Count(); ++i) {
        O_MediaHolder* h = *holders->At<O_MediaHolder*>(i);
        if (!h->IsFileMedia()) continue;
        FileSpec other;
        h->GetFileSpec(&other);
        if (FileSpecEquals(other, spec)) return h;
    }
    return nullptr;
}

// Brackets nest: only the step from 0 to 1 locks. Holders without users or without a bitmap are
// passed over, and `locked` marks the rest for UnlockMedia.
void TextureLibrary::LockMedia() {
    if (++lockDepth != 1) return;
    for (int32_t i = 0; i < holders->Count(); ++i) {
        O_MediaHolder* h = *holders->At<O_MediaHolder*>(i);
        if (h->useCount == 0 || !h->GetBitmap(0)) continue;
        h->LockBitmaps();
        h->locked = 1;
    }
}

void TextureLibrary::UnlockMedia() {
    // An unlock without a lock changes nothing; only holders locked by this
    // bracket are unlocked.
    if (lockDepth <= 0) {
        lockDepth = 0;
        return;
    }
    // After two locks the first unlock brings the depth from 2 to 1 and stops here; the second
    // reaches 0 and releases the bitmaps.
    if (--lockDepth != 0) return;
    for (int32_t i = 0; i < holders->Count(); ++i) {
        O_MediaHolder* h = *holders->At<O_MediaHolder*>(i);
        if (!h->locked) continue;
        h->UnlockBitmaps();
        h->locked = 0;
    }
}

// ---- binding and ids

void TextureLibrary::Bind(O_Stream*, O_TextureList* list) {
    // Old ids are wiped and numbering restarts at 1, so an id means something only within the
    // current binding.
    bound = list;
    if (bound) bound->ClearIds();
    nextId = 1;
}

// The flag is set after the binding and is reset by Clear.
void TextureLibrary::BindFresh(O_Stream* stream, O_TextureList* list) {
    Bind(stream, list);
    freshBinding = 1;
}

void TextureLibrary::Clear(O_Stream*) {
    freshBinding = 0;
    if (bound) {
        // Users are refreshed while the list is still bound; the ids are wiped after that.
        for (int32_t i = 0; i < bound->Count(); ++i) bound->At(i)->RefreshUsers();
        bound->ClearIds();
    }
    bound = nullptr;
    readingDocument = nullptr;
}

// The first request gives the number and later ones repeat it: asking for A, B, A after a binding
// returns 1, 2, 1. Asking also marks the texture for writing, since SerializeTextures skips those
// without an id.
int32_t TextureLibrary::IdFor(Texture* texture) {
    if (!texture) return TEXTURE_NONE_ID;
    if (texture->fileId == TEXTURE_NO_ID) texture->fileId = nextId++;
    return texture->fileId;
}

Texture* TextureLibrary::ById(int32_t id) {
    // -1 is every unbound texture's id, so only real ids find or make one.
    if (!bound || id < 1) return nullptr;
    // An id may be used before its table entry has been read. The texture made below then stands
    // in for it, and ReadEntry later fills the same record.
    if (Texture* t = bound->FindById(id)) return t;
    auto* t = new Texture;
    if (!t) return nullptr;
    if (t->Init(bound) != 0) {
        t->Destroy();
        return nullptr;
    }
    // Must follow Init, which sets the id to -1.
    t->fileId = id;
    return t;
}

Texture* TextureLibrary::FindByName(const char* name) { return bound ? bound->FindByName(name) : nullptr; }

// Looks among the loose textures for one showing the same file. Returns -1 when there is none,
// else the dialog's result; ReadEntry takes 0 as found.
int16_t TextureLibrary::FindSpec(O_FileStream* file) {
    FileSpec wanted;
    file->GetFileSpec(&wanted);
    for (int32_t i = 0; looseTextures && i < looseTextures->Count(); ++i) {
        Texture* t = looseTextures->At(i);
        if (!t->media || !t->media->IsFileMedia()) continue;
        FileSpec spec;
        t->media->GetFileSpec(&spec);
        if (!FileSpecEquals(spec, wanted)) continue;
        file->SetFromSpec(spec);
        return file->RunDialog();
    }
    return -1;
}

// The name alone decides. A result of 1 means the users have moved and the caller must still
// destroy `read`; 0 means nothing was changed.
int16_t TextureLibrary::MergeInto(Texture* existing, Texture* read) {
    if (!existing || !read || existing == read || !Texture::SameName(existing, read)) return 0;
    read->MoveUsers(existing);
    return 1;
}

// Stricter than MergeInto: source and settings must both agree. If they differ, both textures stay
// and `read` gets a name of its own.
int16_t TextureLibrary::MergeDuplicate(Texture* existing, Texture* read) {
    if (!existing || !read || existing == read) return 0;
    if (Texture::SameSource(existing, read) && Texture::SameSettings(existing, read)) {
        read->MoveUsers(existing);
        return 1;
    }
    read->MakeUniqueName();
    return 0;
}

// Works in two passes: the first cuts the tie to the document, the second destroys whatever has no
// document left. A texture still shown now is therefore caught by a later call, once its users are
// gone.
void TextureLibrary::ForgetTextures(const void* document) {
    if (!pictureTextures) return;
    for (int32_t i = 0; i < pictureTextures->Count(); ++i) {
        Texture* t = pictureTextures->At(i);
        if (t->ownerDocument == document) t->ownerDocument = nullptr;
    }
    // Textures of closed documents go once nothing shows or holds them.
    for (int32_t i = pictureTextures->Count() - 1; i >= 0; --i) {
        // The walk runs backwards so that deleting an entry does not shift those still to be
        // visited.
        Texture* t = pictureTextures->At(i);
        if (t->ownerDocument) continue;
        // Tests the user lists and not useCount, because an entry that was never counted still
        // points at the texture.
        if (t->objectUsers->Count() || t->surfaceUsers->Count() || t->featureUsers->Count() || t->holdCount)
            continue;
        // Destroy takes the texture out of its owner list alone, so the pointers here and in the
        // shared list must go first.
        pictureTextures->Delete(i);
        if (sharedTextures && t->owner != sharedTextures) {
            int32_t j = sharedTextures->Find(&t);
            if (j >= 0) sharedTextures->Delete(j);
        }
        t->Destroy();
    }
}

// ---- "TXTB"

int16_t TextureLibrary::SerializeTable(O_Stream* stream) {
    // The chunk is closed even when writing its contents failed, and the contents' error takes
    // precedence over that of closing.
    if (stream->GetMode() == STREAM_WRITE) {
        int16_t result = stream->BeginChunk(TXTB_TAG);
        if (result != 0) return result;
        result = SerializeTextures(stream);
        int16_t end = stream->EndChunk();
        return result != 0 ? result : end;
    }
    return ReadTable(stream, true);
}

// Reads chunks until the header comes back as 0 or an error occurs. It calls itself once at most,
// for the contents of an outer "FORM" of type "TMDL"; a "FORM" of another type is passed over
// without an error.
int16_t TextureLibrary::ReadTable(O_Stream* stream, bool outermost) {
    int16_t result = 0;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        // A document or a library file is one "FORM": a "FORM" inside it is
        // skipped like any unknown chunk, so no file can nest the reader deeper.
        if (tag == FORM_TAG && outermost) {
            uint32_t type = 0;
            if (stream->TransferValue(&type, VALUE_LONG) == 0 && type == TMDL_TAG) result = ReadTable(stream, false);
        } else if (tag == TXTB_TAG) {
            result = SerializeTextures(stream);
        }
        // Each header read is paired with an EndChunk, including chunks whose contents were
        // ignored.
        stream->EndChunk();
    }
    return result;
}

int16_t TextureLibrary::SerializeTextures(O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE) {
        // The first failure decides; a texture without media writes no image.
        int16_t result = 0;
        for (int32_t i = 0; bound && i < bound->Count() && result == 0; ++i) {
            Texture* t = bound->At(i);
            // A texture nobody asked an id for since the binding is not referred to by the file
            // and is left out.
            if (t->fileId != TEXTURE_NO_ID) result = WriteEntry(stream, t);
        }
        return result;
    }
    int16_t result = 0;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        if (tag == TXTE_TAG) result = ReadEntry(stream);
        stream->EndChunk();
        // Checked after the chunk is closed, so a cancel takes effect between entries.
        if (result == 0) result = Tick(stream);
    }
    return result;
}

// Each step runs only if all before it succeeded, so `r` holds the first error.
int16_t TextureLibrary::WriteEntry(O_Stream* stream, Texture* t) {
    int16_t r = stream->BeginChunk(TXTE_TAG);
    if (r != 0) return r;
    int32_t id = t->fileId;
    char name[TEXTURE_NAME_BYTES];
    t->GetName(name);
    // The id has to come first: ReadEntry skips every other sub-chunk until it knows the texture.
    if (r == 0) r = stream->BeginChunk(TXID_TAG);
    if (r == 0) r = stream->TransferValue(&id, VALUE_LONG);
    if (r == 0) r = stream->EndChunk();
    if (r == 0) r = stream->BeginChunk(TXNM_TAG);
    if (r == 0) r = stream->Transfer(name, TEXTURE_NAME_BYTES);
    if (r == 0) r = stream->EndChunk();
    if (r == 0 && t->media) {
        // Taken before the picture chunk is begun, so it is the position of the header, the same
        // one ReadEntry passes to MakePixMapMedia.
        const int32_t header = stream->GetPosition();
        r = t->WritePictureData(stream);
        // PixMap media now live at this chunk of this file.
        if (r == 0 && t->media->mediaType == MEDIA_PIXMAP && stream->Kind() == STREAM_KIND_FILE &&
            stream->GetPosition() > header) {
            t->media->SetDataOffset(header);
            t->media->AttachFile(static_cast<O_FileStream*>(stream));
        }
    }
    if (r == 0) r = stream->BeginChunk(TXST_TAG);
    if (r == 0) r = TransferTextureSettings(stream, &t->settings);
    if (r == 0) r = stream->EndChunk();
    int16_t end = stream->EndChunk();
    return r != 0 ? r : end;
}

// A result other than 0 ends the reading loops. The memory check runs even when progress is quiet.
int16_t TextureLibrary::Tick(O_Stream* stream) {
    if (!progressQuiet) {
        ProgressSetCurrent(stream->GetPosition());
        if (ProgressAdvance(0)) return TREE_CANCELLED;
    }
    if (MemoryState) return TREE_MEMORY_SHORTAGE;
    return 0;
}

// Sub-chunks fill the texture and set flags; what becomes of it is decided after the loop. It is
// destroyed on an error or discard, merged into a namesake, or kept and attached. A discard alone
// returns 0, so the rest of the table is still read.
int16_t TextureLibrary::ReadEntry(O_Stream* stream) {
    Texture* texture = nullptr;
    Texture* match = nullptr;
    bool discard = false, wantImage = true, refFound = false, keptForMissing = false, imageRead = false;
    bool skipped = false;  // a "TXTE" whose id names no texture
    int16_t result = 0;
    while (result == 0) {
        // Must be read before the header is, because picture media in a file are located by where
        // their chunk starts.
        const int32_t headerAt = stream->GetPosition();
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        // Until an id names the texture, every other sub-chunk is skipped.
        switch (texture || tag == TXID_TAG ? tag : 0) {
        case TXID_TAG: {
            int32_t id = 0;
            // A short id is no id; one below 1 never names a texture.
            if (!texture && !skipped && ReadId(stream, &id) == 0) {
                // The first readable id settles the matter: later ones are ignored, also when this
                // one named no texture.
                texture = ById(id);
                if (!texture) skipped = true;
            }
            break;
        }
        case TXNM_TAG: {
            char text[TEXTURE_NAME_BYTES] = {};
            int32_t n = stream->ChunkBytesLeft();
            // The full 64-byte field gives 63 bytes of text and a final zero; a shorter chunk
            // leaves the rest zero from the initialiser.
            if (n > TEXTURE_NAME_BYTES - 1) n = TEXTURE_NAME_BYTES - 1;
            if (n > 0) stream->Transfer(text, n);
            text[TEXTURE_NAME_BYTES - 1] = 0;
            // Once a file reference has been resolved or found again, the texture stands on its
            // own and a namesake no longer matters.
            if (!refFound && !keptForMissing) {
                // The texture being read is in the list too: never its own match.
                match = bound ? bound->FindByNameAlt(text, texture) : nullptr;
                if (match) {
                    // The users will move to the namesake, so an earlier discard is withdrawn and
                    // the image need not be read.
                    discard = false;
                    wantImage = false;
                }
            } else {
                match = nullptr;
            }
            texture->SetName(text);
            break;
        }
        case TXPD_TAG: {
            if (!wantImage) break;
            // A file stream can be returned to, so the media take its position; other streams get
            // picture media.
            int16_t made = stream->Kind() == STREAM_KIND_FILE ? texture->MakePixMapMedia(stream, headerAt)
                                                             : texture->MakePictMedia();
            O_Pixmap* picture = made == 0 ? NewImagePixmap() : nullptr;
            if (made != 0) {
                discard = true;
                result = made;
            } else if (!picture) {
                result = MEDIA_NO_MEMORY;
            } else {
                int16_t read = ReadImageBlock(stream, picture);
                if (read == 0) {
                    texture->LoadFromPicture(picture);
                    texture->RenderThumbnail(picture);
                    imageRead = true;
                } else {
                    discard = true;
                    result = read;
                }
                // The pixmap is a work buffer of this case and is freed whether or not the read
                // succeeded.
                DeletePixmap(picture);
            }
            break;
        }
        case TXRF_TAG: {
            auto* file = new O_FileStream;
            if (!file) {
                result = MEDIA_NO_MEMORY;
                break;
            }
            file->Init(10, 0, 0, "", "");
            // The document being read becomes the base file, and must be set before the reference
            // is read.
            if (stream->Kind() == STREAM_KIND_FILE) file->SetBaseFile(static_cast<O_FileStream*>(stream));
            // On a stream being read this call takes the reference in; 0 means the file was
            // resolved.
            if (file->WriteReference(stream) == 0) {
                refFound = true;
            } else if (freshBinding || FindSpec(file) != 0) {
                // Reached when the binding is fresh or no loose texture shows the file.
                discard = true;
            } else {
                // Dropping the match keeps the texture from being merged by name, and imageRead
                // puts it among the picture textures below.
                match = nullptr;
                keptForMissing = true;
                imageRead = true;
            }
            if (!discard) texture->OpenFile(file);  // a failure leaves no media, unreported
            file->Destroy();
            break;
        }
        case TXST_TAG:
            TransferTextureSettings(stream, &texture->settings);
            break;
        case TXVD_TAG:
            discard = true;
            break;
        default:
            break;
        }
        stream->EndChunk();
        if (result == 0) result = Tick(stream);
    }
    // No id named a texture, so there is nothing to undo.
    if (!texture) return result;
    if (result != 0 || discard) {
        // Users may already point at a texture made by ById, and Destroy does not tell them, so
        // they are detached first.
        texture->DetachUsers();
        texture->Destroy();
        return result;
    }
    // A merge leaves `texture` without users, which is what allows it to be destroyed here.
    if (match && MergeInto(match, texture)) {
        texture->Destroy();
        return 0;
    }
    // Comes last, when media and settings are in place for the users gathered while reading.
    result = texture->AttachAll();
    // Library textures are kept out, as their lists live on when a document closes. Others are
    // tied to the document being read, so that ForgetTextures can find them.
    if (imageRead && !scanningLibraries && pictureTextures) {
        texture->ownerDocument = readingDocument;
        pictureTextures->Append(&texture);
    }
    return result;
}

// ---- texture-library files

void ReadTextureLibraries(O_FileStream* const* files, int32_t count) {
    // Expects to run once before FreeTextureLibraries: the lists are appended to without a search
    // for duplicates.
    if (!sharedTextures) sharedTextures = NewTextureList();
    if (!pictureTextures) pictureTextures = NewTextureList();
    // Covers the reading loop below and keeps ReadEntry from adding library textures to
    // pictureTextures.
    scanningLibraries = 1;
    if (!libraryLists) {
        libraryLists = new O_Array;
        if (libraryLists && libraryLists->Init(0, sizeof(O_TextureList*), 4) != 0) {
            libraryLists->Destroy();
            libraryLists = nullptr;
        }
    }
    for (int32_t i = 0; i < count && libraryLists && TheTextureLibrary; ++i) {
        O_TextureList* list = NewTextureList();
        if (!list) break;
        O_FileStream* file = files[i];
        file->SetMode(STREAM_READ);
        if (file->Open() == 0) {
            TheTextureLibrary->BindFresh(file, list);
            TheTextureLibrary->SerializeTable(file);
            TheTextureLibrary->Detach(file);
            file->Close();
        }
        // The list is kept even when the file did not open or its table broke off, with whatever
        // was read until then.
        libraryLists->Append(&list);
    }
    looseTextures = NewTextureList();
    if (libraryLists && looseTextures) libraryLists->Append(&looseTextures);
    scanningLibraries = 0;
    // Only pointers are gathered; each texture still belongs to the list it was read into.
    for (int32_t i = 0; libraryLists && sharedTextures && i < libraryLists->Count(); ++i) {
        O_TextureList* list = *libraryLists->At<O_TextureList*>(i);
        for (int32_t j = 0; j < list->Count(); ++j) {
            Texture* t = list->At(j);
            sharedTextures->Append(&t);
        }
    }
}

// Order matters: borrowed pointers are dropped first, then each library list destroys its own
// textures, and the shared list goes after them with those it owns itself.
void FreeTextureLibraries() {
    // Every texture is owned by exactly one list: destroy through the owners.
    auto destroyOwned = [](O_TextureList* list) {
        if (!list) return;
        while (list->Count() > 0) {
            Texture* t = list->At(list->Count() - 1);
            // Either branch shortens the list by one, so the loop ends. A texture owned elsewhere
            // is merely unlisted and left to its owner.
            if (t->owner == list) {
                t->Destroy();  // leaves the list
            } else {
                list->Delete(list->Count() - 1);
            }
        }
    };
    if (pictureTextures) {
        // Empties the list without destroying anything, as these textures are destroyed through
        // their owners.
        pictureTextures->SetCount(0);
    }
    for (int32_t i = 0; libraryLists && i < libraryLists->Count(); ++i) {
        O_TextureList* list = *libraryLists->At<O_TextureList*>(i);
        // Remove this list's textures from the shared list before they go.
        for (int32_t j = 0; sharedTextures && j < list->Count(); ++j) {
            Texture* t = list->At(j);
            // Without this the shared list would keep a dangling pointer, and destroyOwned would
            // read its owner field later.
            int32_t k = sharedTextures->Find(&t);
            if (k >= 0) sharedTextures->Delete(k);
        }
        destroyOwned(list);
        list->Free();
    }
    destroyOwned(sharedTextures);
    if (sharedTextures) sharedTextures->Free();
    if (pictureTextures) pictureTextures->Free();
    if (libraryLists) libraryLists->Destroy();
    // The other functions test these pointers for null, so they find nothing to do until the
    // libraries are read again.
    sharedTextures = pictureTextures = looseTextures = nullptr;
    libraryLists = nullptr;
}
