// The drawing side of render nodes: the per-frame visit (sphere against the
// view, transform, face preparation, projection), cached per world stamp, and
// the traversal that draws a node, through a portal face when given, and then
// the objects it contains, farthest first.
#pragma once

#include <cstdint>

class O_Face;
class O_PolySet;
class O_RenderContext;
struct RenderNode;
struct Tint;

// 1 when the node is visible in this frame, else 0.
int16_t VisitRenderNode(RenderNode* node, O_RenderContext* context);
// Draws the node through the window (narrowed to the portal face when one is
// given), then its children farthest first, stopping before the stop node.
// Nothing is drawn below RENDER_DEPTH_LIMIT levels of drawing through.
void DrawRenderNode(RenderNode* node, O_RenderContext* context, O_PolySet* window, RenderNode* stop,
                    O_Face* portal, const Tint& tint);
