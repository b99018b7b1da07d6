// Reads arbitrary bytes as a preferences FORM and as a compact chunk: every
// read ends with a result and leaves a set whose guarded values stay usable.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/stream.h"
#include "document/preferences.h"
#include "document/preferences_file.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

int16_t NoScreens(Rect*, int16_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    SetPlacementScreenSource(NoScreens);
    O_Preferences* set = NewPreferences();
    if (!set) return 0;
    for (int pass = 0; pass < 2; ++pass) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        if (size) s->Transfer(const_cast<uint8_t*>(data), int32_t(size));
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        if (pass == 0) set->Serialize(s);
        else SerializeCompactPrefs(set, s);
        s->Destroy();
    }
    Check(set->navigation->lens > 0 && set->navigation->filmWidth > 0);
    Check(std::isfinite(set->units->metresPerUnit) && set->units->metresPerUnit > 0);
    Check(set->units->unitCode <= 12);
    const Rect& r = set->exportGroup->customRect;
    Check(r.right - r.left >= 0 && r.right - r.left <= EXPORT_MAX_SIDE);
    Check(r.bottom - r.top >= 0 && r.bottom - r.top <= EXPORT_MAX_SIDE);
    // Written again whatever was read.
    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    set->Serialize(out);
    out->Destroy();
    DeletePreferences(set);
    return 0;
}
