// The layer's sound: WAV data played through the backend (silent headless).
#pragma once

#include "platform/types.h"

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;
constexpr UINT SND_LOOP = 0x0008;
constexpr UINT SND_NOSTOP = 0x0010;

// With SND_MEMORY, sound points at a whole WAV file in memory (its length is
// read from the RIFF header); otherwise it names a file. A null sound stops.
// FALSE when the data is not a WAV file.
BOOL sndPlaySound(LPCSTR sound, UINT flags);
