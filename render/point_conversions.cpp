/*
 * Turns view points, with y running up from the view centre, into window points with y running
 * down, and carries depth records and texture coordinates along with them. Results land in three
 * lists kept here and reused from call to call, so a returned list belongs to this code and holds
 * good only until the next conversion that writes it. The screen conversions all run through
 * ConvertToScreen, which drops repeated points and tells its callbacks which source points stayed,
 * so that the travelling lists keep in step. The plain copies go through CopyConverted and keep
 * every element.
 */
#include "render/point_conversions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/array.h"
#include "core/fixed.h"

namespace {

O_Array* screenPoints = nullptr;   // Point, grow step 8
O_Array* textureCoords = nullptr;  // Vec2, grow step 8
O_Array* depthRecords = nullptr;   // the depth records handed in, grow step 8

Point NoViewCentre() { return {0, 0}; }
// Not null at any time, since InstallViewCentreSource swaps null for the default, so it is called
// without a check.
ViewCentreSource viewCentre = &NoViewCentre;

// A list of another element size is destroyed and made anew, which ends pointers to the old one.
// The depth list needs this, as its record size comes from the caller. Null when no list can be
// made.
O_Array* Shared(O_Array*& list, int32_t elementSize) {
    if (list && list->ElementSize() != elementSize) {
        list->Destroy();
        list = nullptr;
    }
    if (!list) list = NewArray(0, elementSize, 8);
    return list;
}


// Mirrors a 16.16 v within the texture: with height 64, v = 10.0 becomes 63.0 - 10.0 = 53.0. The
// unsigned arithmetic wraps where a signed subtraction could overflow.
Fixed FlipV(Fixed v, int16_t height) {
    return Fixed(uint32_t(int32_t(height) - 1) * 65536u - uint32_t(v));
}

// Fills the shared screen-point list from n view points (pointAt(i)), walking
// forwards or backwards, dropping repeats; keep(source, kept) hears of every
// point kept, and the count kept is handed to finish. Null when a list
// cannot grow.
template <class PointAt, class Keep, class Finish>
O_Array* ConvertToScreen(int32_t n, int16_t forward, PointAt pointAt, Keep keep, Finish finish) {
    O_Array* list = Shared(screenPoints, sizeof(Point));
    // Room for all n points is made first, so the data pointer taken below stays good through the
    // loop.
    if (!list || list->SetCount(n) != 0) return nullptr;
    const Point origin = viewCentre();
    Point* out = static_cast<Point*>(list->Data());
    Point first{}, last{};
    int32_t kept = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = forward ? k : n - 1 - k;
        const Point p = pointAt(i);
        // Repeats are judged before the centre is added, so distinct points that saturate to the
        // same window point are both kept.
        if (kept > 0 && p.x == last.x && p.y == last.y) continue;
        if (kept == 0) first = p;
        last = p;
        // With the centre at (320, 240), view point (10, 20) becomes (330, 220). Sums are formed
        // in 32 bits and then clamped.
        out[kept] = {SaturateToInt16(int32_t(p.x) + origin.x), SaturateToInt16(int32_t(origin.y) - p.y)};
        keep(i, kept);
        ++kept;
    }
    // The outline closes by itself, so an end point equal to the first is dropped: A, B, C, A
    // leaves 3 points. A list of one repeated point keeps its single point.
    if (kept > 1 && last.x == first.x && last.y == first.y) --kept;
    list->SetCount(kept);
    if (!finish(kept)) return nullptr;
    return list;
}

// A copy of the list's elements when it is the shared list about to be
// rewritten; otherwise the list's own block.
template <class T>
const T* Stable(const O_Array* source, const O_Array* shared, std::vector<T>* copy) {
    // Resizing and writing the shared list would destroy a source that is that same list, above
    // all when walking backwards. The copy must outlive the returned pointer.
    const T* data = static_cast<const T*>(source->Data());
    if (source != shared) return data;
    copy->assign(data, data + source->Count());
    return copy->data();
}

// x is the low half and y the high half, both signed: 0x0005FFFE gives (-2, 5).
Point Unpack(uint32_t packed) { return {int16_t(packed & 0xFFFF), int16_t(packed >> 16)}; }

// The depth records and coordinates that travel with the kept points.
struct TexturedLists {
    O_Array* depths = nullptr;
    O_Array* coords = nullptr;
    const O_Array* depthSource = nullptr;
    const Vec2* coordSource = nullptr;
    int16_t height = 0;

    // Both lists are sized for all n points, so Keep can write any slot; Finish trims them to the
    // count kept.
    bool Prepare(const O_Array* depthList, const O_Array* coordList, int32_t n) {
        depthSource = depthList;
        depths = Shared(depthRecords, depthList->ElementSize());
        coords = Shared(textureCoords, sizeof(Vec2));
        coordSource = static_cast<const Vec2*>(coordList->Data());
        return depths && coords && depths->SetCount(n) == 0 && coords->SetCount(n) == 0;
    }
    // The two indices differ for faces, where depths go by vertex and coordinates by corner. Depth
    // records are copied as raw bytes, their size being known only at run time.
    void Keep(int32_t depthIndex, int32_t coordIndex, int32_t kept) {
        std::memcpy(depths->ElementAt(kept), depthSource->ElementAt(depthIndex), size_t(depths->ElementSize()));
        Vec2 c = coordSource[coordIndex];
        c.y = FlipV(c.y, height);
        coords->Set(kept, &c);
    }
    bool Finish(int32_t kept) { return depths->SetCount(kept) == 0 && coords->SetCount(kept) == 0; }
};

