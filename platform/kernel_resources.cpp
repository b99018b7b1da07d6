// The program's resources, found by type and name.
#include "platform/kernel.h"

#include <cstdint>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The strings are kept in the form Key gives them; data is only pointed to, never copied or freed.
struct Resource {
    std::string type, name;  // "#n" for numbers
    const void* data;
    size_t bytes;
};

std::vector<Resource>& Table() {
    static std::vector<Resource> t;
    return t;
}

// Pointer values up to 0xFFFF are numbers, not addresses: 5 becomes "#5", so the string "#5" names
// the same resource. A null name becomes "#0".
std::string Key(LPCSTR s) {
    if (uintptr_t(s) <= 0xFFFF) return "#" + std::to_string(uintptr_t(s));
    return s;
}

// Handles: HRSRC and HGLOBAL are the table index + this base.
constexpr HANDLE BASE = 0x5000;

// Turns a handle back into its entry: 0x5003 is entry 3. The pointer should not be kept, since a
// later RegisterResource may move the entries.
const Resource* At(HANDLE h) {
    if (h < BASE) return nullptr;
    size_t i = size_t(h - BASE);
    return i < Table().size() ? &Table()[i] : nullptr;
}

}  // namespace

bool RegisterResource(LPCSTR type, LPCSTR name, const void* data, size_t bytes) {
    if (!type || !data) return false;
    std::string t = Key(type), n = Key(name);
    for (const Resource& r : Table())
        if (strcasecmp(r.type.c_str(), t.c_str()) == 0 && strcasecmp(r.name.c_str(), n.c_str()) == 0) return false;
    // At most 0x1000 entries keep the handles within 0x5000 to 0x5FFF.
    if (Table().size() >= 0x1000) return false;
    Table().push_back(Resource{t, n, data, bytes});
    return true;
}

HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type) {
    if (!type) return 0;
    std::string t = Key(type), n = Key(name);
    for (size_t i = 0; i < Table().size(); ++i) {
        const Resource& r = Table()[i];
        if (strcasecmp(r.type.c_str(), t.c_str()) == 0 && strcasecmp(r.name.c_str(), n.c_str()) == 0)
            return HRSRC(BASE + i);
    }
    return 0;
}

// Loading copies nothing: the HGLOBAL has the same value as the HRSRC.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return At(resource) ? HGLOBAL(resource) : 0; }

void* LockResource(HGLOBAL resource) {
    const Resource* r = At(resource);
    return r ? const_cast<void*>(r->data) : nullptr;
}

BOOL UnlockResource(HGLOBAL resource) { return At(resource) ? TRUE : FALSE; }
// Checks the handle and releases nothing, so a pointer from LockResource stays good afterwards.
BOOL FreeResource(HGLOBAL resource) { return At(resource) ? TRUE : FALSE; }

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    const Resource* r = At(resource);
    return r ? DWORD(r->bytes) : 0;
}
