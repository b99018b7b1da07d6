/*
 * Keeps what one face of an object shows and decides, side by side, whether the face or its owner
 * answers for it. Bits in flags mark own colours, features and textures, and the getters test the
 * colour and texture bits before they fall back to the owner. Colour and feature edits compare
 * SideHasContent before and after, and pass the difference to AddSideUse. Work on features,
 * texture users and texture mapping goes through static function tables whose entries may be null.
 * Init must run before the other methods. Serialize writes own content as tagged chunks and reads
 * them back by tag, in whatever order they come.
 */
#include "world/surface.h"

#include <initializer_list>

#include "core/fields.h"
#include "core/placement.h"
#include "core/stream.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/object_tree_chunks.h"
#include "world/texture_refs.h"

// The three tables are shared by all surfaces and start with null entries, so calls through them
// come after a null test. A new call needs the same test.
SurfaceFeatureOps O_Surface::featureOps = {};
SurfaceTextureOps O_Surface::textureOps = {};
SurfacePlaneOps O_Surface::planeOps = {};

namespace {

constexpr uint32_t TAG_SUTX = MakeTag("SUTX");
constexpr uint32_t TAG_FEAT = MakeTag("FEAT");

bool IsSeeThrough(uint16_t material) { return material < MATERIAL_OPAQUE; }

// The texture slot of side 0 or 2.
int SlotOf(int16_t side) { return side == 0 ? 0 : 1; }

// Shifting by the side number works because the bits leave a gap for side 1: side 0 gives 0x0200,
// side 2 gives 0x0800.
uint16_t OwnTextureBit(int16_t side) { return uint16_t(SURFACE_OWN_INSIDE_TEXTURE << side); }

// The owner's texture of a side (side 1 reads as the outside).
Texture* OwnerTexture(const O_Object3D* owner, int16_t side) { return owner ? owner->GetTexture(side) : nullptr; }

// Returns the first failure and skips the later steps, so EndChunk is reached only after a
// complete body. The body is a plain function pointer, so callers pass the surface through context
// and not through a lambda capture.
int16_t WriteChunk(O_Stream* stream, uint32_t tag, int16_t (*body)(O_Stream*, void*), void* context) {
    int16_t result = stream->BeginChunk(tag);
    if (result == 0) result = body(stream, context);
    if (result == 0) result = stream->EndChunk();
    return result;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void O_Surface::Init(O_Object3D* surfaceOwner) {
    // Init overwrites the pointers without freeing what they held, so it suits a surface that
    // holds nothing yet, not one in use.
    owner = surfaceOwner;
    for (O_Array*& list : connections) list = nullptr;
    texturePlacement = new O_Placement;
    if (texturePlacement) texturePlacement->Init();
    flags = 0;
    colour[0] = colour[1] = Colour{0, 0, 0};
    material = 0;
    outline = nullptr;
    texture[0] = texture[1] = nullptr;
    faceRecords = nullptr;
    faceRecord = nullptr;
    sharedSplit = 0;
    nextSpace = nextObject = nullptr;
    for (auto& side : sideUse) side[0] = side[1] = 0;
    uncovered[0] = uncovered[1] = 1;
    MirrorColor();
}

void O_Surface::Destroy() {
    for (O_Array*& list : connections) DestroyArray(list);
    if (texturePlacement) texturePlacement->Free();
    texturePlacement = nullptr;
    DestroyArray(outline);
    for (int i = 0; i < 2; ++i) {
        DestroyArray(textureVertices[i]);
        DestroyArray(textureCoords[i]);
    }
    // The texture is told while the slot still names it. Clearing the slot first would leave the
    // texture listing a user that is gone.
    for (Texture*& t : texture) {
        if (t && textureOps.removeSurfaceUser) textureOps.removeSurfaceUser(t, this);
        t = nullptr;
    }
    DestroyFeatures();
    DropFaceRecords();  // unbinds the faces
    faceRecord = nullptr;
    for (O_Array*& list : shared) DestroyArray(list);
    // Must stay last: it ends the surface itself, and the steps above still use its members.
    O_Object::Destroy();
}

// ---------------------------------------------------------------- colours

void O_Surface::SetColor(Colour newColour, uint16_t newMaterial, int16_t side) {
    // Own colours change what sides 0 and 2 show as well as side 1: report
    // every side whose content changes to the partners' counters.
    int16_t before[3];
    // Taken before any change, because the answer depends on the current state. A side going from
    // 0 to 1 later reports +1, and from 1 to 0 reports -1.
    for (int16_t s = 0; s < 3; ++s) before[s] = SideHasContent(s);

    // A see-through material gives both sides the same colour, whichever side was asked for.
    if (side == SIDE_BOTH || IsSeeThrough(newMaterial)) {
        colour[0] = colour[1] = newColour;
        flags |= SURFACE_OWN_INSIDE_COLOUR | SURFACE_OWN_OUTSIDE_COLOUR;
    } else if (side == SIDE_INSIDE) {
        colour[0] = newColour;
        flags |= SURFACE_OWN_INSIDE_COLOUR;
    } else if (side == SIDE_OUTSIDE) {
        colour[1] = newColour;
        flags |= SURFACE_OWN_OUTSIDE_COLOUR;
    }
    // One material serves both sides, so colouring just the inside also changes the material under
    // an own outside colour.
    material = newMaterial;
    // Runs before the second count, since it may add an own side that has to be reported too.
    MirrorColor();

    for (int16_t s = 0; s < 3; ++s) {
        int16_t now = SideHasContent(s);
        if (now != before[s]) AddSideUse(s, int16_t(now - before[s]));
    }
    if (owner) {
        // Comes last so that the face resolves against the final colours, own bits and material.
        O_Face* face = owner->FindFaceRecord(IndexInOwner());
        if (face) face->ResolveColours();
    }
}

O_Surface::Look O_Surface::GetLook() const {
    // Colours are taken raw together with their own bits, while textures go through GetTexture and
    // so include the owner's where the surface has none of its own.
    return {{colour[0], colour[1]},
            uint16_t(flags & SURFACE_OWN_COLOUR_MASK),
            material,
            {GetTexture(SIDE_INSIDE), GetTexture(SIDE_OUTSIDE)}};
}

void O_Surface::SetLook(const Look& look) {
    int16_t before[3];
    for (int16_t s = 0; s < 3; ++s) before[s] = SideHasContent(s);
    colour[0] = look.colour[0];
    colour[1] = look.colour[1];
    // Replaces the colour bits and keeps the feature and texture bits: flags 0x0208 with
    // ownColours 0x0005 become 0x020D. MirrorColor is not called, so a one-sided look goes back as
    // it was taken.
    flags = uint16_t((flags & ~SURFACE_OWN_COLOUR_MASK) | (look.ownColours & SURFACE_OWN_COLOUR_MASK));
    material = look.material;
    for (int16_t s = 0; s < 3; ++s) {
        int16_t now = SideHasContent(s);
        if (now != before[s]) AddSideUse(s, int16_t(now - before[s]));
    }
    // Goes through SetTexture and not straight to the slots, so that texture users, own bits and
    // mapping stay in step.
    SetTexture(look.texture[0], SIDE_INSIDE);
    SetTexture(look.texture[1], SIDE_OUTSIDE);
    if (owner) {
        O_Face* face = owner->FindFaceRecord(IndexInOwner());
        if (face) face->ResolveColours();
    }
}

Colour O_Surface::GetColor(int16_t side) const {
    if (side == SIDE_BOTH) side = SIDE_OUTSIDE;
    // The colour bits line up with the side numbers: side 0 tests 0x0001 and side 2 tests 0x0004.
    // With neither an own colour nor an owner the answer is black.
    if (flags & (1u << side)) return colour[SlotOf(side)];
    return owner ? owner->GetColor(side) : Colour{0, 0, 0};
}

uint16_t O_Surface::GetMaterial() const {
    // An own colour on either side is enough to make the stored material count; without one it is
    // ignored.
    if (flags & SURFACE_OWN_COLOUR_MASK) return material;
    return owner ? owner->GetMaterial() : 0;
}

void O_Surface::ResetColor(int16_t side) {
    // Dropping own colours changes what the sides show, as SetColor does.
    int16_t before[3];
    for (int16_t s = 0; s < 3; ++s) before[s] = SideHasContent(s);
    // The test uses the current material, before it is cleared below. A see-through surface gives
    // up both own colours together, just as SetColor sets them together.
    if (side == SIDE_BOTH || IsSeeThrough(material)) {
        colour[0] = colour[1] = Colour{0, 0, 0};
        flags &= uint16_t(~(SURFACE_OWN_INSIDE_COLOUR | SURFACE_OWN_OUTSIDE_COLOUR));
    } else if (side == SIDE_INSIDE) {
        colour[0] = Colour{0, 0, 0};
        flags &= uint16_t(~SURFACE_OWN_INSIDE_COLOUR);
    } else if (side == SIDE_OUTSIDE) {
        colour[1] = Colour{0, 0, 0};
        flags &= uint16_t(~SURFACE_OWN_OUTSIDE_COLOUR);
    }
    // The material is shared, so it goes only with the last own colour. Resetting the inside of an
    // opaque surface with 0x0005 leaves 0x0004 here and keeps the material.
    if (!(flags & SURFACE_OWN_COLOUR_MASK)) material = 0;
    MirrorColor();
    for (int16_t s = 0; s < 3; ++s) {
        int16_t now = SideHasContent(s);
        if (now != before[s]) AddSideUse(s, int16_t(now - before[s]));
    }
}

void O_Surface::MirrorColor() {
    // The owner's material decides here, not the surface's own. Over a see-through owner, own bits
    // 0x0001 become 0x0005 and the inside colour is copied outside; with both sides own, or
    // neither, nothing changes.
    if (!owner || owner->GetMaterial() >= MATERIAL_OPAQUE) return;
    bool inside = flags & SURFACE_OWN_INSIDE_COLOUR;
    bool outside = flags & SURFACE_OWN_OUTSIDE_COLOUR;
    if (inside && !outside) {
        colour[1] = colour[0];
        flags |= SURFACE_OWN_OUTSIDE_COLOUR;
    } else if (outside && !inside) {
        colour[0] = colour[1];
        flags |= SURFACE_OWN_INSIDE_COLOUR;
    }
}

// ---------------------------------------------------------------- features

O_Feature* O_Surface::NewFeature() { return featureOps.make ? featureOps.make() : nullptr; }

void O_Surface::AddFeature(O_Feature* feature, int16_t side) {
    if (!feature || side < 0 || side > 2) return;
    if (featureOps.kind && featureOps.kind(feature) == FEATURE_KIND_BLANK) return;
    if (!features[side]) {
        // Asked before the list and its flag exist, because afterwards the side would already
        // count as filled and the change would go unnoticed. A further feature, or one on a side
        // that has other content, adds no use.
        if (!SideHasContent(side)) AddSideUse(side, 1);
        features[side] = NewArray(0, sizeof(O_Feature*), 4);
        if (!features[side]) return;
        flags |= uint16_t(SURFACE_FEATURES_SIDE0 << side);
    }
    features[side]->Append(&feature);
    // The owner is set first, so that rebuild and shade work on a feature that is already
    // attached.
    if (featureOps.setOwner) featureOps.setOwner(feature, this);
    if (featureOps.rebuild) featureOps.rebuild(feature);
    if (featureOps.shade) featureOps.shade(feature);
}

// Takes the feature out of the list without destroying it, so the caller has to keep or destroy
// it. A feature that is not on this side changes nothing.
void O_Surface::RemoveFeature(O_Feature* feature, int16_t side) {
    if (side < 0 || side > 2 || !features[side]) return;
    int32_t i = features[side]->Find(&feature);
    if (i < 0) return;
    features[side]->Delete(i);
    if (featureOps.setOwner) featureOps.setOwner(feature, nullptr);
    if (features[side]->Count() > 0) return;
    // The list and its flag go before SideHasContent is asked, so the answer covers only what
    // remains, such as an own colour. This mirrors AddFeature and keeps the partners' counters
    // balanced.
    DestroyArray(features[side]);
    flags &= uint16_t(~(SURFACE_FEATURES_SIDE0 << side));
    if (!SideHasContent(side)) AddSideUse(side, -1);
}

void O_Surface::InsertFeature(O_Feature* feature, int16_t delta, int16_t side) {
    if (side < 0 || side > 2 || !features[side]) return;
    O_Array* list = features[side];
    int32_t i = list->Find(&feature);
    if (i < 0) return;
    // The target is limited to the places of the full list, before the feature is taken out. In a
    // list of 4, a feature at 1 moved by 5 aims at 6 and is held to 3; after Delete 3 entries
    // remain, so inserting at 3 puts it last. A large negative delta ends at 0.
    int32_t j = i + delta;
    if (j >= list->Count()) j = list->Count() - 1;
    if (j < 0) j = 0;
    list->Delete(i);
    list->Insert(j, &feature);
}

int16_t O_Surface::FeatureCount() const {
    int32_t n = 0;
    for (O_Array* list : features)
        if (list) n += list->Count();
    return int16_t(n);
}

void O_Surface::RescaleFeatures(Fixed factor) {
    if (!featureOps.rescale) return;
    for (O_Array* list : features)
        for (int32_t i = 0; list && i < list->Count(); ++i) featureOps.rescale(*list->At<O_Feature*>(i), factor);
}

void O_Surface::RebuildFeatures() {
    if (!featureOps.shade) return;
    for (O_Array* list : features)
        for (int32_t i = 0; list && i < list->Count(); ++i) featureOps.shade(*list->At<O_Feature*>(i));
}

void O_Surface::DestroyFeatures() {
    // Leaves the flag bits and the partners' counters as they are, so it fits only the teardown in
    // Destroy. To take features off a living surface, use RemoveFeature.
    for (int16_t side = 0; side < 3; ++side) {
        O_Array*& list = features[side];
        for (int32_t i = 0; list && featureOps.destroy && i < list->Count(); ++i)
            featureOps.destroy(*list->At<O_Feature*>(i));
        DestroyArray(list);
    }
}

// ---------------------------------------------------------------- face records

void O_Surface::AddFaceRecord(O_Face* record) {
    // A single record needs no array. When a second one arrives, the first moves into the array
    // ahead of it and faceRecord is cleared, so the records are held in one place or the other,
    // not in both.
    if (!faceRecords && !faceRecord) {
        faceRecord = record;
        return;
    }
    if (!faceRecords) {
        faceRecords = NewArray(0, sizeof(O_Face*), 4);
        if (!faceRecords) return;
        faceRecords->Append(&faceRecord);
        faceRecord = nullptr;
    }
    faceRecords->Append(&record);
}

void O_Surface::DropFaceRecords() {
    // A face that is no longer recorded must not point back here: it would
    // reach the surface after the surface is gone. Faces remove themselves
    // from the records when they are deleted, so every recorded face is alive.
    UnbindFaces();
    if (faceRecords)
        DestroyArray(faceRecords);
    else
        faceRecord = nullptr;
}

void O_Surface::UnbindFaces() {
    for (int32_t i = 0; i < FaceRecordCount(); ++i) {
        O_Face* face = FaceRecordAt(i);
        // A face that has since been bound to another surface keeps that binding.
        if (face && face->surface == this) face->surface = nullptr;
    }
}

void O_Surface::RemoveFaceRecord(const O_Face* record) {
    if (faceRecord == record) faceRecord = nullptr;
    if (!faceRecords) return;
    // Walking backwards keeps the remaining indices valid after a Delete, and repeated entries of
    // the same face go too. The array stays even when it is empty, and later records are then
    // added to it.
    for (int32_t i = faceRecords->Count() - 1; i >= 0; --i)
        if (*faceRecords->At<O_Face*>(i) == record) faceRecords->Delete(i);
}

O_Face* O_Surface::FirstFaceRecord() const {
    if (faceRecord) return faceRecord;
    return faceRecords && faceRecords->Count() > 0 ? *faceRecords->At<O_Face*>(0) : nullptr;
}

int32_t O_Surface::FaceRecordCount() const {
    // Once the array exists it holds the first record as well, so the two stores are not added
    // together.
    if (faceRecords) return faceRecords->Count();
    return faceRecord ? 1 : 0;
}

O_Face* O_Surface::FaceRecordAt(int32_t i) const {
    if (faceRecords) {
        O_Face** slot = faceRecords->At<O_Face*>(i);
        return slot ? *slot : nullptr;
    }
    return i == 0 ? faceRecord : nullptr;
}

// ---------------------------------------------------------------- textures

void O_Surface::StoreTexture(Texture* newTexture, int16_t side) {
    if (side < 0 || side > 2) return;
    for (int16_t s : {int16_t(0), int16_t(2)}) {
        if (side != SIDE_BOTH && side != s) continue;
        Texture*& slot = texture[SlotOf(s)];
        // Storing the texture already in the slot leaves its users alone, but the own bit is still
        // worked out again below, since it also depends on the owner.
        if (slot != newTexture) {
            if (slot && textureOps.removeSurfaceUser) textureOps.removeSurfaceUser(slot, this);
            if (newTexture && textureOps.addSurfaceUser) textureOps.addSurfaceUser(newTexture, this);
            slot = newTexture;
        }
        // An own empty slot hides the object's texture; without one it is
        // the same as no own texture.
        bool own = newTexture || OwnerTexture(owner, side == SIDE_BOTH ? SIDE_OUTSIDE : s);
        if (own)
            flags |= OwnTextureBit(s);
        else
            flags &= uint16_t(~OwnTextureBit(s));
    }
}

void O_Surface::SetTexture(Texture* newTexture, int16_t side) {
    // Both the slot and the owner must match before the call can be skipped. With a null slot, a
    // null request and a textured owner there is still work to do: the own bit has to be set to
    // hide the owner's texture.
    bool same0 = texture[0] == newTexture && OwnerTexture(owner, 0) == newTexture;
    bool same2 = texture[1] == newTexture && OwnerTexture(owner, 2) == newTexture;
    if ((side == SIDE_INSIDE && same0) || (side == SIDE_OUTSIDE && same2) || (side == SIDE_BOTH && same0 && same2))
        return;
    StoreTexture(newTexture, side);
    // Follows the store so that the mapping is made for the new texture. StoreTexture alone leaves
    // the mapping untouched.
    if (planeOps.remapTexture) planeOps.remapTexture(this);
}

Texture* O_Surface::GetTexture(int16_t side) const {
    if (side == SIDE_BOTH) side = SIDE_OUTSIDE;
    if (side != SIDE_INSIDE && side != SIDE_OUTSIDE) return nullptr;
    // The bit decides, not the slot: a set bit with a null slot answers null and does not fall
    // back to the owner.
    if (flags & OwnTextureBit(side)) return texture[SlotOf(side)];
    return OwnerTexture(owner, side);
}

void O_Surface::ClearTextures(int16_t side) {
    for (int16_t s : {int16_t(0), int16_t(2)}) {
        if (side != SIDE_BOTH && side != s) continue;
        // Unlike StoreTexture with null, this drops the own bit in every case, so the owner's
        // texture shows again. The texture mapping is not redone here.
        Texture*& slot = texture[SlotOf(s)];
        if (slot && textureOps.removeSurfaceUser) textureOps.removeSurfaceUser(slot, this);
        slot = nullptr;
        flags &= uint16_t(~OwnTextureBit(s));
    }
}

// ---------------------------------------------------------------- the "SURF" body

int32_t O_Surface::IndexInOwner() const {
    // Searches the list on each call. The answer is -1 without an owner or while the owner's list
    // does not hold this surface.
    const O_Array* list = owner ? owner->surfaces : nullptr;
    for (int32_t i = 0; list && i < list->Count(); ++i)
        if (*list->At<O_Surface*>(i) == this) return i;
    return -1;
}

int16_t O_Surface::SerializeColors(O_Stream* stream) {
    // The fourth word of each record carries the material. Starting from the current colours gives
    // the writer its data and the reader its defaults.
    uint16_t inside[4] = {colour[0].red, colour[0].green, colour[0].blue, 0};
    uint16_t outside[4] = {colour[1].red, colour[1].green, colour[1].blue, 0};
    if (stream->GetMode() != STREAM_READ) {
        bool in = flags & SURFACE_OWN_INSIDE_COLOUR, out = flags & SURFACE_OWN_OUTSIDE_COLOUR;
        // The selector says which records follow: 1 inside, 2 both, 3 outside. Flags 0x0005 write
        // 2, then the inside record with 0 as its fourth word, then the outside record with the
        // material.
        uint16_t selector = in && out ? 2 : in ? 1 : 3;
        int16_t result = stream->TransferValue(&selector, VALUE_WORD);
        if (selector == 1) inside[3] = material;
        if (selector != 1) outside[3] = material;
        if (result == 0 && selector != 3) result = TransferField(stream, inside, FIELD_COLOR4);
        if (result == 0 && selector != 1) result = TransferField(stream, outside, FIELD_COLOR4);
        return result;
    }
    // Stream results are not checked: a short body keeps what was read.
    uint16_t selector = 0;
    if (stream->TransferValue(&selector, VALUE_WORD) != 0) return 0;
    // An unknown selector leaves the surface unchanged and still answers 0, so loading goes on
    // with the next chunk.
    if (selector < 1 || selector > 3) return 0;
    // Must match the writer's choice: the material sits in the inside record for selector 1,
    // otherwise in the outside record.
    uint16_t* last = selector == 1 ? inside : outside;
    if (selector != 3) TransferField(stream, inside, FIELD_COLOR4);
    if (selector != 1) TransferField(stream, outside, FIELD_COLOR4);
    if (selector != 3) colour[0] = Colour{inside[0], inside[1], inside[2]};
    if (selector != 1) colour[1] = Colour{outside[0], outside[1], outside[2]};
    material = last[3];
    // Own bits are added to those already set, which suits a surface fresh from Init.
    flags |= selector == 1 ? SURFACE_OWN_INSIDE_COLOUR
             : selector == 2 ? uint16_t(SURFACE_OWN_INSIDE_COLOUR | SURFACE_OWN_OUTSIDE_COLOUR)
                             : SURFACE_OWN_OUTSIDE_COLOUR;
    return 0;
}

int16_t O_Surface::WriteFeatures(O_Stream* stream) {
    for (int16_t side = 0; side < 3; ++side) {
        for (int32_t i = 0; features[side] && i < features[side]->Count(); ++i) {
            O_Feature* feature = *features[side]->At<O_Feature*>(i);
            // Each feature gets its own chunk that begins with its side, which ReadFeature takes
            // off before the feature's body. The order of the chunks keeps the order within each
            // side's list.
            int16_t result = stream->BeginChunk(TAG_FEAT);
            if (result == 0) result = stream->TransferValue(&side, VALUE_WORD);
            if (result == 0 && featureOps.serialize) result = featureOps.serialize(feature, stream);
            if (result == 0) result = stream->EndChunk();
            if (result != 0) return result;
        }
    }
    return 0;
}

int16_t O_Surface::ReadFeature(O_Stream* stream) {
    uint16_t side = 0;
    int16_t result = stream->TransferValue(&side, VALUE_WORD);
    if (result != 0) return result;
    O_Feature* feature = NewFeature();
    if (!feature) return 0;  // no feature classes: the body is skipped
    // Comes before serialize, so that the body is read into a feature that has been set up.
    if (featureOps.init) featureOps.init(feature, this);
    result = featureOps.serialize ? featureOps.serialize(feature, stream) : 0;
    // A side outside 0..2 was never written by the system: drop the feature.
    bool keep = result == 0 && side <= 2 && featureOps.isPolygon && featureOps.isPolygon(feature);
    // AddFeature makes the list, the flag and the counter change, so a loaded feature ends up in
    // the same state as one added by hand.
    if (keep)
        AddFeature(feature, int16_t(side));
    else if (featureOps.destroy)
        featureOps.destroy(feature);
    return result;
}

int16_t O_Surface::Serialize(O_Stream* stream) {
    if (stream->GetMode() != STREAM_READ) {
        // The first failure is the result: a full disk must not pass as saved.
        int16_t result = 0;
        if (flags & SURFACE_OWN_COLOUR_MASK)
            result = WriteChunk(stream, TAG_COLR, [](O_Stream* s, void* self) {
                return static_cast<O_Surface*>(self)->SerializeColors(s);
            }, this);
        if (result == 0 && (flags & SURFACE_OWN_TEXTURE_MASK))
            result = WriteChunk(stream, TAG_SUTX, [](O_Stream* s, void* self) {
                return static_cast<O_Surface*>(self)->SerializeTextures(s);
            }, this);
        if (result == 0) result = WriteFeatures(stream);
        return result;
    }
    int16_t result = 0;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        if (tag == TAG_COLR)
            result = SerializeColors(stream);
        else if (tag == TAG_SUTX)
            result = SerializeTextures(stream);
        else if (tag == TAG_FEAT)
            result = ReadFeature(stream);
        // Also runs after an unknown tag or a failed body, so that the stream leaves the chunk
        // before the loop goes on or ends.
        stream->EndChunk();
    }
    return result;
}

// ---------------------------------------------------------------- connections

// The connection operations live with the shared lists (surface_connections.cpp).

// ---------------------------------------------------------------- texture references ("SUTX")

int16_t O_Surface::SerializeTextures(O_Stream* stream) { return SerializeSurfaceTextures(this, stream); }
