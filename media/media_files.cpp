#include "media/media_files.h"

#include "app/file_stream.h"

void StreamFileName(O_Stream* stream, char* out, int32_t size) {
    if (size <= 0) return;
    out[0] = 0;
    if (stream && stream->Kind() == STREAM_KIND_FILE) static_cast<O_FileStream*>(stream)->GetFileName(out, size);
}
