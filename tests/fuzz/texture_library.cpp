// Reads arbitrary bytes as a texture-library file, the way the program scans
// its libraries at start-up, then reads every texture's image from the file
// as its first use does: every input ends and stays in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/file_stream.h"
#include "media/media_holder.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/port_services.h"
#include "world/texture.h"
#include "world/texture_library.h"

namespace {

TextureLibrary* library = nullptr;
std::string folder;

void Start() {
    HeadlessStart(64, 64, gdi::PixelFormat::Bgrx32);
    RasterServiceTable s{};
    s.showAlert = [](const char*) {};
    InstallRasterServices(s);
    CreateAppPalette();
    BuildDeviceList();
    library = new TextureLibrary;
    library->Init();
    char pattern[] = "/tmp/zs_fuzz_tlb_XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = std::string(made ? made : "/tmp") + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (Start(), true);
    (void)started;
    std::string path = folder + "FUZZ.TLB";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    O_FileStream* file = new O_FileStream;
    file->Init(10, 0, 0, "", "");
    file->SetPathParts(folder.c_str(), "FUZZ", "TLB");
    ReadTextureLibraries(&file, 1);
    file->Destroy();
    for (int32_t i = 0; sharedTextures && i < sharedTextures->Count(); ++i) {
        Texture* t = sharedTextures->At(i);
        if (t->Hold() == 0) {
            t->GetBitmap(0);
            t->Release();
        }
    }
    FreeTextureLibraries();
    while (library->holders->Count() > 0) (*library->holders->At<O_MediaHolder*>(0))->Destroy();
    return 0;
}
