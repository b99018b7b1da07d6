// O_DesignObserver: the design document's Observer, with what the Design
// View's orthographic views need to show it and let it be dragged: an eye
// glyph (seen from above or from the side) with a line along the direction
// of view, a hit square around it, drag feedback, and the moves and turns a
// finished drag applies. It draws through the design views' drawing layer;
// the glyph bitmaps are the design document's, blitted through a hook.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "walk/observer.h"

struct OrthoView;

// Glyph characters of the button font: the Observer from above, from the side.
constexpr uint8_t OBSERVER_GLYPH_TOP = 134;
constexpr uint8_t OBSERVER_GLYPH_SIDE = 135;
// The button face the glyphs are drawn in.
constexpr int16_t OBSERVER_GLYPH_FONT = 125;
constexpr int16_t OBSERVER_GLYPH_SIZE = 16;
// 256 / 2 pi in 16.16: radians to 1/256 turns and back.
constexpr Fixed TURN_UNITS_PER_RADIAN = 2670177;
// The Design View's drag tools.
constexpr int16_t TOOL_MOVE_OBSERVER = 10;
constexpr int16_t TOOL_TURN_OBSERVER = 11;

// Copies the 16 x 16 bitmap of a glyph character to the destination of the
// current drawing port with the inverting raster operation. The design
// document installs its glyph bitmaps; by default nothing is copied.
using ObserverGlyphBlit = void (*)(uint8_t glyph, const Rect& destination);
extern ObserverGlyphBlit BlitObserverGlyph;

class O_DesignObserver : public O_Observer {
public:
    void Init(O_World* world) override;

    // 1 and the point moved onto the glyph's centre when it lies within 8
    // pixels of it on both axes, else 0.
    int16_t HitTest(const OrthoView* view, Point* point) const;
    void GetOrientationRadians(Vec3* out) const;
    // Whole 1/256 turns from radians; no path point.
    void TurnToRadians(const Vec3& radians);
    // Moves by the offset (rounded to whole units); a path point when recording.
    void MoveInView(const Vec3& offset);
    void DrawFeedback(const OrthoView* view, Point point, int16_t tool) const;
    void Draw(const OrthoView* view) const;
    // The glyph at the previous placement, then at the current one, both
    // inverting: the old one is erased and the new one drawn.
    void DrawMoved(const OrthoView* view) const;
    void DrawGlyph(const OrthoView* view, const Vec3& position, int16_t roll, int16_t pitch, int16_t heading) const;
    void DrawNothing() const {}
    O_Object3D* EnclosingObjectRef() const { return EnclosingObjectId(); }

    // The glyph's centre in the view's pixels.
    Point PixelPosition(const OrthoView* view, const Vec3& position) const;

    uint8_t topGlyph = 0;
    uint8_t sideGlyph = 0;

private:
    void BeginGlyphs() const;
    void EndGlyphs() const;
};
