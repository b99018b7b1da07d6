// O_PrefGroup: the base of the ten groups of a preferences set. Each group
// reads and writes its own chunk body (one routine for both directions: the
// stream's mode decides), stores its built-in defaults and frees what it
// owns. Its change mark tells consumers whether to apply it: -1 means
// unchanged since the defaults were set.
#pragma once

#include <cstdint>

#include "core/object.h"

class O_Stream;

constexpr int16_t PREF_UNCHANGED = -1;

class O_PrefGroup : public O_Object {
public:
    // The group's chunk body in the stream's direction (base: nothing, 0).
    virtual int16_t Serialize(O_Stream* stream);
    // The built-in defaults; every group calls the base first (mark -1).
    virtual void SetDefaults();
    // Frees what the group owns, then the group.
    virtual void Delete();

    void SetChanged(int16_t value) { changed = value; }
    int16_t GetChanged() const { return changed; }
    // Stores a fresh pool copy of the text in *field. The old text is not
    // freed: the caller frees it where it replaces it. 0, or -4 when memory
    // ran out (the field is then left alone).
    static int16_t ReplaceString(char** field, const char* text);
    // A kind-112 string field in the stream's direction: written from a copy
    // cut to 255 characters; a read that succeeds replaces (and frees) the old
    // text, a read that fails leaves it.
    static int16_t SerializeString(O_Stream* stream, char** field);
    static void FreeString(char** field);

    int16_t changed = PREF_UNCHANGED;
};
