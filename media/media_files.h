// What the media need of file streams beyond the stream operations.
#pragma once

#include <cstdint>

class O_Stream;

constexpr int32_t MEDIA_NAME_BYTES = 80;

// The file's name and extension when the stream is a file stream, else empty.
void StreamFileName(O_Stream* stream, char* out, int32_t size);

// The message (its %s the stream's file name) formatted into 320 bytes and
// shown with one OK button.
void ShowStreamAlert(O_Stream* stream, const char* format);
