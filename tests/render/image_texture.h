// Textures for the renderer's tests whose image is a pixmap made in the
// test.
#pragma once

#include <cstdint>
#include <functional>

#include "media/media.h"
#include "media/media_holder.h"
#include "raster/pixmap.h"
#include "render/render_context.h"
#include "world/texture.h"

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

}  // namespace image_texture
