// Band sets: the windows of GDI mode. A y-monotone polygon is held as
// PolyBand records, one horizontal cut at every height where its outline has
// a corner, ordered by decreasing y; two consecutive records bound one
// trapezoid, so at every y the set covers one interval. O_PolySet::FromPolygon
// and O_PolySet::Intersect (render/poly_set.h) build them.
#pragma once

#include <cstdint>

#include "core/types.h"

// The x at height y on the edge from (x0, y0) to (x1, y1): x0 when the edge
// is horizontal; truncating division, 64-bit products, held to 16 bits.
int16_t EdgeXAt(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t y);

// The crossing of line P1P2 with line Q1Q2; P1 when they are parallel.
// Truncating division of 64-bit products, held to 16 bits.
Point LineCrossing16(Point p1, Point p2, Point q1, Point q2);
