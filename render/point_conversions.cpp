#include "render/point_conversions.h"

#include <vector>

#include "core/array.h"
#include "core/fixed.h"
#include "core/types.h"

namespace {

O_Array* screenPoints = nullptr;   // Point, grow step 8
O_Array* textureCoords = nullptr;  // Vec2, grow step 8

O_Array* Shared(O_Array*& list, int32_t elementSize) {
    if (!list) list = NewArray(0, elementSize, 8);
    return list;
}

// Fills the shared list with one converted element per source element.
template <class T, class Convert>
O_Array* CopyConverted(O_Array*& shared, const O_Array* points, int16_t reverse, Convert convert) {
    O_Array* list = Shared(shared, sizeof(T));
    if (!list) return nullptr;
    const int32_t n = points ? points->Count() : 0;
    // The shared list handed back as the source is read whole before it is written.
    std::vector<T> own;
    if (points == list)
        for (int32_t i = 0; i < n; ++i) own.push_back(*points->At<T>(i));
    if (list->SetCount(n) != 0) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        T element = convert(own.empty() ? *points->At<T>(i) : own[size_t(i)]);
        list->Set(reverse ? n - 1 - i : i, &element);
    }
    return list;
}

}  // namespace

O_Array* CopyPointsToScratch(const O_Array* points, int16_t reverse) {
    return CopyConverted<Point>(screenPoints, points, reverse, [](Point p) { return p; });
}

O_Array* FixedPointsToRaster(const O_Array* points, int16_t height, int16_t reverse) {
    const Fixed bottom = Fixed(uint32_t(int32_t(height) - 1) << 16);
    return CopyConverted<Vec2>(textureCoords, points, reverse, [bottom](Vec2 p) {
        return Vec2{p.x, Fixed(uint32_t(bottom) - uint32_t(p.y))};
    });
}

void FreePointConversionLists() {
    if (screenPoints) screenPoints->Destroy();
    if (textureCoords) textureCoords->Destroy();
    screenPoints = textureCoords = nullptr;
}
