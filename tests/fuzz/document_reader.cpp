// Reads arbitrary bytes as a native 3-D document into a design world and a
// preferences set, with the design document's chunks ("CRED", "LAYR",
// "TRAC"): every read ends
// with a result, and whatever it kept writes out again.
#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/stream.h"
#include "design/design_chunks.h"
#include "design/design_object.h"
#include "document/native_format.h"
#include "document/preferences.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "world/world.h"

namespace {

// Each input goes through SerializeDocument twice over the same parts, world and preferences: once
// from a stream holding the bytes, once into an empty stream. FormatOf builds the format afresh
// for both passes and points its callbacks at the design chunk functions. The first result is
// ignored, since bad bytes may be refused, but the second must be 0. The screen lasts for the
// whole process, while the document's objects are built anew per input.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void Screen() {
    static bool started = false;
    if (started) return;
    HeadlessStart(64, 32, gdi::PixelFormat::Bgrx32);
    CreateAppPalette();
    BuildDeviceList();
    started = true;
}

// The stream is filled in write mode and then rewound, since writing leaves the position at the
// end. The caller must Destroy it.
O_Stream* Reader(const uint8_t* data, size_t size) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (size) s->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

DocumentFormat FormatOf(DesignDocumentParts* parts, O_World* world, O_Preferences* preferences) {
    DocumentFormat f{};
    f.document = parts;
    f.root = world->root;
    f.preferences = preferences;
    // The casts hold only while d is the pointer stored in f.document.
    f.writeHeadChunks = [](void* d, O_Stream* s) { return WriteCredits(static_cast<DesignDocumentParts*>(d), s); };
    f.writeTailChunks = [](void* d, O_Stream* s) { return WriteLayers(static_cast<DesignDocumentParts*>(d), s); };
    f.readExtraChunk = [](void* d, O_Stream* s, uint32_t tag) {
        return ReadDesignChunk(static_cast<DesignDocumentParts*>(d), s, tag);
    };
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    Screen();
    O_DesignWorld* world = new O_DesignWorld;
    if (world->Init(nullptr) != 0) return 0;
    O_Preferences* preferences = NewPreferences();
    if (!preferences) return 0;
    DesignDocumentParts parts{};
    if (DesignPartsInit(&parts, nullptr) != 0) return 0;
    O_DesignObject* container = O_DesignObject::New();
    container->Init(world);
    container->MakePlaceholder();
    O_Object3D::AttachChild(world->root, container);
    parts.traceContainer = container;

    O_Stream* s = Reader(data, size);
    DesignChunksBeginRead(&parts);
    SerializeDocument(FormatOf(&parts, world, preferences), s);
    s->Destroy();

    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    // A read that stopped early must still leave parts, world and preferences in a state that can
    // be written.
    Check(SerializeDocument(FormatOf(&parts, world, preferences), out) == 0);
    out->Destroy();

    // The parts go before the world, because traceContainer points at an object in the world's
    // tree.
    DesignPartsDestroy(&parts);
    DeletePreferences(preferences);
    world->Delete();
    return 0;
}
