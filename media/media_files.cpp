/*
 * Finds the file name behind a stream and builds alert messages around it.
 */
#include "media/media_files.h"

#include <cstdio>

#include "app/file_stream.h"
#include "raster/port_services.h"

void StreamFileName(O_Stream* stream, char* out, int32_t size) {
    if (size <= 0) return;
    out[0] = 0;
    // The kind check guards the cast: other streams leave the name empty.
    if (stream && stream->Kind() == STREAM_KIND_FILE) static_cast<O_FileStream*>(stream)->GetFileName(out, size);
}

void ShowStreamAlert(O_Stream* stream, const char* format) {
    char name[MEDIA_NAME_BYTES] = "";
    StreamFileName(stream, name, sizeof name);
    char text[320];
    std::snprintf(text, sizeof text, format, name);
    ShowAlert(text);
}
