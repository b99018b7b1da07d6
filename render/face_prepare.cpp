#include "render/face_prepare.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "core/array.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/render_node.h"
#include "world/texture.h"

namespace {

constexpr int16_t SIDES[2] = {0, 2};

int SignificantBits64(uint64_t v) { return v ? 64 - std::countl_zero(v) : 0; }

// Brings |da| and |da - db| within 31 bits by one common shift: the ratio
// is all the crossing rules need.
void Narrow(int64_t* da, int64_t* diff) {
    const int need = std::max(SignificantBits64(uint64_t(std::llabs(*da))),
                              SignificantBits64(uint64_t(std::llabs(*diff))));
    if (need > 31) {
        *da >>= need - 31;
        *diff >>= need - 31;
    }
}

// A texture image to lay onto the side, or null.
bool SideHasBitmap(const O_Face* face, int16_t side) {
    Texture* texture = face->Texture(side);
    return texture && texture->GetBitmap(0);
}

// The facing of a face from its first world vertex (whole units, rounded
// down) and the whole-unit Observer.
uint8_t FacingOf(const O_Face* face, const O_Array* worldVertices, const int16_t position[3]) {
    const Vec3* v = face->VertexCount() > 0 && worldVertices ? worldVertices->At<Vec3>(face->VertexIndex(0)) : nullptr;
    if (!v) return FACING_EDGE_ON;
    const int32_t d[3] = {(v->x >> 16) - position[0], (v->y >> 16) - position[1], (v->z >> 16) - position[2]};
    const int32_t s = d[0] * face->worldNormal[0] + d[1] * face->worldNormal[1] + d[2] * face->worldNormal[2];
    return s > 0 ? FACING_INSIDE : s < 0 ? FACING_OUTSIDE : FACING_EDGE_ON;
}

// The texture pairs of the textured sides through one pass: read from one
// buffer, written to the other.
struct TexturePasses {
    int count = 0;
    std::vector<Vec2>* source[2] = {};
    std::vector<Vec2>* dest[2] = {};

    void Clear() {
        for (int s = 0; s < count; ++s) dest[s]->clear();
    }
    void Keep(int32_t i) {
        for (int s = 0; s < count; ++s) dest[s]->push_back((*source[s])[size_t(i)]);
    }
    // The pair at the crossing, kept vertex first as for the camera vertex.
    void Cross(const O_RenderContext* context, int32_t kept, int32_t lost, int64_t dk, int64_t dl) {
        for (int s = 0; s < count; ++s) {
            const Vec2& a = (*source[s])[size_t(kept)];
            const Vec2& b = (*source[s])[size_t(lost)];
            Vec2 out;
            InterpolateCrossing2D(&out, context, a.x, a.y, b.x, b.y, dk, dl);
            dest[s]->push_back(out);
        }
    }
    void Swap() {
        for (int s = 0; s < count; ++s) std::swap(source[s], dest[s]);
    }
};

// Answers of a pass.
constexpr int16_t PASS_KEPT = 1;
constexpr int16_t PASS_EMPTY = 0;
constexpr int16_t PASS_REFUSED = -1;  // the polygon would need more vertices than 16 bits address

// One pass against one plane. Polygon supplies Count(), Vertex(i) (a
// pointer into the source, valid until the next Emit), Clear(), Keep(i) and
// Emit(new vertex) -> false when it cannot be added.
template <class Polygon>
int16_t ClipPass(const O_RenderContext* context, int32_t bit, Polygon& polygon, TexturePasses& textures) {
    polygon.Clear();
    textures.Clear();
    const int32_t n = polygon.Count();
    bool kept = false;
    CameraVertex previous{};
    int64_t dp = 0;
    for (int32_t i = 0; i <= n && n > 0; ++i) {
        const int32_t at = i == n ? 0 : i;
        const bool closing = i == n;
        CameraVertex* p = polygon.Vertex(at);
        // An index past the camera array names no vertex: the face is refused.
        if (!p) return PASS_REFUSED;
        const int64_t d = ClipPlaneDistance(context, *p, bit);
        if (d < 0) p->flags = int32_t(uint32_t(p->flags) | CLIP_OUTSIDE_FLAGS);
        const CameraVertex current = *p;
        if (i > 0 && (dp >= 0) != (d >= 0)) {
            const bool leaving = dp >= 0;
            CameraVertex made;
            if (leaving) {
                InterpolateCrossing3D(&made, context, previous, current, dp, d);
            } else {
                InterpolateCrossing3D(&made, context, current, previous, d, dp);
            }
            made.flags = int32_t((uint32_t(previous.flags) & uint32_t(current.flags) & 0xFFu) | uint32_t(bit));
            if (!polygon.Emit(made)) return PASS_REFUSED;
            const int32_t before = at == 0 ? n - 1 : at - 1;
            if (leaving) {
                textures.Cross(context, before, at, dp, d);
            } else {
                textures.Cross(context, at, before, d, dp);
            }
        }
        if (d >= 0) {
            kept = true;
            if (!closing) {
                polygon.Keep(at);
                textures.Keep(at);
            }
        }
        previous = current;
        dp = d;
    }
    return kept ? PASS_KEPT : PASS_EMPTY;
}

// A face's polygon: indices into the object's camera array.
struct IndexPolygon {
    O_Array* camera;
    const O_Array* source;
    O_Array* dest;

