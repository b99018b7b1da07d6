#include "walk/design_observer.h"

#include <cstdlib>

#include "core/orientation.h"
#include "design/ortho_view.h"

namespace {
void NoGlyphBlit(uint8_t, const Rect&) {}
}  // namespace

ObserverGlyphBlit BlitObserverGlyph = NoGlyphBlit;

void O_DesignObserver::Init(O_World* w) {
    O_Observer::Init(w);
    topGlyph = OBSERVER_GLYPH_TOP;
    sideGlyph = OBSERVER_GLYPH_SIDE;
}

Point O_DesignObserver::PixelPosition(const OrthoView* view, const Vec3& p) const {
    PixelQuad pixel = view->WorldToPixel3(p);
    PixelPair origin = view->Origin();
    return {int16_t(pixel.h - origin.h), int16_t(pixel.v - origin.v)};
}

int16_t O_DesignObserver::HitTest(const OrthoView* view, Point* point) const {
    Point centre = PixelPosition(view, position);
    if (std::abs(point->x - centre.x) > 8 || std::abs(point->y - centre.y) > 8) return 0;
    *point = centre;
    return 1;
}

void O_DesignObserver::GetOrientationRadians(Vec3* out) const {
    *out = {FixedDiv(angles.x, TURN_UNITS_PER_RADIAN), FixedDiv(angles.y, TURN_UNITS_PER_RADIAN),
            FixedDiv(angles.z, TURN_UNITS_PER_RADIAN)};
}

void O_DesignObserver::TurnToRadians(const Vec3& radians) {
    previousPosition = position;
    SetOrientationFixed(FixedMul(radians.x, TURN_UNITS_PER_RADIAN), FixedMul(radians.y, TURN_UNITS_PER_RADIAN),
                        FixedMul(radians.z, TURN_UNITS_PER_RADIAN));
}

void O_DesignObserver::MoveInView(const Vec3& offset) {
    previousAngles = angles;
    Vec3 moved = {FixedAdd(position.x, offset.x), FixedAdd(position.y, offset.y), FixedAdd(position.z, offset.z)};
    SetPositionFixed(moved.x, moved.y, moved.z);
    if (recording == 1) AppendPathPoint();
}

void O_DesignObserver::DrawFeedback(const OrthoView* view, Point point, int16_t tool) const {
    int16_t x = point.x, y = point.y;
    if (tool == TOOL_MOVE_OBSERVER) {
        const Point octagon[8] = {
            {int16_t(x - 2), int16_t(y - 7)}, {int16_t(x + 3), int16_t(y - 7)}, {int16_t(x + 8), int16_t(y - 2)},
            {int16_t(x + 8), int16_t(y + 3)}, {int16_t(x + 3), int16_t(y + 8)}, {int16_t(x - 2), int16_t(y + 8)},
            {int16_t(x - 7), int16_t(y + 3)}, {int16_t(x - 7), int16_t(y - 2)},
        };
        drawing::MoveTo(octagon[0].x, octagon[0].y);
        for (int i = 1; i <= 8; ++i) drawing::LineTo(octagon[i % 8].x, octagon[i % 8].y);
    } else if (tool == TOOL_TURN_OBSERVER) {
        Point from = PixelPosition(view, position);
        drawing::MoveTo(from.x, from.y);
        drawing::LineTo(x, y);
    }
}

void O_DesignObserver::DrawGlyph(const OrthoView* view, const Vec3& p, int16_t r, int16_t pt, int16_t h) const {
    Point c = PixelPosition(view, p);
    uint8_t glyph = sideGlyph;
    int16_t direction;
    switch (view->DepthAxis()) {
    case 3:
        glyph = topGlyph;
        direction = int16_t(h + 32);
        break;
    case 1: direction = int16_t(pt - 32); break;
    default: direction = int16_t(32 - r); break;
    }
    // A line of about 8 root 2 pixels toward direction + 32.
    int16_t s = TURN_SINES[direction & 255], co = TURN_SINES[(direction + 64) & 255];
    int16_t dx = int16_t(((co - s) * 8 + 64) >> 7);
    int16_t dy = int16_t(((s + co) * 8 + 64) >> 7);
    drawing::SetForeColor(COLOUR_BLACK);
    drawing::MoveTo(c.x, c.y);
    drawing::LineTo(int16_t(c.x + dx), int16_t(c.y - dy));
    BlitObserverGlyph(glyph, {int16_t(c.x - 7), int16_t(c.y - 7), int16_t(c.x + 9), int16_t(c.y + 9)});
}

void O_DesignObserver::BeginGlyphs() const {
    drawing::SetTextFont(OBSERVER_GLYPH_FONT, OBSERVER_GLYPH_SIZE, 0);
    drawing::SetPenMode(PEN_NOT_XOR);
    drawing::SetFillPattern(PATTERN_SOLID);
}

void O_DesignObserver::EndGlyphs() const { drawing::SetPenMode(PEN_COPY); }

void O_DesignObserver::Draw(const OrthoView* view) const {
    BeginGlyphs();
    DrawGlyph(view, position, int16_t(roll), int16_t(pitch), int16_t(heading));
    EndGlyphs();
}

void O_DesignObserver::DrawMoved(const OrthoView* view) const {
    BeginGlyphs();
    DrawGlyph(view, previousPosition, int16_t(previousAngles.x >> 16), int16_t(previousAngles.y >> 16),
              int16_t(previousAngles.z >> 16));
    DrawGlyph(view, position, int16_t(roll), int16_t(pitch), int16_t(heading));
    EndGlyphs();
}
