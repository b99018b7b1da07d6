// Spans of a Walk View frame held back and drawn when the frame ends,
// latest first against a bitmap of the pixels already covered: a pixel that
// a later span of the frame covers is never drawn, so every pixel is
// written once. Opaque textured spans (the perspective filler's as whole
// pieces, scanned at the end) and the spans of flat fills without outline
// or screen door are held; a piece that nearer spans hide entirely is not
// scanned at all. Every other drawing of the frame (outlines, screen doors,
// see-through textures, GDI) first draws what is held (DrawHeldSpans), so
// the picture is exactly that of the painter's order.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "raster/clip.h"
#include "raster/polygon_fillers.h"

class O_Offscreen;
struct SpanContext;

// Holds the opaque textured spans drawn into target from now until the
// matching EndHeldSpans. Nested calls are counted; only the outermost
// starts and ends holding.
void BeginHeldSpans(O_Offscreen* target);
// Draws what is held and stops holding (outermost call).
void EndHeldSpans();

// Draws every held span now, latest first, each pixel once. Called before
// any drawing that does not go through the held spans.
void DrawHeldSpans();

// Takes one clipped run of row y (window coordinates, first up to end) with
// u, v at pixel first: true when it is held; false when the caller must
// draw it now (nothing is held, or the context's spans cannot be held, in
// which case what was held is drawn first).
bool HoldTexturedSpan(SpanContext& context, int64_t y, int64_t first, int64_t end, Fixed u, Fixed du, Fixed v,
                      Fixed dv);

// Whether a fill into target now may have its spans held.
bool HoldingSpansFor(const O_Offscreen* target);

// For the length of one fill without outline or screen door into the
// holding target: its spans are held.
class HeldFillScope {
public:
    explicit HeldFillScope(bool hold);
    ~HeldFillScope();
    HeldFillScope(const HeldFillScope&) = delete;
    HeldFillScope& operator=(const HeldFillScope&) = delete;

private:
    bool holding_;
    FlatSpanHoldFn saved_;
};

// Takes a convex piece of a textured polygon for ScanTexturedPolygon: true
// when it is held, to be scanned when the held spans are drawn; false when
// the caller must scan it now (what was held is then drawn first when the
// context's spans cannot be held).
bool HoldTexturedPiece(SpanContext& context, const Vec2* coords, const FixedPoint* points, int32_t n);

// For tests: false draws every span at once, as before spans were held.
void SetSpanHolding(bool on);
bool SpanHolding();

// Holds spans for one frame on the render target, for as long as it lives.
class HeldSpansScope {
public:
    HeldSpansScope(O_Offscreen* target, bool hold);
    ~HeldSpansScope();
    HeldSpansScope(const HeldSpansScope&) = delete;
    HeldSpansScope& operator=(const HeldSpansScope&) = delete;

private:
    bool holding_;
};
