// Text helpers shared by the file stream's source files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/file_stream.h"

namespace file_text {
// Copies in (null counts as empty) when it fits with its terminator; false
// and nothing written otherwise.
bool CopyBounded(char* out, const char* in, size_t size);
// The first four characters, most significant first, zero-filled.
uint32_t CodeFromText(const char* text);
// The letters of a code up to its first zero byte (at most 3 kept).
void TextFromCode(uint32_t code, char out[FILE_EXT_SIZE]);
}  // namespace file_text
