#include "core/utilities.h"

#include "core/object.h"

void CToPString(char* buffer) {
    if (!buffer) return;
    size_t length = strlen(buffer);
    if (length > 255) length = 255;
    memmove(buffer + 1, buffer, length);
    buffer[0] = char(uint8_t(length));
}

void PToCString(char* buffer) {
    if (!buffer) return;
    size_t length = uint8_t(buffer[0]);
    memmove(buffer, buffer + 1, length);
    buffer[length] = 0;
}

namespace {

// Moves [low, high) by the same amount so that it starts at or after min,
// then ends at or before max; when it is too long the max edge wins.
void KeepSpanInside(int16_t& low, int16_t& high, int16_t min, int16_t max) {
    if (low < min) {
        int32_t shift = min - low;
        low = int16_t(low + shift);
        high = int16_t(high + shift);
    }
    if (high > max) {
        int32_t shift = high - max;
        low = int16_t(low - shift);
        high = int16_t(high - shift);
    }
}

}  // namespace

void KeepRectInside(Rect& rect, const Rect& bounds) {
    KeepSpanInside(rect.top, rect.bottom, bounds.top, bounds.bottom);
    KeepSpanInside(rect.left, rect.right, bounds.left, bounds.right);
}

void PlaceBesideRect(Rect& rect, const Rect& bounds, const Rect& anchor) {
    int32_t w = rect.right - rect.left;
    int32_t h = rect.bottom - rect.top;
    // The tests on the right and below count one pixel more than those on the
    // left and above, so the pop-up may overlap the anchor by a pixel.
    Rect area = bounds;
    if (bounds.right - anchor.right + 1 > w) {
        area.left = int16_t(anchor.right + 1);
    } else if (anchor.left - 1 - bounds.left > w) {
        area.right = int16_t(anchor.left - 1);
    } else if (bounds.bottom - anchor.bottom + 1 > h) {
        area.top = int16_t(anchor.bottom + 1);
    } else if (anchor.top - 1 - bounds.top > h) {
        area.bottom = int16_t(anchor.top - 1);
    }
    KeepRectInside(rect, area);
}

void NoOpHook(const void*, const void*) {}

uint16_t ColorBrightness(uint16_t red, uint16_t green, uint16_t blue) {
    return uint16_t((uint32_t(red) + green + blue + 0x8000) >> 2);
}

uint16_t ColorBrightness(const Colour& colour) {
    return ColorBrightness(colour.red, colour.green, colour.blue);
}

void FreeObject(O_Object* object) { O_Object::operator delete(object); }
