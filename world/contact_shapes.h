// The face planes and corners the contact tests read, copied side by side for
// the nodes of one run of contact linking. A node's faces and their index
// lists lie scattered across the heap and each node is tested against several
// neighbours, so gathering them once saves most of the waiting on memory.
// A copy holds only while no face, normal or world vertex of its node
// changes: keep one for a single linking pass.
#pragma once

#include <cstdint>
#include <vector>

#include "core/fixed.h"

struct RenderNode;

class ContactShapes {
public:
    // A face with a first corner: that corner exact and rounded to whole
    // units, and the face's world normal.
    struct Plane {
        Vec3 first;
        int32_t corner[3];
        int16_t normal[3];
    };
    // Where a node's planes and its corners (every corner of every face, in
    // the order of the faces) lie in the shared lists.
    struct Shape {
        uint32_t firstPlane = 0, planeCount = 0;
        uint32_t firstCorner = 0, cornerCount = 0;
    };

    // The node's shape, gathered on first asking.
    Shape Of(const RenderNode* node);
    void Clear();
    const Plane* Planes(const Shape& s) const { return planes.data() + s.firstPlane; }
    const Vec3* Corners(const Shape& s) const { return corners.data() + s.firstCorner; }

private:
    // An open-addressed table from node to shape, a power of two long and at
    // most half full: a run's nodes are looked up far more often than added.
    struct Slot {
        const RenderNode* node;
        Shape shape;
    };
    Slot* Find(const RenderNode* node);
    void Grow();

    std::vector<Slot> slots;
    size_t used = 0;
    std::vector<Plane> planes;
    std::vector<Vec3> corners;
};
