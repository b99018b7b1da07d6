/*
 * Hands out the address of PlaySoundKind, so callers can replace it.
 */
#include "tests/walk/sound_slot.h"

#include "render/observer_motion.h"

RenderSoundPlayer* RenderSoundSlot() { return &PlaySoundKind; }
