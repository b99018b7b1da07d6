// Face preparation for a frame (O_RenderContext::PrepareFaces and
// PrepareFeatureFaces, defined with these helpers): which side of each face
// the Observer sees, and, for objects whose sphere crosses the limit of
// 16-bit screen coordinates, clipping of the polygons against the view-edge
// planes the sphere's outcode names. Vertices made on a plane are appended
// to the object's camera array, flagged with the plane's bit so that the
// projection gives them the clamp coordinates; texture pairs travel with
// them.
//
// Plane bits: 1 right, 2 top, 4 left, 8 bottom. A vertex outside a plane
// gets every flag bit above the low byte set (a negative word: never
// projected).
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "render/render_context.h"

class O_Face;

constexpr int32_t CLIP_PLANE_BITS[4] = {1, 2, 4, 8};
constexpr uint32_t CLIP_OUTSIDE_FLAGS = 0xFFFFFF00u;

// The signed distance (camera units shifted by the side-plane slopes) of a
// camera vertex from a view-edge plane; negative outside. 64 bits: far
// vertices of clipped objects pass 32.
int64_t ClipPlaneDistance(const O_RenderContext* context, const CameraVertex& v, int32_t planeBit);

// The camera vertex where edge a-b crosses a plane, a + (b - a) da / (da - db),
// with the extra precision of a 16.16 ratio scaled up by 2^14 (a is the kept
// vertex, da >= 0 > db). The flag word is left 0 for the caller.
void InterpolateCrossing3D(CameraVertex* out, const O_RenderContext* context, const CameraVertex& a,
                           const CameraVertex& b, int64_t da, int64_t db);
// The texture pair at that crossing: ua + (ub - ua) t with t = da / (da - db).
void InterpolateCrossing2D(Vec2* out, const O_RenderContext* context, Fixed ua, Fixed va, Fixed ub, Fixed vb,
                           int64_t da, int64_t db);

// Whether side 0 or 2 of a prepared face has texture coordinates for every
// corner of its clipped polygon this frame (a texture with an image, and a
// coordinate list as long as the polygon).
bool FaceSideHasFrameTexture(const O_Face* face, int16_t side);
