/*
 * Writes and reads the texture references of objects and surfaces, and holds the object's own
 * texture operations. On writing, a texture becomes an id through TheTextureLibrary's IdFor; on
 * reading, ById turns the id back into a texture, which SetTexture or StoreTexture takes for its
 * side. Texture coordinates come from ComputeTextureCoordsHook, called by both MapOutlineCoords
 * and RemapTextures. Reading an object's references does not call RemapTextures.
 */
#include "world/texture_refs.h"
#include <initializer_list>

#include "core/array.h"
#include "core/stream.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/object_tree_chunks.h"
#include "world/plane.h"
#include "world/surface.h"
#include "world/texture.h"
#include "world/texture_library.h"

ComputeTextureCoordsFn ComputeTextureCoordsHook = nullptr;

namespace {

int16_t WriteId(O_Stream* stream, uint32_t tag, Texture* texture) {
    int32_t id = TheTextureLibrary ? TheTextureLibrary->IdFor(texture) : TEXTURE_NONE_ID;
    int16_t r = stream->BeginChunk(tag);
    if (r == 0) r = stream->TransferValue(&id, VALUE_LONG);
    // The chunk is ended only after the id went out; otherwise the first failure is answered and
    // EndChunk is not called.
    int16_t end = r == 0 ? stream->EndChunk() : 0;
    return r != 0 ? r : end;
}

int16_t WriteEmpty(O_Stream* stream, uint32_t tag) {
    int16_t r = stream->BeginChunk(tag);
    return r != 0 ? r : stream->EndChunk();
}

// Reads the sub-chunks of a body; `take` gets each "TXID" / "TXOD" whose id
// could be read, as a texture (null for none).
template <class Take>
void ReadReferences(O_Stream* stream, Take take) {
    for (;;) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        if (tag == TAG_TXID || tag == TAG_TXOD) {
            int32_t id = 0;
            // A short chunk holds no id: the reference is skipped.
            if (stream->TransferValue(&id, VALUE_LONG) == 0)
                take(tag, TheTextureLibrary ? TheTextureLibrary->ById(id) : nullptr);
        }
        // Runs for each tag, read or not, so the empty TATR and unknown tags are passed over and
        // the loop reaches the next header.
        stream->EndChunk();
    }
}

}  // namespace

bool MapOutlineCoords(const O_Array* points, O_Array** out, const Rect& reference, const Rect& texture,
                      const int16_t enable[2], const int16_t units[2], const Fixed sizes[2],
                      const Fixed scales[2], double factor) {
    if (!ComputeTextureCoordsHook || !points || !out) return false;
    if (!*out) {
        // *out is set only once Init has succeeded, so a failure leaves it null; a list the caller
        // passes in goes to the hook as it is.
        O_Array* list = new O_Array;
        if (!list) return false;
        if (list->Init(0, 8, 4) != 0) {
            list->Destroy();
            return false;
        }
        *out = list;
    }
    OutlineTextureMapping m{&reference, &texture, {enable[0], enable[1]}, {units[0], units[1]},
                     {sizes[0], sizes[1]}, {scales[0], scales[1]}, factor};
    ComputeTextureCoordsHook(points, *out, m);
    return true;
}

// ---- the object's textures

void O_Object3D::SetTexture(Texture* texture, int16_t side) {
    if (kind == KIND_BLANK) return;
    // Setting the same texture again leaves the user registrations alone. Each slot registers by
    // itself: one new texture on both sides gets two AddObjectUser calls.
    auto change = [&](Texture*& slot) {
        if (slot == texture) return;
        if (slot) slot->RemoveObjectUser(this);
        if (texture) texture->AddObjectUser(this);
        slot = texture;
    };
    if (side == SIDE_INSIDE || side == SIDE_BOTH) change(texture0);
    if (side == SIDE_OUTSIDE || side == SIDE_BOTH) change(texture2);
}

void O_Object3D::SetTextureAndMap(Texture* texture, int16_t side) {
    if (kind == KIND_BLANK) return;
    SetTexture(texture, side);
    RemapTextures();
}

Texture* O_Object3D::GetTexture(int16_t sideFlag) const {
    if (kind >= KIND_NO_GEOMETRY) return nullptr;
    // Any non-zero flag picks the outside texture, so both 1 and 2 answer texture2.
    return sideFlag == 0 ? texture0 : texture2;
}

