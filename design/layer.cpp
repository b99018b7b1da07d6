/*
 * Holds a layer's name, colour and state flags, moves them to and from a stream, and paints the
 * layer's row in the list pane. In memory the states share one flag word; in files they use
 * another word in which most meanings are inverted, so Serialize converts on the way through
 * FileFlags and FlagsFromFile. Row drawing measures upwards from rowBottom, which must be set
 * before a row is painted. SetSelected clears the row, calls DrawRow, and inverts the result when
 * the row is selected.
 */
#include "design/layer.h"

#include <cstring>

#include "core/fields.h"
#include "core/stream.h"
#include "design/ortho_view.h"
#include "raster/port_services.h"

void O_Layer::Init(const char* text) {
    document = nullptr;
    flags = LAYER_NEW_FLAGS;
    colour = {0, 0, 0};
    name[0] = 0;
    if (text) {
        size_t n = strnlen(text, LAYER_NAME_CAPACITY - 1);
        memcpy(name, text, n);
        name[n] = 0;
    }
}

void O_Layer::GetName(char* out, int32_t capacity) const {
    if (!out || capacity <= 0) return;
    size_t n = strnlen(name, LAYER_NAME_CAPACITY - 1);
    // One byte is reserved for the terminator, so a capacity of 1 yields an empty string.
    if (n > size_t(capacity - 1)) n = size_t(capacity - 1);
    memcpy(out, name, n);
    out[n] = 0;
}

void O_Layer::SetFlag(uint16_t bits, int16_t on) {
    if (on)
        flags |= bits;
    else
        flags &= uint16_t(~bits);
}

// A new layer's 0x1C (features, rendered, colours objects) becomes 0x0E: not locked, not hidden,
// features. FlagsFromFile turns 0x0E back into 0x1C. LAYER_TRACE has no bit in the file word, so
// it does not survive a save.
uint16_t O_Layer::FileFlags() const {
    uint16_t word = 0;
    if (!(flags & LAYER_COLOURS_OBJECTS)) word |= LAYER_FILE_OWN_COLOURS;
    if (!(flags & LAYER_LOCKED)) word |= LAYER_FILE_NOT_LOCKED;
    if (!(flags & LAYER_HIDDEN)) word |= LAYER_FILE_NOT_HIDDEN;
    if (flags & LAYER_FEATURES) word |= LAYER_FILE_FEATURES;
    if (!(flags & LAYER_RENDERED)) word |= LAYER_FILE_NOT_RENDERED;
    return word;
}

uint16_t O_Layer::FlagsFromFile(uint16_t word) {
    uint16_t f = 0;
    if (!(word & LAYER_FILE_OWN_COLOURS)) f |= LAYER_COLOURS_OBJECTS;
    if (!(word & LAYER_FILE_NOT_LOCKED)) f |= LAYER_LOCKED;
    if (!(word & LAYER_FILE_NOT_HIDDEN)) f |= LAYER_HIDDEN;
    if (word & LAYER_FILE_FEATURES) f |= LAYER_FEATURES;
    if (!(word & LAYER_FILE_NOT_RENDERED)) f |= LAYER_RENDERED;
    return f;
}

int16_t O_Layer::Serialize(O_Stream* stream) {
    // The word is filled before the transfer, so the same code serves both directions: writing
    // sends it, reading overwrites it. The first nonzero result skips the remaining fields, and
    // flags change only after a complete read.
    uint16_t word = FileFlags();
    int16_t result = TransferField(stream, name, FIELD_CSTRING, LAYER_NAME_CAPACITY);
    if (result == 0) result = TransferField(stream, &colour, FIELD_COLOR);
    if (result == 0) result = stream->TransferValue(&word, VALUE_WORD);
    // The saved states come back with the layer: locked, hidden, not rendered
    // and own colours survive a reopen.
    if (result == 0 && stream->GetMode() == STREAM_READ) flags = FlagsFromFile(word);
    return result;
}

void O_Layer::Delete() { Destroy(); }

void O_Layer::SetSelected(int16_t flag) {
    selected = flag;
    // The row is erased and drawn again, inverted across the pane's width
    // when selected.
    const Rect row{0, int16_t(rowBottom - LAYER_ROW_HEIGHT), LAYER_ROW_WIDTH, rowBottom};
    drawing::SetPenMode(PEN_COPY);
    drawing::SetFillPattern(PATTERN_SOLID);
    drawing::SetForeColor(COLOUR_WHITE);
    drawing::PaintRect(row);
    DrawRow();
    if (flag) {
        drawing::SetForeColor(COLOUR_BLACK);
        // Black in not-xor mode inverts each pixel under the rectangle. Copy mode is put back
        // afterwards so that later drawing is not inverted as well.
        drawing::SetPenMode(PEN_NOT_XOR);
        drawing::PaintRect(row);
        drawing::SetPenMode(PEN_COPY);
    }
}

void O_Layer::RowRect(Rect* out) const {
    out->left = 8;
    out->top = int16_t(rowBottom - LAYER_ROW_HEIGHT);
    out->bottom = rowBottom;
}

void O_Layer::DrawRow() {
    const int16_t y = rowBottom;
    const Rect sample{0, int16_t(y - LAYER_ROW_HEIGHT), 8, y};
    if (ScreenDepth() >= 4) drawing::SetForeColor(colour);
    drawing::SetFillPattern((flags & LAYER_LOCKED) ? PATTERN_CHECKER : PATTERN_SOLID);
    if (flags & LAYER_HIDDEN)
        drawing::FrameRect(sample);
    else
        drawing::PaintRect(sample);
    // A layer kept out of rendering shows a framed white hole in its colour sample: the 8 x 13
    // sample leaves an inner 4 x 9 rectangle.
    if (!(flags & LAYER_RENDERED)) {
        const Rect inner{int16_t(sample.left + 2), int16_t(sample.top + 2), int16_t(sample.right - 2),
                         int16_t(sample.bottom - 2)};
        drawing::SetFillPattern(PATTERN_SOLID);
        drawing::SetForeColor(COLOUR_WHITE);
        drawing::PaintRect(inner);
        drawing::SetForeColor(COLOUR_BLACK);
        drawing::FrameRect(inner);
    }
    drawing::SetForeColor(COLOUR_BLACK);
    drawing::SetFillPattern(PATTERN_SOLID);
    drawing::SetTextFont(2, 9, 0);
    drawing::DrawTextAt(name, int32_t(strnlen(name, LAYER_NAME_CAPACITY - 1)), 10, int16_t(y - LAYER_ROW_HEIGHT));
    drawing::SetTextFont(0, 12, 0);
}
