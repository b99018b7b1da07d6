/*
 * Creates ruler marks with known values and moves their stored fields through a stream in one
 * fixed order.
 */
#include "document/ruler_mark.h"

#include "core/fields.h"
#include "core/stream.h"

int16_t O_RulerMark::Serialize(O_Stream* stream) {
    if (int16_t r = TransferField(stream, &position, FIELD_LONG)) return r;
    if (int16_t r = stream->TransferValue(&axis, VALUE_WORD)) return r;
    if (int16_t r = TransferField(stream, &colour, FIELD_COLOR)) return r;
    // Reading leaves endPosition as it was, so a fresh mark keeps the 0 from Init.
    if (stream->GetMode() == STREAM_READ) kind = MARK_POINT;
    return 0;
}

void O_RulerMark::Init() {
    position = 0;
    endPosition = 0;
    colour = {0, 0, 0};
    axis = 0;
    kind = MARK_POINT;
}

O_RulerMark* O_RulerMark::New() {
    O_RulerMark* mark = new O_RulerMark;
    if (mark) mark->Init();
    return mark;
}
