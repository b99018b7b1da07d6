/*
 * Clears the movie handle and leaves the rest of the setup to the file stream's Init; the movie
 * opens and closes touch no file.
 */
#include "media/movie_file.h"

int16_t O_MovieFile::InitMovie(int16_t modeWord, uint32_t typeCode, uint32_t creatorCode, const char* filter,
                               const char* title) {
    movieHandle = 0;
    return Init(modeWord, typeCode, creatorCode, filter, title);
}

int16_t O_MovieFile::InitAvi(int16_t modeWord, uint32_t typeCode, uint32_t creatorCode, const char* filter,
                             const char* title) {
    return InitMovie(modeWord, typeCode, creatorCode, filter, title);
}

int16_t O_MovieFile::OpenMovie(int16_t) { return -1; }

int16_t O_MovieFile::CloseMovie() { return 0; }

// Ignores the mode and hands back the handle, 0 since InitMovie.
int16_t O_MovieFile::OpenAvi(int16_t) { return movieHandle; }

int16_t O_MovieFile::CloseAvi() { return movieHandle; }

void O_MovieFile::FreeMovie() { Destroy(); }
