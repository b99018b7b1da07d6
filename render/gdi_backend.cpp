#include "render/gdi_backend.h"

#include <algorithm>
#include <vector>

#include "core/fixed.h"
#include "app/drawing.h"
#include "core/array.h"
#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "render/held_spans.h"
#include "render/point_conversions.h"

namespace {

constexpr Colour MID_GREY = {0x8000, 0x8000, 0x8000};
constexpr Colour BLACK = {0, 0, 0};

O_Array* gdiOutline = nullptr;       // Point, grow step 8
O_Array* rectangleOutput = nullptr;  // Point, grow step 8
std::vector<WidePoint> rectangleA, rectangleB;

O_Array* Shared(O_Array*& list) {
    if (!list) list = NewArray(0, sizeof(Point), 8);
    return list;
}

// The points as the platform takes them, in a list kept between calls.
const std::vector<POINT>& ToPlatform(const O_Array* points) {
    static std::vector<POINT> out;
    out.clear();
    const int32_t n = points ? points->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const Point* p = points->At<Point>(i);
        out.push_back({p->x, p->y});
    }
    return out;
}

// The outline GDI draws: the caller's polygon closed by its first point when
// the set clips nothing, else the outline of the window's part of it. False
// when the polygon misses the window.
bool VisibleOutline(const O_PolySet* set, const O_Array* screen) {
    O_Array* outline = Shared(gdiOutline);
    if (!outline) return false;
    if (!set->bounded) {
        if (screen->CopyTo(outline) != 0) return false;
        if (screen->Count() > 0) outline->Append(screen->ElementAt(0));
        return true;
    }
    O_PolySet* polygon = new O_PolySet;
    if (!polygon) return false;
    if (!polygon->Init()) {
        polygon->Destroy();
        return false;
    }
    O_PolySet* visible = O_PolySet::Intersect(set, polygon->FromPolygon(screen));
    if (!visible) return false;
    TraceOutline(visible);
    O_PolySet::Delete(visible);
    return true;
}

// The outline: frame pattern and colour for the call, mid grey where the
// pattern then in force is 2, 3 or 4 (GDI lines carry no pattern), and the
// fore colour left at the fill colour or black after a grey one.
void DrawOutline(const Colour* fillColour, const Colour* frameColour, int16_t framePattern) {
    int16_t before = 0;
    if (framePattern) {
        before = GetFillPattern();
        SetFillPattern(framePattern);
    }
    if (frameColour) SetForeColor(*frameColour);
    const int16_t pattern = GetFillPattern();
    const bool grey = pattern == FILL_LIGHT || pattern == FILL_CHECKER || pattern == FILL_DARK;
    if (grey) SetForeColor(MID_GREY);
    GdiPolyline(gdiOutline);
    if (grey) SetForeColor(fillColour ? *fillColour : BLACK);
    if (framePattern) SetFillPattern(before);
}

// One Sutherland-Hodgman pass of the rectangle clipper; inside(p) keeps a
// point, cross(p, q) is the crossing of the side.
template <class Inside, class Cross>
void RectanglePass(const std::vector<WidePoint>& in, std::vector<WidePoint>* out, Inside inside, Cross cross) {
    out->clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const WidePoint &p = in[i], &q = in[(i + 1) % n];
        const bool pin = inside(p), qin = inside(q);
        if (pin) out->push_back(p);
        if (pin != qin) out->push_back(cross(p, q));
    }
}

// The crossing with the side y = s (or x = s with the roles exchanged): a
// 64-bit product, since zoomed 2-D views pass spans past 46,000, then the
// truncating division.
int32_t CrossAt(int32_t s, int32_t along0, int32_t across0, int32_t along1, int32_t across1) {
    const int64_t v = across0 + (int64_t(s) - along0) * (int64_t(across1) - across0) / (int64_t(along1) - along0);
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}


