/*
 * Tracks who shows a texture and keeps the image behind it loaded as long as somebody does.
 * Objects, surfaces and features are listed as users; each counted entry, and each hold, adds one
 * to the texture's own counter and one to that of the media holder, which several textures may
 * share. The holder's count going up from 0 loads the image, going back to 0 unloads it. While a
 * texture carries a file id its users are listed but not counted; AttachAll clears the id and
 * counts them afterwards. Bulk operations walk the same lists to refresh, detach or move the
 * users.
 */
#include "world/texture.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "app/file_stream.h"
#include "core/services.h"
#include "core/stream.h"
#include "media/media.h"
#include "media/media_holder.h"
#include "platform/pool.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/texture_library.h"
#include "world/world.h"

const char* const TEXTURE_DEFAULT_NAME = "<UNINITIALIZED>";
// Nonzero only while AttachAll runs. AddUser then looks for an entry already in the list instead
// of appending another one.
int16_t TextureAttaching = 0;

namespace {

O_Array* NewUserList() {
    O_Array* list = new O_Array;
    if (list && list->Init(0, sizeof(TextureUser), 4) != 0) {
        list->Destroy();
        list = nullptr;
    }
    return list;
}

TextureUser* EntryAt(O_Array* users, int32_t i) { return users->At<TextureUser>(i); }

// Finds the first entry for the user. The same user may be listed several times, for instance when
// it shows the texture on both sides, since AddUser appends without looking for duplicates.
int32_t FindUser(O_Array* users, const void* user) {
    for (int32_t i = 0; users && i < users->Count(); ++i)
        if (EntryAt(users, i)->user == user) return i;
    return -1;
}

O_World* SurfaceWorld(O_Surface* s) { return s && s->owner ? s->owner->world : nullptr; }
O_World* FeatureWorld(O_Feature* f) { return f ? SurfaceWorld(f->owner) : nullptr; }

}  // namespace

// Being noexcept, a null return makes the new expression yield null without running a constructor,
// which is what the null test in Duplicate relies on.
void* Texture::operator new(size_t size) noexcept { return PoolAllocate(size, true); }
void Texture::operator delete(void* block) noexcept { PoolFree(block); }

// A failed list is reported only at the end, when the texture is already in the owner's list. The
// caller must therefore call Destroy after an error, as Duplicate does; Destroy copes with lists
// that are null.
int16_t Texture::Init(O_TextureList* ownerList) {
    InstallTextureHooks();
    owner = ownerList;
    media = nullptr;
    fileId = TEXTURE_NO_ID;
    useCount = holdCount = 0;
    ownerDocument = nullptr;
    objectUsers = NewUserList();
    surfaceUsers = NewUserList();
    featureUsers = NewUserList();
    SetDefaults();
    if (owner) {
        Texture* self = this;
        owner->Append(&self);
    }
    return objectUsers && surfaceUsers && featureUsers ? 0 : ARRAY_NO_MEMORY;
}

void Texture::SetDefaults() {
    SetName(TEXTURE_DEFAULT_NAME);
    // The values go by position, so a field inserted into TextureSettings shifts the ones after it
    // here. SameSettings and TransferTextureSettings name the fields one by one and have to be
    // extended as well.
    settings = TextureSettings{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, FIXED_ONE, FIXED_ONE, 32 * FIXED_ONE, 32 * FIXED_ONE,
                               2, 2, 0, 0, 0};
}

// Gives back no uses or holds on the media: that has to happen earlier, through DetachUsers and
// Release. The object is gone on return.
void Texture::Destroy() {
    if (owner) {
        Texture* self = this;
        int32_t i = owner->Find(&self);
        if (i >= 0) owner->Delete(i);
    }
    for (O_Array* list : {objectUsers, surfaceUsers, featureUsers})
        if (list) list->Destroy();
    delete this;
}

// Copies the whole field, not just the text, so out must have room for TEXTURE_NAME_BYTES.
void Texture::GetName(char* out) const { std::memcpy(out, name, TEXTURE_NAME_BYTES); }

