#include "render/observer_motion.h"

#include <algorithm>
#include <vector>

#include "app/application.h"
#include "core/array.h"
#include "render/collision.h"
#include "render/render_context.h"
#include "world/world.h"

namespace {

int32_t Q7(int32_t i) { return SineTableQ7[i & 255]; }

// (v + 64) >> 7, the sum kept to 16 bits when narrow.
int32_t Round7(int32_t product, bool narrow) {
    const int32_t sum = product + 64;
    return (narrow ? int32_t(int16_t(sum)) : sum) >> 7;
}

int32_t Scaled(int16_t step, int32_t sine, bool narrow) {
    const int32_t product = int32_t(step) * sine;
    return Round7(narrow ? int32_t(int16_t(product)) : product, narrow);
}

int16_t Saturate(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

bool Same(const int16_t a[3], const int16_t b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

int32_t BoundaryCount(const O_RenderContext* c) { return c->boundaryList ? c->boundaryList->Count() : 0; }

// The objects whose boundary zone the Observer stands in: near enough to one
// of their surfaces that it is enclosed by neither them nor the space around.
std::vector<RenderNode*> ZoneNodes(const O_RenderContext* c) {
    std::vector<RenderNode*> nodes;
    for (int32_t i = 0; i < BoundaryCount(c); ++i) nodes.push_back(*c->boundaryList->At<RenderNode*>(i));
    return nodes;
}

bool AnyBlocks(const std::vector<RenderNode*>& nodes, const double origin[3], const double direction[3],
               double length, double* distance) {
    for (RenderNode* node : nodes)
        if (RayHitsObject(node, origin, direction, length, distance)) return true;
    return false;
}

void GoBack(O_RenderContext* c, const int16_t old[3]) {
    for (int k = 0; k < 3; ++k) c->position[k] = old[k];
    c->LocateObserver();
}

// Halves the step from old towards cur until the Observer stands clear
// inside where it started; the sum is taken in 32 bits, as positions pass
// 16383. When no nearer point is left, back to old.
void PullBack(O_RenderContext* c, const RenderNode* start, const int16_t old[3], int16_t cur[3]) {
    while (c->enclosingNode != start || BoundaryCount(c) != 0) {
        for (int k = 0; k < 3; ++k) c->position[k] = int16_t((int32_t(old[k]) + int32_t(cur[k])) >> 1);
        c->LocateObserver();
        if (Same(c->position, old) || Same(c->position, cur)) {
            GoBack(c, old);
            return;
        }
        for (int k = 0; k < 3; ++k) cur[k] = c->position[k];
    }
}

void Turn(O_RenderContext* c, int16_t heading, int16_t pitch, int16_t roll) {
    c->heading = uint16_t((c->heading + heading) & 255);
    c->pitch = uint16_t((c->pitch + pitch) & 255);
    c->roll = uint16_t((c->roll + roll) & 255);
}

}  // namespace

SoundPlayer WalkSoundPlayer = PlaySoundKind;

void StepVector(int16_t forward, int16_t sideways, int16_t up, uint16_t heading, bool narrow, int32_t out[3]) {
    const int32_t h = heading;
    out[0] = Scaled(forward, Q7(h + 128), narrow) + Scaled(sideways, Q7(h + 64), narrow);
    out[1] = Scaled(forward, Q7(h + 64), narrow) - Scaled(sideways, Q7(h + 128), narrow);
    out[2] = up;
}

void O_RenderContext::Move(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading, int16_t turnPitch,
                           int16_t turnRoll) {
    int32_t d[3];
    StepVector(forward, sideways, up, heading, true, d);
    if (d[0] == 0 && d[1] == 0 && d[2] == 0 && turnHeading == 0 && turnPitch == 0 && turnRoll == 0) return;
    for (int k = 0; k < 3; ++k) position[k] = Saturate(int32_t(position[k]) + d[k]);
    Turn(this, turnHeading, turnPitch, turnRoll);
    RefreshTrig();
    LocateObserver();
    if (world) world->Touch();
}

void O_RenderContext::MoveWithCollision(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading,
                                        int16_t turnPitch, int16_t turnRoll) {
    RenderNode* start = enclosingNode;
    int32_t d[3];
    StepVector(forward, sideways, up, heading, false, d);
    if (d[0] == 0 && d[1] == 0 && d[2] == 0 && turnHeading == 0 && turnPitch == 0 && turnRoll == 0) return;
    // Standing on a surface, a step is asked of that surface's object too.
    const std::vector<RenderNode*> startZones = ZoneNodes(this);
    const int16_t old[3] = {position[0], position[1], position[2]};
    int16_t cur[3];
    for (int k = 0; k < 3; ++k) cur[k] = position[k] = Saturate(int32_t(old[k]) + d[k]);
    LocateObserver();

    if (enclosingNode != start || BoundaryCount(this) != 0 || !startZones.empty()) {
        double origin[3], direction[3], length, distance;
        MakeRay(old[0], old[1], old[2], cur[0], cur[1], cur[2], origin, direction, &length);
        const bool fromSurface = AnyBlocks(startZones, origin, direction, length, &distance);
        if (fromSurface || RayHitsObject(start, origin, direction, length, &distance) ||
            RayHitsObject(enclosingNode, origin, direction, length, &distance) ||
            AnyBlocks(ZoneNodes(this), origin, direction, length, &distance)) {
            WalkSoundPlayer(SOUND_BUMP);
            // Through the surface it stood on, halving towards clear space
            // could settle on the far side of it: the step is refused.
            if (fromSurface)
                GoBack(this, old);
            else
                PullBack(this, start, old, cur);
        }
    }
    Turn(this, turnHeading, turnPitch, turnRoll);
    RefreshTrig();
    if (world) world->Touch();
}