// Clips buffer A, already offset, to the rectangle relative to the centre.
O_Array* ClipRectangleBuffer(const Rect& r, Point centre) {
    O_Array* out = Shared(rectangleOutput);
    if (!out) return nullptr;
    out->SetCount(0);
    const int32_t left = r.left - centre.x, right = r.right - centre.x;
    const int32_t top = r.top - centre.y, bottom = r.bottom - centre.y;
    auto crossY = [](int32_t s) {
        return [s](const WidePoint& p, const WidePoint& q) { return WidePoint{CrossAt(s, p.y, p.x, q.y, q.x), s}; };
    };
    auto crossX = [](int32_t s) {
        return [s](const WidePoint& p, const WidePoint& q) { return WidePoint{s, CrossAt(s, p.x, p.y, q.x, q.y)}; };
    };
    RectanglePass(rectangleA, &rectangleB, [=](const WidePoint& p) { return p.y >= top; }, crossY(top));
    if (rectangleB.empty()) return out;
    RectanglePass(rectangleB, &rectangleA, [=](const WidePoint& p) { return p.y <= bottom; }, crossY(bottom));
    if (rectangleA.empty()) return out;
    RectanglePass(rectangleA, &rectangleB, [=](const WidePoint& p) { return p.x >= left; }, crossX(left));
    if (rectangleB.empty()) return out;
    RectanglePass(rectangleB, &rectangleA, [=](const WidePoint& p) { return p.x <= right; }, crossX(right));
    if (rectangleA.empty() || out->SetCount(int32_t(rectangleA.size())) != 0) return out;
    Point* o = static_cast<Point*>(out->Data());
    for (size_t i = 0; i < rectangleA.size(); ++i) o[i] = {SaturateToInt16(rectangleA[i].x), SaturateToInt16(-int64_t(rectangleA[i].y))};
    return out;
}

void StartEngine() { PolyEngineStartup(); }

// Screen points to the current filler of the target's format (raster mode)
// or to GDI; the fill pattern is the fillers' screen door.
int16_t FillScreenPoints(O_PolySet* set, O_Array* screen, uint16_t flags, int16_t fillPattern, int16_t framePattern,
                         const Colour* fillColour, const Colour* frameColour) {
    if (!set || !screen) return 0;
    // A raster fill without outline or screen door has its spans held with
    // the frame's; any other is drawn over what the frame drew before, which
    // must then be there first.
    const bool hold = set->rasterFormat && !(flags & FILL_OUTLINE) && fillPattern == 0 && HoldingSpansFor(RenderTarget);
    if (!hold) DrawHeldSpans();
    HeldFillScope held(hold);
    if (!set->rasterFormat) return FillGdi(set, screen, fillColour, frameColour, flags, 0, fillPattern, framePattern);
    if (set->bounded)
        return WindowPolygonFiller(RenderTarget, screen, fillColour, frameColour, set, flags, fillPattern);
    return FlatPolygonFiller(RenderTarget, screen, fillColour, frameColour, flags, fillPattern);
}

// Buffer A from n points, each less the offsets and the view centre.
template <class PointAt>
void LoadRectangleBuffer(int32_t n, PointAt pointAt, int32_t offsetX, int32_t offsetY, Point centre) {
    const int64_t dx = int64_t(offsetX) + centre.x, dy = int64_t(offsetY) + centre.y;
    rectangleA.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const WidePoint p = pointAt(i);
        rectangleA[size_t(i)] = {int32_t(std::clamp<int64_t>(p.x - dx, INT32_MIN, INT32_MAX)),
                                 int32_t(std::clamp<int64_t>(p.y - dy, INT32_MIN, INT32_MAX))};
    }
}

}  // namespace

int16_t FillPoints(O_PolySet* set, const O_Array* points, uint16_t flags, int16_t fillPattern,
                   int16_t framePattern, const Colour* fillColour, const Colour* frameColour,
                   int16_t forward, const PickRecord* pickRecord) {
    if (PickMode && pickRecord) CurrentPickRecord = *pickRecord;
    return FillScreenPoints(set, PointsToScreen(points, forward), flags, fillPattern, framePattern, fillColour,
                            frameColour);
}

int16_t FillFace(O_PolySet* set, const O_Array* projected, const O_Array* indices, uint16_t flags,
                 int16_t fillPattern, int16_t framePattern, const Colour* fillColour,
                 const Colour* frameColour, int16_t forward, const PickRecord* pickRecord) {
    if (PickMode && pickRecord) CurrentPickRecord = *pickRecord;
    return FillScreenPoints(set, IndexedPointsToScreen(projected, indices, forward), flags, fillPattern,
                            framePattern, fillColour, frameColour);
}

int16_t FillPointsGdi(O_PolySet* set, const O_Array* points, uint16_t flags, int16_t penMode,
                      int16_t fillPattern, int16_t framePattern, const Colour* fillColour,
                      const Colour* frameColour, int16_t forward, const PickRecord* pickRecord) {
    if (PickMode && pickRecord) CurrentPickRecord = *pickRecord;
    O_Array* screen = PointsToScreen(points, forward);
    if (!set || !screen) return 0;
    HDC dc = GetDrawDC();
    const int before = dc ? GetPolyFillMode(dc) : 0;
    if (dc) SetPolyFillMode(dc, WINDING);
    int16_t result = FillGdi(set, screen, fillColour, frameColour, flags, penMode, fillPattern, framePattern);
    if (dc && before) SetPolyFillMode(dc, before);
    return result;
}