void Texture::SetName(const char* text) {
    // Names from files and callers may be longer than the field.
    std::memset(name, 0, sizeof name);
    // The copy stops one byte short of the field, so a zero from the memset ends even a name that
    // was cut. Null text leaves the name empty.
    if (text) std::strncpy(name, text, TEXTURE_NAME_BYTES - 1);
}

// Bytes after the terminating zero don't count, and the loop limit covers a field without one.
int16_t Texture::SameName(const Texture* a, const Texture* b) {
    for (int32_t i = 0; i < TEXTURE_NAME_BYTES; ++i) {
        if (a->name[i] != b->name[i]) return 0;
        if (b->name[i] == 0) return 1;
    }
    return 1;
}

// Two textures without media count as the same source. Different holders can only match when both
// are file media with equal file specs.
int16_t Texture::SameSource(Texture* a, Texture* b) {
    if (a->media == b->media) return 1;
    if (!a->media || !b->media || !a->media->IsFileMedia() || !b->media->IsFileMedia()) return 0;
    FileSpec fa, fb;
    a->media->GetFileSpec(&fa);
    b->media->GetFileSpec(&fb);
    return FileSpecEquals(fa, fb);
}

// Compared field by field rather than as raw memory, where padding bytes could differ between
// equal settings.
int16_t Texture::SameSettings(const Texture* a, const Texture* b) {
    const TextureSettings& x = a->settings;
    const TextureSettings& y = b->settings;
    return x.transparent == y.transparent && x.shaded == y.shaded && x.optionFlag == y.optionFlag &&
           x.reserved1 == y.reserved1 && x.reserved2 == y.reserved2 && x.reserved3 == y.reserved3 &&
           x.flipU == y.flipU && x.flipV == y.flipV && x.mirrorU == y.mirrorU && x.mirrorV == y.mirrorV &&
           x.scaleU == y.scaleU && x.scaleV == y.scaleV && x.realWidth == y.realWidth &&
           x.realHeight == y.realHeight && x.widthUnit == y.widthUnit && x.heightUnit == y.heightUnit &&
           x.realSizeU == y.realSizeU && x.realSizeV == y.realSizeV && x.reserved4 == y.reserved4;
}

// ---- counting

// One use or hold (`counter`), and the holder's counter with it: the first
// use of the holder loads the image, the last unloads it.
int16_t Texture::CountUse(uint16_t& counter) {
    if (!media) return -1;
    // The load comes before both increments, so a failed load leaves the counters as they were and
    // needs no undoing.
    if (media->useCount == 0) {
        int16_t loaded = LoadMedia();
        if (loaded != 0) return loaded;
    }
    ++counter;
    ++media->useCount;
    return 0;
}

void Texture::UncountUse(uint16_t& counter) {
    if (!media) return;
    // The image is unloaded while the count is still 1 and the count lowered afterwards. The tests
    // against 0 matter because an unsigned counter would wrap to 65535.
    if (media->useCount == 1) UnloadMedia();
    if (media->useCount > 0) --media->useCount;
    if (counter > 0) --counter;
}

// Normally appends an entry and counts it at once. If counting fails, the entry stays listed with
// counted at 0, so removing it later gives back nothing that was never taken.
int16_t Texture::AddUser(O_Array* users, void* user) {
    if (!users) return ARRAY_NO_MEMORY;
    int32_t at;
    if (!TextureAttaching) {
        TextureUser entry{user, 0};
        at = users->Append(&entry);
        if (at < 0) return int16_t(at);
    } else {
        // Attaching counts the entries that are listed but not yet counted.
        at = -1;
        for (int32_t i = 0; i < users->Count() && at < 0; ++i)
            if (EntryAt(users, i)->user == user && !EntryAt(users, i)->counted) at = i;
        // No uncounted entry for this user means there is nothing left to count, which is not an
        // error.
        if (at < 0) return 0;
    }
    if (fileId != TEXTURE_NO_ID) return 0;  // reading: listed, not counted
    int16_t result = CountUse(useCount);
    if (result == 0) EntryAt(users, at)->counted = 1;
    return result;
}

