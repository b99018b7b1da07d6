// Textures for the renderer's tests whose image is a pixmap made in the
// test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "media/media.h"
#include "media/media_holder.h"
#include "raster/pixmap.h"
#include "render/render_context.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/texture.h"
#include "world/world.h"

namespace image_texture {

// A texture of a w x h 8-bit image whose texel (x, y) is texel(x, y).
inline Texture* NewImageTexture(int16_t w, int16_t h, const std::function<uint8_t(int, int)>& texel) {
    O_Pixmap* image = new O_Pixmap;
    image->Init(Rect{0, 0, w, h}, 8);
    uint8_t** rows = image->RowTable();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[y][x] = texel(x, y);
    image->UnlockRows();
    O_Media* media = new O_Media;
    media->Init();
    media->bitmap = image;
    O_MediaHolder* holder = new O_MediaHolder;
    holder->media = media;
    Texture* texture = new Texture;
    texture->Init(nullptr);
    texture->media = holder;
    return texture;
}

inline void FreeImageTexture(Texture* texture) {
    O_MediaHolder* holder = texture->media;
    texture->media = nullptr;
    if (holder && holder->media) {
        if (holder->media->bitmap) holder->media->bitmap->Delete();
        holder->media->bitmap = nullptr;
    }
    if (holder) holder->Destroy();
    texture->Destroy();
}

// Every face of every object under the world's root, sliced pieces too,
// carries the texture on both sides at one texel per world unit, laid along
// the two axes across the face's normal.
inline void TextureEveryFace(O_World* world, Texture* texture) {
    O_Array* children = world->root->children;
    for (int32_t i = 0; children && i < children->Count(); ++i) {
        O_Object3D* object = *children->At<O_Object3D*>(i);
        object->texture0 = object->texture2 = texture;
        for (int32_t n = 0; n < object->RenderNodeCount(); ++n) {
            const RenderNode* node = object->RenderNodeAt(n);
            for (int32_t f = 0; node && node->faceList && f < node->faceList->Count(); ++f) {
                O_Face* face = *node->faceList->At<O_Face*>(f);
                const int16_t* nrm = face->worldNormal;
                const int across = std::abs(nrm[2]) >= std::max(std::abs(nrm[0]), std::abs(nrm[1])) ? 2
                                   : std::abs(nrm[0]) >= std::abs(nrm[1])                         ? 0
                                                                                                  : 1;
                for (int16_t side : {0, 2}) {
                    O_Array* pairs = face->TextureVertices(side);
                    if (!pairs) continue;
                    pairs->SetCount(0);
                    for (int32_t v = 0; v < face->VertexCount(); ++v) {
                        const Vec3* w = object->worldVertices->At<Vec3>(face->VertexIndex(v));
                        const Fixed c[3] = {w->x, w->y, w->z};
                        const Vec2 uv{c[across == 0 ? 1 : 0], c[across == 2 ? 1 : 2]};
                        pairs->Append(&uv);
                    }
                }
            }
        }
    }
}

}  // namespace image_texture