int16_t FillGdi(O_PolySet* set, const O_Array* screenPoints, const Colour* fillColour,
                const Colour* frameColour, uint16_t flags, int16_t penMode, int16_t fillPattern,
                int16_t framePattern) {
    if (!set || !screenPoints || !VisibleOutline(set, screenPoints)) return 0;
    DrawHeldSpans();
    if (PickMode) {
        PickTestPolygon(set, screenPoints);
        return 1;
    }
    int16_t savedPattern = 0, savedPenMode = 0;
    if (fillPattern) savedPattern = GetFillPattern();
    if (penMode) {
        GetPenMode(&savedPenMode);
        SetPenMode(penMode);
    }
    if (fillColour) SetForeColor(*fillColour);
    if (flags & FILL_POLYGON) {
        if (fillPattern) SetFillPattern(fillPattern);
        GdiPolygonWithPen(gdiOutline);
    }
    if (flags & FILL_OUTLINE) DrawOutline(fillColour, frameColour, framePattern);
    if (fillPattern) SetFillPattern(savedPattern);
    if (penMode) RestorePenMode(savedPenMode);
    return 1;
}

void GdiPolygonWithPen(const O_Array* points) {
    HDC dc = GetDrawDC();
    if (!dc || !points || points->Count() == 0) return;
    DrawHeldSpans();
    const std::vector<POINT>& p = ToPlatform(points);
    HPEN pen = CreatePen(PS_NULL, 1, RGB(0, 0, 0));
    HGDIOBJ before = SelectObject(dc, pen);
    Polygon(dc, p.data(), int(p.size()));
    SelectObject(dc, before);
    DeleteObject(pen);
}

void GdiPolyline(const O_Array* points) {
    HDC dc = GetDrawDC();
    if (!dc || !points || points->Count() == 0) return;
    DrawHeldSpans();
    const std::vector<POINT>& p = ToPlatform(points);
    Polyline(dc, p.data(), int(p.size()));
}

O_Array* TraceOutline(const O_PolySet* set) {
    O_Array* outline = Shared(gdiOutline);
    if (!outline) return nullptr;
    outline->SetCount(0);
    const int32_t n = set ? set->Count() : 0;
    if (n == 0) return outline;
    auto left = [&](int32_t i) { Point p{set->Band(i)->leftX, set->Band(i)->leftY}; outline->Append(&p); };
    auto right = [&](int32_t i) { Point p{set->Band(i)->rightX, set->Band(i)->rightY}; outline->Append(&p); };
    left(0);
    for (int32_t i = 1; i < n; ++i)
        if (set->Band(i)->leftIsVertex) left(i);
    for (int32_t i = n - 1; i >= 0; --i)
        if (set->Band(i)->rightIsVertex) right(i);
    left(0);
    return outline;
}

O_Array* ClipPolygonToRect(const O_Array* points, const Rect& rect, int32_t offsetX, int32_t offsetY) {
    const Point centre = CurrentViewCentre();
    LoadRectangleBuffer(
        points ? points->Count() : 0, [points](int32_t i) { return *points->At<WidePoint>(i); }, offsetX, offsetY,
        centre);
    return ClipRectangleBuffer(rect, centre);
}

O_Array* ClipIndexedPolygonToRect(const O_Array* points, const O_Array* indices, const Rect& rect,
                                  int32_t offsetX, int32_t offsetY) {
    const Point centre = CurrentViewCentre();
    const int32_t count = points ? points->Count() : 0;
    // An index naming no point stands at the origin rather than read past the list.
    LoadRectangleBuffer(
        indices && count ? indices->Count() : 0,
        [=](int32_t i) {
            const int16_t index = *indices->At<int16_t>(i);
            return index >= 0 && index < count ? *points->At<WidePoint>(index) : WidePoint{0, 0};
        },
        offsetX, offsetY, centre);
    return ClipRectangleBuffer(rect, centre);
}

void InstallPolyEngine() { SetPolyEngineHooks({&StartEngine, &PolyEngineShutdown}); }

void FreeGdiBackendLists() {
    for (O_Array** list : {&gdiOutline, &rectangleOutput}) {
        if (*list) (*list)->Destroy();
        *list = nullptr;
    }
    rectangleA = {};
    rectangleB = {};
}