void Texture::DropEntry(O_Array* users, int32_t i) {
    // The flag is read before the deletion, as the slot no longer holds this entry afterwards.
    // Uncounted entries must not lower the counters, or the image could be unloaded under the
    // remaining users.
    bool counted = EntryAt(users, i)->counted != 0;
    users->Delete(i);
    if (counted) UncountUse(useCount);
}

// Takes out one entry per call, so a user listed twice needs two calls.
int16_t Texture::RemoveUser(O_Array* users, void* user) {
    int32_t i = FindUser(users, user);
    if (i < 0) return ARRAY_NOT_FOUND;
    DropEntry(users, i);
    return 0;
}

int16_t Texture::AddObjectUser(O_Object3D* object) { return AddUser(objectUsers, object); }
int16_t Texture::AddSurfaceUser(O_Surface* surface) { return AddUser(surfaceUsers, surface); }
int16_t Texture::AddFeatureUser(O_Feature* feature) { return AddUser(featureUsers, feature); }
int16_t Texture::RemoveObjectUser(O_Object3D* object) { return RemoveUser(objectUsers, object); }
int16_t Texture::RemoveSurfaceUser(O_Surface* surface) { return RemoveUser(surfaceUsers, surface); }
int16_t Texture::RemoveFeatureUser(O_Feature* feature) { return RemoveUser(featureUsers, feature); }

// Keeps the image loaded without any user in the lists. Call Release only after a Hold that
// returned 0, otherwise it gives back somebody else's hold.
int16_t Texture::Hold() { return CountUse(holdCount); }

void Texture::Release() {
    // A release without a hold gives nothing back.
    if (holdCount > 0) UncountUse(holdCount);
}

// ---- bulk operations

void Texture::RefreshUsers() {
    // Only the first user's world is touched.
    bool found = false;
    // Users without a world are passed over, so the first world actually found is the one touched.
    auto touch = [&](O_World* w) {
        if (!found && w) {
            found = true;
            w->Touch();
        }
    };
    for (int32_t i = 0; objectUsers && i < objectUsers->Count(); ++i) {
        auto* object = static_cast<O_Object3D*>(EntryAt(objectUsers, i)->user);
        object->RemapTextures();
        touch(object->world);
    }
    for (int32_t i = 0; surfaceUsers && i < surfaceUsers->Count(); ++i) {
        auto* surface = static_cast<O_Surface*>(EntryAt(surfaceUsers, i)->user);
        // Surfaces are remapped through a function pointer, and the step is skipped while none is
        // set.
        if (O_Surface::planeOps.remapTexture) O_Surface::planeOps.remapTexture(surface);
        touch(SurfaceWorld(surface));
    }
    for (int32_t i = 0; featureUsers && i < featureUsers->Count(); ++i) {
        auto* feature = static_cast<O_Feature*>(EntryAt(featureUsers, i)->user);
        feature->RemapTexture();
        touch(FeatureWorld(feature));
    }
}

// Each step is expected to remove the last entry through the user's own
// operation; an entry that the user does not give up (it no longer shows
// the texture, or its set operation saw nothing to do) is dropped here, so
// the loops always end.
void Texture::DetachUsers() {
    for (O_Array* users : {objectUsers, surfaceUsers, featureUsers}) {
        while (users && users->Count() > 0) {
            const int32_t before = users->Count();
            void* user = EntryAt(users, before - 1)->user;
            // The list being walked tells what the untyped user pointer really is, so each list
            // may hold only its own kind of user.
            if (users == objectUsers)
                static_cast<O_Object3D*>(user)->SetTextureAndMap(nullptr, SIDE_BOTH);
            else if (users == surfaceUsers)
                static_cast<O_Surface*>(user)->SetTexture(nullptr, SIDE_BOTH);
            else
                static_cast<O_Feature*>(user)->SetTexture(nullptr);
            // With 3 entries before and still 3 after, entry 2 is dropped here. If the count is 2
            // or less, the user has already removed itself, perhaps for both sides at once.
            if (users->Count() >= before) DropEntry(users, users->Count() - 1);
        }
    }
}