    int32_t Count() const { return source->Count(); }
    CameraVertex* Vertex(int32_t i) {
        const uint16_t* index = source->At<uint16_t>(i);
        return index ? camera->At<CameraVertex>(*index) : nullptr;
    }
    void Clear() { dest->SetCount(0); }
    void Keep(int32_t i) { dest->Append(source->At<uint16_t>(i)); }
    bool Emit(const CameraVertex& v) {
        // A new vertex's index is the count before it is appended.
        const int32_t index = camera->Count();
        if (index > 0xFFFF || camera->Append(&v) < 0) return false;
        const uint16_t stored = uint16_t(index);
        return dest->Append(&stored) >= 0;
    }
};

// A feature's polygon: the camera records themselves.
struct RecordPolygon {
    O_Array* source;
    O_Array* dest;

    int32_t Count() const { return source->Count(); }
    CameraVertex* Vertex(int32_t i) { return source->At<CameraVertex>(i); }
    void Clear() { dest->SetCount(0); }
    void Keep(int32_t i) { dest->Append(source->At<CameraVertex>(i)); }
    bool Emit(const CameraVertex& v) { return dest->Append(&v) >= 0; }
};

void CopyList(const std::vector<Vec2>& from, O_Array* to) {
    if (!to) return;
    to->SetCount(0);
    for (const Vec2& p : from) to->Append(&p);
}

void Load(std::vector<Vec2>& to, const O_Array* from) {
    to.clear();
    for (int32_t i = 0; from && i < from->Count(); ++i) to.push_back(*from->At<Vec2>(i));
}

// Scratch pairs kept from frame to frame: two buffers per textured side.
std::vector<Vec2> TextureScratch[2][2];

void ClearFrameTexture(O_Face* face, int slot) {
    if (face->clippedTextureCoords[slot]) face->clippedTextureCoords[slot]->SetCount(0);
}

// Which sides of the face carry a usable texture this frame: an image, and
// a coordinate for every corner. Other sides lose last frame's coordinates.
int TexturedSides(O_Face* face, int16_t sides[2]) {
    int count = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const int16_t side = SIDES[slot];
        if (SideHasBitmap(face, side)) {
            // Surface-owned lists follow the surface's outline, which a cut
            // face no longer matches: a short list is no texture.
            O_Array* list = face->TextureVertices(side);
            if (list && list->Count() >= face->VertexCount()) {
                sides[count++] = side;
                continue;
            }
        }
        ClearFrameTexture(face, slot);
    }
    return count;
}

void PrepareUnclipped(O_Face* face, const O_Array* worldVertices, const int16_t position[3]) {
    int16_t sides[2];
    const int textured = TexturedSides(face, sides);
    for (int s = 0; s < textured; ++s) {
        O_Array* to = face->TextureCoords(sides[s]);
        if (to) face->TextureVertices(sides[s])->CopyTo(to);
    }
    face->facing = FacingOf(face, worldVertices, position);
    face->clippedAway = 0;
    face->clippedList = face->vertexIndices;
}

void PrepareClipped(O_RenderContext* context, O_Face* face, const O_Array* worldVertices, O_Array* camera,
                    int16_t outcode) {
    int16_t sides[2];
    TexturePasses textures;
    textures.count = TexturedSides(face, sides);
    for (int s = 0; s < textures.count; ++s) {
        Load(TextureScratch[s][0], face->TextureVertices(sides[s]));
        textures.source[s] = &TextureScratch[s][0];
        textures.dest[s] = &TextureScratch[s][1];
    }
    face->facing = FacingOf(face, worldVertices, context->position);
    face->clippedAway = 0;
    face->clippedList = face->workList;

    // Alternate between the work list and the context's scratch so that the
    // last pass lands in the work list.
    const int passes = std::popcount(uint32_t(outcode & 0xF));
    O_Array* buffers[2] = {face->workList, context->indexScratch};
    int next = passes % 2 == 1 ? 0 : 1;
    IndexPolygon polygon{camera, face->vertexIndices, buffers[next]};
    for (int32_t bit : CLIP_PLANE_BITS) {
        if (!(outcode & bit)) continue;
        polygon.dest = buffers[next];
        const int16_t result = ClipPass(context, bit, polygon, textures);
        if (result != PASS_KEPT) {
            face->clippedAway = 1;
            return;
        }
        polygon.source = polygon.dest;
        next ^= 1;
        textures.Swap();
    }
    for (int s = 0; s < textures.count; ++s) CopyList(*textures.source[s], face->TextureCoords(sides[s]));
}

}  // namespace

