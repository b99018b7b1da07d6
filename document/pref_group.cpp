/*
 * Supplies the empty base behaviour of a preference group and the owned-string helpers the groups
 * share. SerializeString moves text through a fixed buffer in both directions and lets
 * ReplaceString store a new pool copy on a read.
 */
#include "document/pref_group.h"

#include <cstring>

#include "core/fields.h"
#include "core/stream.h"
#include "platform/pool.h"

int16_t O_PrefGroup::Serialize(O_Stream*) { return 0; }

void O_PrefGroup::SetDefaults() { changed = PREF_UNCHANGED; }

void O_PrefGroup::Delete() { Destroy(); }

int16_t O_PrefGroup::ReplaceString(char** field, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(PoolAllocate(n + 1, false));
    if (!copy) return -4;
    if (n) std::memcpy(copy, text, n);
    copy[n] = 0;
    *field = copy;
    return 0;
}

void O_PrefGroup::FreeString(char** field) {
    PoolFree(*field);
    *field = nullptr;
}

int16_t O_PrefGroup::SerializeString(O_Stream* stream, char** field) {
    char text[FIELD_STRING_CAPACITY] = {};
    if (stream->GetMode() != STREAM_READ) {
        // strncpy adds no terminator when it cuts, so the zero-filled buffer must hold more than
        // 255 characters.
        if (*field) std::strncpy(text, *field, 255);
        return TransferField(stream, text, FIELD_CSTRING, sizeof text);
    }
    if (int16_t r = TransferField(stream, text, FIELD_CSTRING, sizeof text)) return r;
    // Freed only once the copy is stored.
    char* old = *field;
    if (int16_t r = ReplaceString(field, text)) return r;
    PoolFree(old);
    return 0;
}