// Works from the end of each list like DetachUsers, but gives the users the other texture. Moving
// to itself is refused because the entries would be set to the very texture they are being taken
// from.
void Texture::MoveUsers(Texture* other) {
    if (other == this) return;
    for (O_Array* users : {objectUsers, surfaceUsers, featureUsers}) {
        while (users && users->Count() > 0) {
            const int32_t before = users->Count();
            void* user = EntryAt(users, before - 1)->user;
            if (users == objectUsers) {
                auto* object = static_cast<O_Object3D*>(user);
                // Each side is tested on its own, so a different texture on the other side stays.
                // Objects keep the outside texture in texture2, surfaces in texture[1].
                if (object->texture0 == this) object->SetTextureAndMap(other, SIDE_INSIDE);
                if (object->texture2 == this) object->SetTextureAndMap(other, SIDE_OUTSIDE);
            } else if (users == surfaceUsers) {
                auto* surface = static_cast<O_Surface*>(user);
                if (surface->texture[0] == this) surface->SetTexture(other, SIDE_INSIDE);
                if (surface->texture[1] == this) surface->SetTexture(other, SIDE_OUTSIDE);
            } else {
                static_cast<O_Feature*>(user)->SetTexture(other);
            }
            if (users->Count() >= before) DropEntry(users, users->Count() - 1);
        }
    }
}

// Counts the users that were listed while the texture had a file id. Clearing the id first lets
// AddUser count again from now on. Entries already counted are skipped, so a run that stopped on
// an error can be repeated without counting anyone twice.
int16_t Texture::AttachAll() {
    fileId = TEXTURE_NO_ID;
    // Without media nothing can be counted; the users stay listed.
    if (!media) return 0;
    TextureAttaching = 1;
    int16_t result = 0;
    for (O_Array* users : {objectUsers, surfaceUsers, featureUsers}) {
        for (int32_t i = 0; users && i < users->Count() && result == 0; ++i) {
            TextureUser* entry = EntryAt(users, i);
            if (entry->counted) continue;
            result = CountUse(useCount);
            if (result == 0) EntryAt(users, i)->counted = 1;
            // A nonzero MemoryState ends the run even though this entry was counted, and it stays
            // counted.
            if (result == 0 && MemoryState) result = MEDIA_NO_MEMORY;
        }
        // Leaves the loop instead of returning, so that TextureAttaching is reset below; left set,
        // it would keep AddUser from listing new users.
        if (result != 0) break;
    }
    TextureAttaching = 0;
    return result;
}

// ---- media questions

int16_t Texture::LoadMedia() { return media ? media->Load() : -1; }
void Texture::UnloadMedia() {
    if (media) media->Unload();
}
O_Pixmap* Texture::GetBitmap(int16_t level) { return media ? media->GetBitmap(level) : nullptr; }

void Texture::GetLevelRect(Rect* out, int16_t level) {
    *out = Rect{0, 0, 0, 0};
    if (media) media->GetLevelRect(out, level);
}

void Texture::GetSourceRect(Rect* out, int16_t level) {
    *out = Rect{0, 0, 0, 0};
    if (media) media->GetSourceRect(out, level);
}

Colour* Texture::GetAverageColor(Colour* out) {
    *out = Colour{0, 0, 0};
    if (media) media->GetAverageColor(out);
    return out;
}

O_Offscreen* Texture::GetPreview() { return media ? media->preview : nullptr; }

void Texture::GetPreviewRect(Rect* out) { *out = media ? media->previewRect : Rect{0, 0, 0, 0}; }

