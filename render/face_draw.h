// Drawing the faces of a render node through a window set, by material:
// opaque faces are filled; openings (below 0x1000) and see-through faces
// (0x1000 to 0xEFFF) first draw what lies behind them (the objects outside,
// the inside of a contained object, connected objects) through the window
// narrowed to their polygon, then lay their outline, half-tone screen or tint
// over it; features and textures are drawn on top. O_Face::Draw and
// O_Face::DrawSide (declared with the face record) are defined here too.
//
// inner = 1 draws the faces whose inner side the Observer sees (the object
// drawn from inside), inner = 0 those seen from outside.
#pragma once

#include <cstdint>

class O_PolySet;
class O_RenderContext;
struct RenderNode;
struct Tint;

// Draw types of O_Face::Draw: the face itself with its both-sides features,
// the features of the visible side, those of the far side (drawn after
// something was drawn behind the face).
constexpr int16_t FACE_DRAW_VISIBLE_FEATURES = 0;
constexpr int16_t FACE_DRAW_FACE = 1;
constexpr int16_t FACE_DRAW_FAR_FEATURES = 2;

// Fill patterns the faces use: plain, and the half-tone screen of
// see-through faces (every other pixel in the raster back end); the outline
// is always drawn in frame pattern 1.
constexpr int16_t FACE_FILL_PLAIN = 0;
constexpr int16_t FACE_FILL_HALFTONE = 1;
constexpr int16_t FACE_FRAME_PATTERN = 1;

void DrawNodeFaces(RenderNode* node, O_RenderContext* context, O_PolySet* window, int16_t inner, const Tint& tint);