int64_t ClipPlaneDistance(const O_RenderContext* context, const CameraVertex& v, int32_t planeBit) {
    const bool sideways = planeBit == 1 || planeBit == 4;
    const int16_t* shifts = sideways ? &context->sideShifts[0] : &context->sideShifts[2];
    const int64_t depth = int64_t(v.depth) * (int64_t(1) << shifts[0]);
    const int64_t lateral = int64_t(sideways ? v.x : v.z) * (int64_t(1) << shifts[1]);
    return planeBit == 1 || planeBit == 2 ? depth - lateral : depth + lateral;
}

void InterpolateCrossing3D(CameraVertex* out, const O_RenderContext*, const CameraVertex& a, const CameraVertex& b,
                           int64_t da, int64_t db) {
    int64_t diff = da - db;
    Narrow(&da, &diff);
    // The ratio in 2.30: da scaled up by as much of 14 bits as it has room
    // for, the divisor down by the rest.
    const int n = SignificantBits64(uint64_t(std::llabs(da)));
    const int up = std::min(31 - n, 14);
    const Fixed numerator = Fixed(da * (int64_t(1) << up));
    const Fixed divisor = Fixed(diff >> (14 - up));
    const Fixed t = divisor != 0 ? FixedDiv(numerator, divisor) : 0;
    // The high word of the 64-bit product: (b - a) da / (da - db).
    auto along = [t](int32_t from, int32_t to) {
        return int32_t(int64_t(from) + ((int64_t(to) - int64_t(from)) * 4 * int64_t(t) >> 32));
    };
    out->x = along(a.x, b.x);
    out->depth = along(a.depth, b.depth);
    out->z = along(a.z, b.z);
    out->flags = 0;
}

void InterpolateCrossing2D(Vec2* out, const O_RenderContext*, Fixed ua, Fixed va, Fixed ub, Fixed vb, int64_t da,
                           int64_t db) {
    int64_t diff = da - db;
    Narrow(&da, &diff);
    const Fixed t = diff != 0 ? FixedDiv(Fixed(da), Fixed(diff)) : 0;
    out->x = ua + FixedMul(ub - ua, t);
    out->y = va + FixedMul(vb - va, t);
}

bool FaceSideHasFrameTexture(const O_Face* face, int16_t side) {
    const int slot = side == 0 ? 0 : side == 2 ? 1 : -1;
    if (slot < 0 || !face->clippedList || !SideHasBitmap(face, side)) return false;
    const O_Array* coords = face->clippedTextureCoords[slot];
    return coords && coords->Count() > 0 && coords->Count() >= face->clippedList->Count();
}

int16_t O_RenderContext::PrepareFaces(O_Array* faceList, const O_Array* worldVertices, O_Array* cameraVertices,
                                      int16_t outcode) {
    if (!faceList) return 0;
    const int32_t count = faceList->Count();
    if (outcode == 0) {
        for (int32_t i = 0; i < count; ++i) PrepareUnclipped(*faceList->At<O_Face*>(i), worldVertices, position);
        return 1;
    }
    if (!cameraVertices || !indexScratch) return 0;
    int16_t any = 0;
    for (int32_t i = 0; i < count; ++i) {
        O_Face* face = *faceList->At<O_Face*>(i);
        PrepareClipped(this, face, worldVertices, cameraVertices, outcode);
        if (!face->clippedAway) any = 1;
    }
    return any;
}

int16_t O_RenderContext::PrepareFeatureFaces(O_Feature* feature, int16_t outcode) {
    if (!feature || !feature->viewVertices) return 0;
    O_Array* polygon = feature->viewVertices;
    Texture* texture = feature->GetTexture();
    const O_Array* mapped = feature->GetMappedTexCoords();
    // The same rule as for faces: a list shorter than the outline is no
    // texture this frame.
    const bool textured = texture && texture->GetBitmap(0) && mapped && mapped->Count() >= polygon->Count();
    O_Array* frame = feature->GetFrameTexCoords();
    if (!textured && frame) frame->SetCount(0);
    if (outcode == 0) {
        if (textured && frame) mapped->CopyTo(frame);
        return 1;
    }
    if (!vertexScratch) return 0;

    TexturePasses textures;
    if (textured) {
        textures.count = 1;
        Load(TextureScratch[0][0], mapped);
        textures.source[0] = &TextureScratch[0][0];
        textures.dest[0] = &TextureScratch[0][1];
    }
    // The first pass writes into the scratch list; an odd number of passes
    // leaves the result there, to be copied back.
    O_Array* buffers[2] = {vertexScratch, polygon};
    int next = 0, passes = 0;
    RecordPolygon records{polygon, vertexScratch};
    for (int32_t bit : CLIP_PLANE_BITS) {
        if (!(outcode & bit)) continue;
        records.dest = buffers[next];
        if (ClipPass(this, bit, records, textures) != PASS_KEPT) return 0;
        records.source = records.dest;
        next ^= 1;
        ++passes;
        textures.Swap();
    }
    if (passes % 2 == 1) vertexScratch->CopyTo(polygon);
    if (textured && frame) CopyList(*textures.source[0], frame);
    return 1;
}