int16_t Texture::NotifyDraw() { return media ? media->NotifyDraw() : 0; }
int16_t Texture::RenderThumbnail(O_Offscreen* picture) { return media ? media->RenderThumbnail(picture) : -1; }
int16_t Texture::LoadFromPicture(O_Offscreen* picture) { return media ? media->LoadFromPicture(picture) : -1; }
int16_t Texture::WritePictureData(O_Stream* stream) { return media ? media->WritePictureData(stream) : -1; }

// ---- making media

int16_t Texture::MediaTypeFromCode(uint32_t code) {
    if (code == MakeTag("PIC\0")) return MEDIA_GENERIC;
    if (code == MakeTag("BMP\0") || code == MakeTag("DIB\0")) return MEDIA_BMP;
    return -1;
}

// Only the media pointer is set, and only on success, so a cancelled dialog or a failure keeps the
// present media. Counts are not carried over to the new holder here; ReopenFrom is the operation
// that does that.
int16_t Texture::OpenFile(O_FileStream* file) {
    int16_t result = file->RunDialog();
    if (result != 0) return result;
    int16_t type = MediaTypeFromCode(file->GetTypeCode());
    if (type < 0) return -1;
    FileSpec spec;
    result = file->GetFileSpec(&spec);
    if (result != 0) return result;
    TextureLibrary* library = TheTextureLibrary;
    if (!library) return -1;
    // A holder that already stands for this file is shared, so the image is loaded once and its
    // count covers all textures using it.
    if (O_MediaHolder* shared = library->FindHolder(spec)) {
        media = shared;
        return 0;
    }
    O_MediaHolder* holder = library->NewHolder(type);
    if (!holder) return -1;
    result = holder->ReplaceFile(spec);
    if (result != 0) {
        holder->Destroy();
        return result;
    }
    media = holder;
    return 0;
}

// The position is stored in the holder as its data offset. A file stream is attached as well; for
// other kinds of stream only the offset is set.
int16_t Texture::MakePixMapMedia(O_Stream* stream, int32_t position) {
    if (!TheTextureLibrary) return -1;
    O_MediaHolder* holder = TheTextureLibrary->NewHolder(MEDIA_PIXMAP);
    if (!holder) return -1;
    int16_t result = holder->SetDataOffset(position);
    // The kind test is what makes the downcast valid.
    if (result == 0 && stream->Kind() == STREAM_KIND_FILE)
        result = holder->AttachFile(static_cast<O_FileStream*>(stream));
    if (result != 0) {
        holder->Destroy();
        return result;
    }
    media = holder;
    return 0;
}

int16_t Texture::MakePictMedia() {
    if (!TheTextureLibrary) return -1;
    O_MediaHolder* holder = TheTextureLibrary->NewHolder(MEDIA_PICT);
    if (!holder) return -1;
    media = holder;
    return 0;
}

// ---- operations nothing calls

void Texture::GetFileSpec(FileSpec* out) {
    if (media)
        media->GetFileSpec(out);
    else
        FileSpecClear(out);
}

void Texture::GetMediaName(char* out) {
    out[0] = 0;
    if (media) media->GetName(out);
}

void Texture::GetSizeText(char* out) {
    out[0] = 0;
    if (media) media->GetSizeText(out);
}

void Texture::GetFileType(char* out) {
    out[0] = 0;
    if (!media || !media->IsFileMedia()) return;
    FileSpec spec;
    media->GetFileSpec(&spec);
    // Copies the whole extension field, so out needs at least that size, and at least 4 bytes for
    // the closing zero at index 3.
    std::memcpy(out, spec.extension, sizeof spec.extension);
    out[3] = 0;
}

int16_t Texture::WriteFileRef(O_Stream* stream) { return media ? media->WriteFileRef(stream) : 0; }

// The copy shares the media holder but starts with no users and no holds, so the holder's count
// doesn't change until the copy gets its own. Init has already put it in the owner's list, where
// its name clashes with this one until MakeUniqueName has run.
Texture* Texture::Duplicate() {
    auto* copy = new Texture;
    if (!copy) return nullptr;
    if (copy->Init(owner) != 0) {
        copy->Destroy();
        return nullptr;
    }
    std::memcpy(copy->name, name, sizeof name);
    copy->settings = settings;
    copy->media = media;
    copy->MakeUniqueName();
    return copy;
}

