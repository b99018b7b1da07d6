// O_MovieFile: a file stream that also carries a movie handle, for the
// movie formats whose output goes through a movie library rather than the
// stream itself. No movie library is present in this system: the movie
// opens answer that nothing can be written and the closes do nothing, so
// the export code sees an unopened movie and writes nothing.
#pragma once

#include <cstdint>

#include "app/file_stream.h"

class O_MovieFile : public O_FileStream {
public:
    // The stream's Init with the type and creator of the movie kind.
    int16_t InitMovie(int16_t modeWord, uint32_t typeCode, uint32_t creatorCode, const char* filter,
                      const char* title);
    int16_t InitAvi(int16_t modeWord, uint32_t typeCode, uint32_t creatorCode, const char* filter,
                    const char* title);
    // -1: no movie output.
    int16_t OpenMovie(int16_t mode);
    // 0.
    int16_t CloseMovie();
    // The handle word: 0, no movie is ever open.
    int16_t OpenAvi(int16_t mode);
    int16_t CloseAvi();
    // Closes what is open and destroys the stream.
    void FreeMovie();

    int16_t movieHandle = 0;
};
