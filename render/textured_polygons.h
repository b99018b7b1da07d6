// The perspective texture filler of the Walk View: a textured face or feature
// is clipped to its raster window with exact texture coordinates at every cut,
// then cut along lines of constant depth into strips at most a few pixels
// deep in depth, and every strip is scanned affinely through the textured span
// routines. A polygon at one depth is drawn in one affine pass.
//
// Index: DrawTexturedPolygon (entry, concave faces split into triangles),
// DrawTexturedPolygonClipped, SetupTextureSpans, ScanTexturedPolygon (the
// affine scan), the depth direction and step, the cut rule, and the two-level
// strip cutter (slices by depth, strips by depth or by x).
//
// Depth values are reciprocal distances, linear on the screen: larger is
// nearer. Points are 16.16 window coordinates of the render target.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "raster/clip.h"
#include "render/texture_span_context.h"

class O_Array;
class O_Offscreen;
class O_PolySet;

// Depth cuts leave strips this many pixels wide (in depth) at the least.
constexpr int32_t STRIP_STEP = 4;
// Constant-depth slopes up to this (16.16) count as horizontal.
constexpr Fixed HORIZONTAL_SLOPE = 127;

// Draws a textured polygon: points are 16-bit screen points (O_Array of
// Point), coords their texture coordinates (Vec2, texels), depths their
// projected vertex records (the depth value is the record's reciprocal).
// 0 when drawn or skipped (no window, an empty window, fewer than 3 points,
// lists shorter than the points, no scratch pools, a target or texture that
// cannot be drawn textured), 1 when clipping left nothing. Afterwards the
// target publishes its pixel format and fillers again.
int16_t DrawTexturedPolygon(O_Offscreen* target, const O_Array* coords, const O_Array* points,
                            const O_Array* depths, const O_PolySet* window, const TextureMapping& mapping);

// The same from n TexVertex and their coordinates: clips, sets up and draws.
// 0 drawn or skipped, 1 nothing left after clipping.
int16_t DrawTexturedPolygonClipped(O_Offscreen* target, const Vec2* coords, const TexVertex* vertices, int32_t n,
                                   const O_PolySet* window, const TextureMapping& mapping);

// Fills the context for the mapping and target and applies flip u and flip v
// to the n coordinates in place (u becomes (width - 1) - u). False, leaving
// the coordinates alone, when the polygon cannot be drawn textured.
bool SetupTextureSpans(const TextureMapping& mapping, O_Offscreen* target, Vec2* coords, int32_t n,
                       SpanContext* out);

// Affine scan of a convex polygon, sub-pixel exact: each row is sampled at its
// centre, each run from its first pixel's centre. The context's texture rows
// must be locked.
void ScanTexturedPolygon(SpanContext& context, const Vec2* coords, const FixedPoint* points, int32_t n);

bool AllDepthsEqual(const TexVertex* vertices, int32_t n);

// Direction of the lines of constant depth: 1 when they run mostly
// vertically (slope dx/dy), 0 otherwise (slope dy/dx).
int16_t ConstantDepthDirection(const TexVertex* vertices, int32_t n, Fixed* slope);

// Module state of the strip cutter: one polygon's.
struct StripCutter {
    int16_t direction = 0;  // 1: constant-depth lines mostly vertical
    Fixed slope = 0;
    Fixed depthStep = 0;    // depth a 4-pixel strip spans; 0 draws in one pass
    SpanContext* context = nullptr;
    int32_t budget = 0;     // cuts left; the rest is then drawn whole
};

struct DepthExtents {
    int32_t nearest = 0, farthest = 0;  // vertices of largest and smallest depth
    Fixed zmax = 0, zmin = 0;
    // Where the constant-depth lines through those two vertices meet the top
    // row (x, mostly vertical lines) or the left column (y, otherwise).
    Fixed nearPosition = 0, farPosition = 0;
    Fixed xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
DepthExtents PolygonDepthExtents(const TexVertex* vertices, int32_t n, const StripCutter& cutter);

// 4 x the depth change per pixel across the constant-depth lines; 0 (one
// pass) when the lines through the nearest and farthest vertex coincide or
// the quotient would not fit.
Fixed ComputeDepthStep(const TexVertex* vertices, int32_t n, const StripCutter& cutter);

// |zA - zB| per pixel along the steeper axis; 0 when A and B coincide or
// the quotient would not fit.
Fixed DepthGradient(const TexVertex& a, const TexVertex& b);
// The cut rule from A (nearer) towards B: the depth down to which one affine
// piece stays close enough. zB - 1 when no cut is needed before B (also when
// zA < zB, zA <= 0 or A and B coincide).
Fixed NextCutDepth(const TexVertex& a, const TexVertex& b);
// The same over a distance (16.16 pixels) instead of between two points.
Fixed NextCutDepthOver(Fixed zA, Fixed zB, int64_t distance);

// Points of the edge A-B at a depth or an x (fraction from A, held to [0, 1]).
TexVertex CutEdgeAtDepth(const TexVertex& a, const TexVertex& b, Fixed depth);
TexVertex CutEdgeAtX(const TexVertex& a, const TexVertex& b, Fixed x);
// The same with the texture coordinate there, corrected for perspective.
void CutEdgeAtDepthTextured(const TexVertex& a, const Vec2& ca, const TexVertex& b, const Vec2& cb, Fixed depth,
                            TexVertex* out, Vec2* outCoord);
void CutEdgeAtXTextured(const TexVertex& a, const Vec2& ca, const TexVertex& b, const Vec2& cb, Fixed x,
                        TexVertex* out, Vec2* outCoord);

// A polygon piece held in scratch lists.
struct TexturedPiece {
    TexVertex* vertices = nullptr;
    Vec2* coords = nullptr;
    int32_t n = 0;
};

// First level: slices cut off nearest first, each drawn by strips; the rest
// after the last cut is the farthest part.
void DrawPolygonBySlices(StripCutter& cutter, TexturedPiece polygon);
// Cuts the next slice off the polygon (which becomes the remainder): false
// when the polygon is the last slice.
bool CutNextSlice(StripCutter& cutter, TexturedPiece* polygon, TexturedPiece* slice);
bool FindSliceDepth(const StripCutter& cutter, const TexturedPiece& polygon, Fixed* cut);
bool CutSliceAtDepth(const TexturedPiece& polygon, Fixed cut, TexturedPiece* slice, TexturedPiece* rest);

// Second level: strips cut off a slice, each scanned affinely.
void DrawSliceByStrips(StripCutter& cutter, TexturedPiece slice);
// A strip is handed out as points and coordinates in the strip lists.
struct StripPiece {
    FixedPoint* points = nullptr;
    Vec2* coords = nullptr;
    int32_t n = 0;
};
bool CutNextStrip(StripCutter& cutter, TexturedPiece* slice, StripPiece* strip);
bool NextStripDepth(const StripCutter& cutter, const DepthExtents& e, Fixed* cut);
bool CutStripAtDepth(const TexturedPiece& slice, const DepthExtents& e, Fixed cut, StripPiece* strip,
                     TexturedPiece* rest);
bool NextStripX(const StripCutter& cutter, const DepthExtents& e, Fixed* x);
bool CutStripAtX(const TexturedPiece& slice, Fixed x, StripPiece* strip, TexturedPiece* rest);
