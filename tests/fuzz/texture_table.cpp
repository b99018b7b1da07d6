// Reads arbitrary bytes as object texture references followed by a texture
// table, the way a document is read, into a list that already holds a used
// texture: every input ends, and the counters stay consistent.
#include <cstddef>
#include <cstdint>

#include "core/stream.h"
#include "media/media_holder.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/port_services.h"
#include "world/object3d.h"
#include "world/texture.h"
#include "world/texture_library.h"
#include "world/texture_refs.h"
#include "world/world.h"

namespace {

// One library serves the whole process, while the texture list, world and four objects are made
// per input. Chunks from the stream either give texture references to an object or load the
// texture table into the list. Use counters are checked twice: against the user lists after
// reading, and against zero once the objects are gone. The textures and holders are then destroyed
// so that the next input starts without them.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

TextureLibrary* library = nullptr;

void Start() {
    HeadlessStart(64, 64, gdi::PixelFormat::Bgrx32);
    RasterServiceTable s{};
    s.showAlert = [](const char*) {};
    InstallRasterServices(s);
    CreateAppPalette();
    BuildDeviceList();
    library = new TextureLibrary;
    library->Init();
    sharedTextures = NewTextureList();
    pictureTextures = NewTextureList();
}

// Every entry's counter agrees with its list.
void CheckCounts(Texture* t) {
    // A user may be listed without being counted, so the flags are summed rather than the list
    // lengths.
    int32_t counted = 0;
    for (O_Array* users : {t->objectUsers, t->surfaceUsers, t->featureUsers})
        for (int32_t i = 0; i < users->Count(); ++i) counted += users->At<TextureUser>(i)->counted ? 1 : 0;
    Check(counted == t->useCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression runs Start once, when the first input arrives, and yields true for the
    // static.
    static bool started = (Start(), true);
    (void)started;
    O_TextureList* list = NewTextureList();
    auto* present = new Texture;
    present->Init(list);
    present->SetName("present");
    present->MakePictMedia();

    O_World* world = new O_World;
    world->Init(nullptr);
    O_Object3D* objects[4];
    for (O_Object3D*& o : objects) {
        o = world->CreateObject();
        o->Init(world);
        O_Object3D::AttachChild(world->root, o);
    }
    // This gives the texture a user before any byte is read. The reading loop starts at object 1,
    // so it leaves this object alone.
    objects[0]->SetTexture(present, SIDE_INSIDE);

    O_Stream* stream = new O_Stream;
    stream->Init(STREAM_WRITE);
    if (size) stream->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
    // The library works on this stream and list until Clear, which must come before the stream is
    // destroyed.
    library->Bind(stream, list);
    int next = 1;
    while (uint32_t tag = stream->ReadChunkHeader()) {
        // Objects 1 to 3 take one chunk each; a fourth such chunk is passed over.
        if (tag == 0x504C5458 && next < 4) SerializeObjectTextures(objects[next++], stream);  // "PLTX"
        if (tag == TXTB_TAG) library->SerializeTextures(stream);
        // EndChunk also runs for tags that were not handled, so the next header is looked for
        // after the chunk's body.
        stream->EndChunk();
    }
    library->Clear(stream);
    stream->Destroy();

    for (int32_t i = 0; i < list->Count(); ++i) {
        CheckCounts(list->At(i));
        // File ids have meaning only while one stream is read, so none may remain after Clear.
        Check(list->At(i)->fileId == TEXTURE_NO_ID);
    }
    for (O_Object3D* o : objects) {
        if (o->parent) O_Object3D::DetachChild(o->parent, o);
        o->Destroy();
    }
    world->Delete();
    // With the objects and the world gone, a count above zero would mean a use that was never
    // given back.
    for (int32_t i = 0; i < list->Count(); ++i) Check(list->At(i)->useCount == 0);
    while (list->Count()) list->At(0)->Destroy();
    list->Free();
    pictureTextures->SetCount(0);
    // Holders live until exit in the program; here each input starts afresh.
    while (library->holders->Count() > 0) (*library->holders->At<O_MediaHolder*>(0))->Destroy();
    return 0;
}
