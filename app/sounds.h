// The program's two sounds, WAV data in resources of type "snd": the click
// of buttons and list selections, and the bump of the Observer against a
// wall. Other kinds beep; a missing resource is simply not played.
#pragma once

#include <cstdint>

constexpr int16_t SOUND_CLICK = 128;  // resource ids
constexpr int16_t SOUND_BUMP = 129;

constexpr int16_t SOUND_KIND_CLICK = 0;
constexpr int16_t SOUND_KIND_WARNING = 1;
constexpr int16_t SOUND_KIND_BUMP = 2;

void LoadSounds();
void PlaySoundKind(int16_t kind);
void FreeSounds();
// 1 when the resource of the id was found and locked.
int16_t SoundLoaded(int16_t id);
