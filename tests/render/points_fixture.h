// Point lists for the polygon engine's tests: screen polygons as the shared
// O_Array forms the engine takes.
#pragma once

#include <vector>

#include "core/array.h"
#include "core/types.h"

namespace render_fixture {

using Poly = std::vector<Point>;

// Screen points as the view points the fills take (view centre 0, y up).
inline O_Array* ViewPoints(const Poly& screen) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : screen) {
        Point v{p.x, int16_t(-p.y)};
        a->Append(&v);
    }
    return a;
}

inline O_Array* ScreenPoints(const Poly& screen) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : screen) a->Append(&p);
    return a;
}

}  // namespace render_fixture
