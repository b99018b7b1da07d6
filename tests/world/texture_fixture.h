// A headless screen, the texture library with fresh shared lists, small
// worlds and BMP files on disk, for the texture tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/stream.h"
#include "media/media_holder.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/port_services.h"
#include "world/object3d.h"
#include "world/texture.h"
#include "world/texture_library.h"
#include "world/world.h"
#include "world_builder.h"

// Big-endian bytes of chunks, built by hand.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& Tag(const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
        return *this;
    }
    // The most significant byte goes first: 0x10000 becomes 00 01 00 00.
    Bytes& Long(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
        return *this;
    }
    Bytes& Word(uint16_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& Byte(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // Fills a field of exactly n bytes. "a" in 64 gives the letter and 63 zeros; a string of n or
    // more characters is cut and leaves no zero at the end.
    Bytes& Text(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) b.push_back(i < std::strlen(s) ? uint8_t(s[i]) : 0);
        return *this;
    }
    // A chunk: tag, length, body, pad.
    Bytes& Chunk(const char* t, const Bytes& body) {
        // The length counts the body alone: 43 bytes take 8 + 43 + 1 = 52 in the stream, yet the
        // length field says 43. When chunks nest, an inner pad is part of the outer body and is
        // counted there.
        Tag(t).Long(uint32_t(body.b.size())).Raw(body.b);
        if (body.b.size() & 1) b.push_back(0);
        return *this;
    }
};

// The 43 bytes of "TXST" of the default settings.
inline Bytes DefaultSettingsBody() {
    Bytes s;
    s.Byte(0).Byte(1).Byte(0).Long(0).Long(0).Long(0).Byte(0).Byte(0).Byte(0).Byte(0);
    s.Long(0x10000).Long(0x10000).Long(0x200000).Long(0x200000).Word(2).Word(2).Byte(0).Byte(0).Word(0);
    return s;
}

// Fills a memory stream by writing, then turns it round. Writing leaves the position at the end,
// so it must go back to 0 before the first read. The caller destroys the stream.
inline O_Stream* ReadStream(const std::vector<uint8_t>& bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

inline std::vector<uint8_t> StreamBytes(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    std::vector<uint8_t> out(static_cast<size_t>(n), 0);
    if (n) std::memcpy(out.data(), s->Buffer()->Data(), size_t(n));
    return out;
}

inline std::string TextureScratch() {
    // The first call makes the folder and later calls share it, so a file written twice under one
    // name is replaced. mkdtemp fills in the pattern in place, hence the writable array.
    static std::string folder = [] {
        char pattern[] = "/tmp/zs_tex_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

// A 24-bit w x h BMP of one colour (0xRRGGBB) on disk.
inline FileSpec WriteSolidBmp(const std::string& name, int w, int h, uint32_t rgb) {
    std::vector<uint8_t> b;
    auto p16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
    // Rows are padded to a multiple of 4 bytes: at w = 2, (48 + 31) / 32 = 2 gives 8 bytes, 6 of
    // pixels and 2 of padding.
    uint32_t stride = ((uint32_t(w) * 24 + 31) / 32) * 4;
    p16(0x4D42); p32(54 + stride * h); p16(0); p16(0); p32(54);
    p32(40); p32(w); p32(h); p16(1); p16(24); p32(0); p32(stride * h); p32(0); p32(0); p32(0); p32(0);
    for (int y = 0; y < h; ++y) {
        // BMP stores blue first, so the low byte of 0xRRGGBB leads.
        for (int x = 0; x < w; ++x) { b.push_back(uint8_t(rgb)); b.push_back(uint8_t(rgb >> 8)); b.push_back(uint8_t(rgb >> 16)); }
        for (uint32_t k = uint32_t(w) * 3; k < stride; ++k) b.push_back(0);
    }
    std::string path = TextureScratch() + name + ".BMP";
    if (FILE* f = std::fopen(path.c_str(), "wb")) { std::fwrite(b.data(), 1, b.size(), f); std::fclose(f); }
    FileSpec spec{};
    std::snprintf(spec.directory, sizeof spec.directory, "%s", TextureScratch().c_str());
    std::snprintf(spec.name, sizeof spec.name, "%s", name.c_str());
    std::snprintf(spec.extension, sizeof spec.extension, "BMP");
    return spec;
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(320, 200, gdi::PixelFormat::Bgrx32));
        RasterServiceTable s{};
        s.showAlert = [](const char*) {};
        InstallRasterServices(s);
        CreateAppPalette();
        BuildDeviceList();
        library = new TextureLibrary;
        ASSERT_EQ(library->Init(), 0);
        sharedTextures = NewTextureList();
        pictureTextures = NewTextureList();
        // An alias, not a list of its own: TearDown frees it as sharedTextures, and a test that
        // replaces the shared list must set this one again.
        list = sharedTextures;
        world = world_builder::NewWorld();
    }
    void TearDown() override {
        // The world goes first, so that its objects let go of their textures while these still
        // exist.
        if (world) world_builder::FreeWorld(world);
        while (list->Count()) list->At(0)->Destroy();
        // Destroying a texture takes it out of its list, which is what ends these loops.
        for (O_TextureList* l : extraLists) {
            while (l->Count()) l->At(0)->Destroy();
            l->Free();
        }
        pictureTextures->Free();
        sharedTextures->Free();
        sharedTextures = pictureTextures = nullptr;
        library->Destroy();
        DestroyDeviceList();
        DeleteAppPalette();
        InstallRasterServices(DefaultRasterServices());
    }
    Texture* NewTexture(const char* name, O_TextureList* in = nullptr) {
        auto* t = new Texture;
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(t->Init(in ? in : list), 0);
        t->SetName(name);
        return t;
    }
    // A texture with BMP media of a solid colour.
    Texture* BmpTexture(const char* name, uint32_t rgb = 0xFF0000) {
        Texture* t = NewTexture(name);
        // The image is loaded from disk when the texture is used, not here, so a test can remove
        // the file afterwards to make the load fail.
        O_FileStream* file = FileFor(WriteSolidBmp(name, 4, 4, rgb));
        EXPECT_EQ(t->OpenFile(file), 0);
        file->Destroy();
        return t;
    }
    static O_FileStream* FileFor(const FileSpec& spec) {
        auto* f = new O_FileStream;
        f->Init(10, 0, 0, "", "");
        f->SetFromSpec(spec);
        return f;
    }
    // The box hangs under the world's root and is freed with the world.
    O_Object3D* Box() { return world_builder::AddBox(world->root, 0, 0, 0, 2, 2, 2); }
    static bool Loaded(Texture* t) { return t->GetBitmap(0) != nullptr; }

    TextureLibrary* library = nullptr;
    O_TextureList* list = nullptr;
    std::vector<O_TextureList*> extraLists;
    O_World* world = nullptr;
};
