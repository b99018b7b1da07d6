/*
 * Keeps the click and the bump locked in memory from LoadSounds to FreeSounds, so playing one
 * needs no loading. Both are found through AppInstance(), which must be set first.
 */
#include "app/sounds.h"

#include <initializer_list>

#include "app/application.h"
#include "platform/kernel.h"
#include "platform/sound.h"
#include "platform/user.h"

namespace {

struct LoadedSound {
    HGLOBAL handle;
    const void* data;
};

LoadedSound sounds[2] = {};

// An id other than SOUND_BUMP selects the click's slot.
LoadedSound& Slot(int16_t id) { return sounds[id == SOUND_BUMP ? 1 : 0]; }

// SND_ASYNC returns while the sound still plays from this memory, so the resource must stay locked
// meanwhile. Null data is silent, without a beep.
void Play(const LoadedSound& s) {
    if (s.data) sndPlaySound(static_cast<LPCSTR>(s.data), SND_ASYNC | SND_MEMORY);
}

}  // namespace

void LoadSounds() {
    for (int16_t id : {SOUND_CLICK, SOUND_BUMP}) {
        LoadedSound& s = Slot(id);
        s = LoadedSound{0, nullptr};
        if (HRSRC r = FindResource(AppInstance(), MAKEINTRESOURCE(uintptr_t(id)), "snd"))
            s.handle = LoadResource(AppInstance(), r);
    }
    for (int16_t id : {SOUND_CLICK, SOUND_BUMP}) {
        LoadedSound& s = Slot(id);
        s.data = s.handle ? LockResource(s.handle) : nullptr;
    }
}

void PlaySoundKind(int16_t kind) {
    if (kind == SOUND_KIND_CLICK) Play(Slot(SOUND_CLICK));
    else if (kind == SOUND_KIND_BUMP) Play(Slot(SOUND_BUMP));
    else MessageBeep(UINT(-1));
}

void FreeSounds() {
    for (LoadedSound& s : sounds) {
        if (s.handle) {
            UnlockResource(s.handle);
            FreeResource(s.handle);
        }
        s = LoadedSound{0, nullptr};
    }
}

int16_t SoundLoaded(int16_t id) { return Slot(id).data ? 1 : 0; }
