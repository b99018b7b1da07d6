// The renderer's sound player, for tests that also see the framework's
// sound function of the same name.
#pragma once

#include <cstdint>

using RenderSoundPlayer = void (*)(int16_t kind);
RenderSoundPlayer* RenderSoundSlot();
