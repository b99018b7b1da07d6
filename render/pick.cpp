#include "render/pick.h"

#include <vector>

#include "core/array.h"
#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "world/face.h"
#include "raster/poly_set.h"
#include "world/render_node.h"
#include "world/feature.h"

int16_t PickMode = 0;
Point PickPoint = {0, 0};
PickRecord CurrentPickRecord = ClearedPickRecord();
PickRecord PickResult = ClearedPickRecord();

namespace {

constexpr uint16_t OPENING_LIMIT = 0x1000;  // material codes below are openings

void NoBroadcast(O_Document*, int16_t, int16_t) {}
PickServices defaults{&NoBroadcast};

// Pick mode on for a scope, and off on every way out.
struct PickModeScope {
    PickModeScope() { PickMode = 1; }
    ~PickModeScope() { PickMode = 0; }
};

// Openings are seen through, never picked: judged by the feature's material,
// or by the first face record of the surface index.
bool NamesOpening(const PickRecord& r) {
    if (r.feature) return r.feature->GetMaterial() < OPENING_LIMIT;
    if (r.surfaceIndex == -1 || !r.node) return false;
    const O_Face* face = RenderNodeFindFace(r.node, r.surfaceIndex);
    return face && face->material < OPENING_LIMIT;
}

// 1 when the pick point lies in the polygon (WINDING fill, as the GDI fill
// draws it); fewer than 3 points never hold it.
bool PolygonHoldsPickPoint(const std::vector<POINT>& points) {
    if (points.size() < 3) return false;
    HRGN region = CreatePolygonRgn(points.data(), int(points.size()), WINDING);
    if (!region) return false;
    bool inside = PtInRegion(region, PickPoint.x, PickPoint.y) != 0;
    DeleteObject(region);
    return inside;
}

// The window test: only the band holding the pick y is looked at, which for
// a window built by intersection is the visible interval at that y.
bool WindowHoldsPickPoint(const O_PolySet* window) {
    const int32_t n = window->Count();
    if (n == 0) return true;  // the whole target
    int32_t i = n - 1;
    while (i >= 0 && window->Band(i)->leftY <= PickPoint.y) --i;
    if (i < 0 || i == n - 1) return false;
    const PolyBand &r = *window->Band(i), &s = *window->Band(i + 1);
    std::vector<POINT> quad;
    quad.push_back({s.leftX, s.leftY});
    if (s.rightX != s.leftX) quad.push_back({s.rightX, s.rightY});
    quad.push_back({r.rightX, r.rightY});
    if (r.leftX != r.rightX) quad.push_back({r.leftX, r.leftY});
    return PolygonHoldsPickPoint(quad);
}

}  // namespace

PickServices PickBroadcast = defaults;

PickServices InstallPickServices(const PickServices& services) {
    PickServices previous = PickBroadcast;
    PickBroadcast.broadcast = services.broadcast ? services.broadcast : defaults.broadcast;
    return previous;
}

PickRecord ClearedPickRecord() { return {nullptr, nullptr, nullptr, -1, -1}; }

void PickAtPoint(O_Document* document, uint32_t point, PickRecord* out) {
    {
        PickModeScope scope;
        PickPoint = {int16_t(point & 0xFFFF), int16_t(point >> 16)};
        CurrentPickRecord = ClearedPickRecord();
        PickResult = ClearedPickRecord();
        // The Walk View answers by rendering its frame at once, in pick mode.
        PickBroadcast.broadcast(document, PICK_NOTICE_TYPE, PICK_NOTICE_REASON);
    }
    if (out) *out = PickResult;
}

void PickTestPolygon(const O_PolySet* window, const O_Array* screenPoints) {
    if (NamesOpening(CurrentPickRecord)) return;
    if (window && !WindowHoldsPickPoint(window)) return;
    std::vector<POINT> polygon;
    const int32_t n = screenPoints ? screenPoints->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const Point* p = screenPoints->At<Point>(i);
        polygon.push_back({p->x, p->y});
    }
    if (PolygonHoldsPickPoint(polygon)) PickResult = CurrentPickRecord;
}
