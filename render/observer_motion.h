// Walking the Observer: steps relative to where it looks and turns by byte
// angles (O_RenderContext::Move), and the same stopped by walls
// (O_RenderContext::MoveWithCollision), which casts a ray from the old to the
// new position and pulls a blocked step back by halving (a step through the
// surface the Observer stands on is refused outright). Both operations are
// members of the render context, defined here with the step arithmetic.
#pragma once

#include <cstdint>

// The sound a blocked step makes.
constexpr int16_t SOUND_BUMP = 2;

// Who plays the bump: the framework's PlaySoundKind (silent while the sound
// is not loaded); tests put a counter in its place.
using SoundPlayer = void (*)(int16_t kind);
extern SoundPlayer WalkSoundPlayer;

// The step vector of (forward, sideways, up) at heading h, from the Q7 sine
// table: forward runs along (-sin h, cos h), sideways along (cos h, sin h).
// `narrow` forms each product plus 64 in 16 bits, as Move does (exact while
// |step| x 128 stays below 32704); otherwise in 32 bits.
void StepVector(int16_t forward, int16_t sideways, int16_t up, uint16_t heading, bool narrow, int32_t out[3]);