// Fills the shared list with one converted element per source element.
template <class T, class Convert>
O_Array* CopyConverted(O_Array*& shared, const O_Array* points, int16_t reverse, Convert convert) {
    O_Array* list = Shared(shared, sizeof(T));
    if (!list) return nullptr;
    const int32_t n = points ? points->Count() : 0;
    std::vector<T> own;
    // Must come before SetCount, which may disturb the elements when the source is the shared list
    // itself.
    const T* source = n ? Stable<T>(points, list, &own) : nullptr;
    if (list->SetCount(n) != 0) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        T element = convert(source[i]);
        list->Set(reverse ? n - 1 - i : i, &element);
    }
    return list;
}

}  // namespace

// Null brings back the default centre (0, 0). The returned source lets the caller restore the
// earlier one.
ViewCentreSource InstallViewCentreSource(ViewCentreSource source) {
    ViewCentreSource previous = viewCentre;
    viewCentre = source ? source : &NoViewCentre;
    return previous;
}

Point CurrentViewCentre() { return viewCentre(); }

O_Array* PointsToScreen(const O_Array* points, int16_t forward) {
    if (!points) return nullptr;
    std::vector<Point> own;
    const Point* p = Stable<Point>(points, screenPoints, &own);
    return ConvertToScreen(
        points->Count(), forward, [p](int32_t i) { return p[i]; }, [](int32_t, int32_t) {},
        [](int32_t) { return true; });
}

O_Array* IndexedPointsToScreen(const O_Array* projected, const O_Array* indices, int16_t forward) {
    if (!projected || !indices) return nullptr;
    const uint32_t* packed = static_cast<const uint32_t*>(projected->Data());
    const int16_t* index = static_cast<const int16_t*>(indices->Data());
    const int32_t count = projected->Count();
    // An index outside the projected points would read past them; it stands
    // at the view centre instead.
    return ConvertToScreen(
        indices->Count(), forward,
        [=](int32_t i) { return index[i] >= 0 && index[i] < count ? Unpack(packed[index[i]]) : Point{0, 0}; },
        [](int32_t, int32_t) {}, [](int32_t) { return true; });
}

// Converts only as many points as the shortest of the three lists holds. The out pointers are left
// unwritten when an input is null or the lists cannot be prepared.
O_Array* TexturedPointsToScreen(const O_Array* points, const O_Array* depths, const O_Array* coords,
                                int16_t textureHeight, int16_t forward, O_Array** outDepths,
                                O_Array** outCoords) {
    if (!points || !depths || !coords) return nullptr;
    const int32_t n = std::min({points->Count(), depths->Count(), coords->Count()});
    TexturedLists lists;
    lists.height = textureHeight;
    if (!lists.Prepare(depths, coords, n)) return nullptr;
    std::vector<Point> own;
    const Point* p = Stable<Point>(points, screenPoints, &own);
    O_Array* result = ConvertToScreen(
        n, forward, [p](int32_t i) { return p[i]; },
        [&](int32_t i, int32_t kept) { lists.Keep(i, i, kept); },
        [&](int32_t kept) { return lists.Finish(kept); });
    *outDepths = lists.depths;
    *outCoords = lists.coords;
    return result;
}

// Success shows in outPoints alone: the other two may be set even when the conversion itself gave
// null.
void ProjectFaceVertices(const O_Array* projected, const O_Array* depths, const O_Array* coords,
                         const O_Array* indices, int16_t textureHeight, int16_t forward,
                         O_Array** outPoints, O_Array** outDepths, O_Array** outCoords) {
    *outPoints = *outDepths = *outCoords = nullptr;
    if (!projected || !depths || !coords || !indices) return;
    const uint32_t* packed = static_cast<const uint32_t*>(projected->Data());
    const int16_t* index = static_cast<const int16_t*>(indices->Data());
    // The smaller count bounds the indices, as each one is used in both the projected points and
    // the depths.
    const int32_t vertexCount = std::min(projected->Count(), depths->Count());
    const int32_t n = std::min(indices->Count(), coords->Count());
    // A side naming a vertex that does not exist is left out whole.
    for (int32_t i = 0; i < n; ++i)
        if (index[i] < 0 || index[i] >= vertexCount) return;
    TexturedLists lists;
    lists.height = textureHeight;
    if (!lists.Prepare(depths, coords, n)) return;
    *outPoints = ConvertToScreen(
        n, forward, [=](int32_t i) { return Unpack(packed[index[i]]); },
        [&](int32_t i, int32_t kept) { lists.Keep(index[i], i, kept); },
        [&](int32_t kept) { return lists.Finish(kept); });
    *outDepths = lists.depths;
    *outCoords = lists.coords;
}

// A nonzero reverse turns the order round, the opposite sense to forward above. Null points give
// an empty list, not null.
O_Array* CopyPointsToScratch(const O_Array* points, int16_t reverse) {
    return CopyConverted<Point>(screenPoints, points, reverse, [](Point p) { return p; });
}

O_Array* FixedPointsToRaster(const O_Array* points, int16_t height, int16_t reverse) {
    return CopyConverted<Vec2>(textureCoords, points, reverse,
                               [height](Vec2 p) { return Vec2{p.x, FlipV(p.y, height)}; });
}

// The depth list is not made here, because its element size is known only once records are handed
// in. Returns 0, or -4 when a list cannot be made.
int16_t PointConversionStartup() {
    bool made = Shared(screenPoints, sizeof(Point)) && Shared(textureCoords, sizeof(Vec2));
    return made ? 0 : -4;
}

// The pointers are cleared as well, so a later conversion makes fresh lists and a second call does
// nothing.
void FreePointConversionLists() {
    for (O_Array** list : {&screenPoints, &textureCoords, &depthRecords}) {
        if (*list) (*list)->Destroy();
        *list = nullptr;
    }
}