// Adds "+" until no other texture in the owner's list has the name: with "wood" and "wood+" taken,
// the result is "wood++". Without an owner the name stays as it is.
void Texture::MakeUniqueName() {
    auto taken = [&] {
        for (int32_t i = 0; owner && i < owner->Count(); ++i) {
            Texture* t = owner->At(i);
            if (t != this && std::strncmp(t->name, name, TEXTURE_NAME_BYTES) == 0) return true;
        }
        return false;
    };
    while (taken()) {
        size_t n = std::strlen(name);
        // The test leaves room for both the "+" and the zero after it.
        if (n < size_t(TEXTURE_NAME_BYTES - 1)) {
            name[n] = '+';
            name[n + 1] = 0;
            continue;
        }
        // A full field: turn the last character that is no "+" into one.
        int32_t i = int32_t(n) - 1;
        while (i >= 0 && name[i] == '+') --i;
        // A full field of nothing but "+" can't be changed further, so the name is left as a
        // duplicate rather than looping forever. Before that, a full "brick" would become "bric+"
        // and then "bri++".
        if (i < 0) return;
        name[i] = '+';
    }
}

// Takes over the settings and media of the other texture but keeps its own name, users and
// counters. Since the users stay, their share of the holder's count has to move from the old
// holder to the new one.
int16_t Texture::ReopenFrom(Texture* other) {
    if (!other || other == this) return -1;
    const bool used = useCount > 0 || holdCount > 0;
    settings = other->settings;
    if (other->media != media) {
        const uint16_t uses = useCount + holdCount;
        if (media) {
            // With 2 uses and 1 hold the share is 3: an old holder at 5 keeps 2 for other
            // textures, while one at 3 is unloaded and set to 0.
            if (media->useCount <= uses) {
                UnloadMedia();
                media->useCount = 0;
            } else {
                media->useCount = uint16_t(media->useCount - uses);
            }
        }
        media = other->media;
        if (media && used) {
            // Loaded only if nobody was using the new holder yet, and before the share is added,
            // because a count above 0 stands for a loaded image.
            if (media->useCount == 0) LoadMedia();
            media->useCount = uint16_t(media->useCount + uses);
        }
    }
    // Needed even when the media is the same, as the new settings alone can change the mapping.
    RefreshUsers();
    return 0;
}

// ---- "TXST"

int16_t TransferTextureSettings(O_Stream* stream, TextureSettings* s) {
    const bool writing = stream->GetMode() == STREAM_WRITE;
    int16_t result = 0;
    auto byte = [&](int16_t* field) {
        if (result != 0) return;
        // Only the low eight bits are stored, so values from -128 to 127 survive: -1 is written as
        // 0xFF and comes back as -1, but 200 would come back as -56.
        int8_t b = writing ? int8_t(*field & 0xFF) : 0;
        result = stream->TransferValue(&b, VALUE_BYTE);
        if (!writing && result == 0) *field = b;  // sign-extended
    };
    auto word = [&](int16_t* field) {
        if (result == 0) result = stream->TransferValue(field, VALUE_WORD);
    };
    auto fixed = [&](Fixed* field) {
        if (result == 0) result = stream->TransferValue(field, VALUE_LONG);
    };
    byte(&s->transparent);
    byte(&s->shaded);
    byte(&s->optionFlag);
    fixed(&s->reserved1);
    fixed(&s->reserved2);
    fixed(&s->reserved3);
    byte(&s->flipU);
    byte(&s->flipV);
    byte(&s->mirrorU);
    byte(&s->mirrorV);
    fixed(&s->scaleU);
    fixed(&s->scaleV);
    fixed(&s->realWidth);
    fixed(&s->realHeight);
    word(&s->widthUnit);
    word(&s->heightUnit);
    byte(&s->realSizeU);
    byte(&s->realSizeV);
    word(&s->reserved4);
    return result;
}