// Goes by the textures the faces report, not by texture0 and texture2. A side without texture or
// media keeps its old coordinates.
void O_Object3D::RemapTextures() {
    RenderNode* node = renderNode;
    if (!node || !node->faceList) return;
    for (int32_t i = 0; i < node->faceList->Count(); ++i) {
        O_Face* face = *node->faceList->At<O_Face*>(i);
        for (int16_t side : {SIDE_INSIDE, SIDE_OUTSIDE}) {
            Texture* t = face->Texture(side);
            if (!t || !t->media) continue;
            Rect level, source;
            t->GetLevelRect(&level, 0);
            t->GetSourceRect(&source, 0);
            O_Unit* u = GetUnit();
            if (!u) return;
            if (!ComputeTextureCoordsHook) continue;
            // The hook fills a scratch list that is copied over the face's own; when the face has
            // no list for that side, the result is dropped.
            O_Array* coords = new O_Array;
            if (!coords || coords->Init(0, 8, 4) != 0) {
                if (coords) coords->Destroy();
                continue;
            }
            const TextureSettings& s = t->settings;
            OutlineTextureMapping m{&level, &source, {s.realSizeU, s.realSizeV}, {s.widthUnit, s.heightUnit},
                             {s.realWidth, s.realHeight}, {s.scaleU, s.scaleV}, u->GetScale()};
            ComputeTextureCoordsHook(face->Outline(), coords, m);
            if (O_Array* target = face->TextureVertices(side)) coords->CopyTo(target);
            coords->Destroy();
        }
    }
}

void O_Object3D::TextureExtents() {
    int16_t min[3] = {BOX_EMPTY_MIN, BOX_EMPTY_MIN, BOX_EMPTY_MIN};
    int16_t max[3] = {BOX_EMPTY_MAX, BOX_EMPTY_MAX, BOX_EMPTY_MAX};
    for (int32_t i = 0; i < RenderNodeCount(); ++i) {
        RenderNodeComputeBounds(RenderNodeAt(i), BOUNDS_LOCAL);
        RenderNodeUnionBounds(RenderNodeAt(i), min, max, BOUNDS_LOCAL);
    }
    for (int k = 0; k < 3; ++k) {
        // Minimums go to 0..2 and maximums to 3..5: for k = 1, entries 1 and 4. Both arrays are
        // then emptied again, or the local extents would leak into the world box.
        localBox[k] = min[k];
        localBox[k + 3] = max[k];
        min[k] = BOX_EMPTY_MIN;
        max[k] = BOX_EMPTY_MAX;
    }
    for (int32_t i = 0; i < RenderNodeCount(); ++i) {
        RenderNodeUpdateWorld(RenderNodeAt(i));
        RenderNodeComputeBounds(RenderNodeAt(i), BOUNDS_WORLD);
        RenderNodeUnionBounds(RenderNodeAt(i), min, max, BOUNDS_WORLD);
    }
    for (int k = 0; k < 3; ++k) {
        worldBox[k] = min[k];
        worldBox[k + 3] = max[k];
    }
}

// ---- bodies

int16_t SerializeObjectTextures(O_Object3D* object, O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE) {
        int16_t r = 0;
        // An empty slot writes no chunk, so reading leaves that side of the object as it was.
        if (object->texture0) r = WriteId(stream, TAG_TXID, object->texture0);
        if (r == 0 && object->texture2) r = WriteId(stream, TAG_TXOD, object->texture2);
        if (r == 0) r = WriteEmpty(stream, TAG_TATR);
        return r;
    }
    // SetTexture also registers the object as a user. An id of -2 comes back from ById as null and
    // clears the side.
    ReadReferences(stream, [&](uint32_t tag, Texture* t) {
        object->SetTexture(t, tag == TAG_TXID ? SIDE_INSIDE : SIDE_OUTSIDE);
    });
    return 0;
}

int16_t SerializeSurfaceTextures(O_Surface* surface, O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE) {
        // Only a side with its own texture state is written, so a reload
        // does not give the other side an own empty slot.
        int16_t r = 0;
        // The flag decides, not the pointer: an own empty slot still writes a chunk, with IdFor
        // answering for null.
        if (surface->flags & SURFACE_OWN_INSIDE_TEXTURE) r = WriteId(stream, TAG_TXID, surface->texture[0]);
        if (r == 0 && (surface->flags & SURFACE_OWN_OUTSIDE_TEXTURE))
            r = WriteId(stream, TAG_TXOD, surface->texture[1]);
        if (r == 0) r = WriteEmpty(stream, TAG_TATR);
        return r;
    }
    ReadReferences(stream, [&](uint32_t tag, Texture* t) {
        surface->StoreTexture(t, tag == TAG_TXID ? SIDE_INSIDE : SIDE_OUTSIDE);
    });
    return 0;
}
