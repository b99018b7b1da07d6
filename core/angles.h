// Whole-degree trigonometry from a byte table and the screen shapes of the
// editing views' feedback: rectangles from corners, regular polygons, rotated
// boxes. Screen points are 16-bit; sines and cosines are 128 x the value,
// with 1.0 as 127.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Array;

// 128 x sin(i degrees) for i = 0 to 360.
extern const int8_t DEGREE_SINES[361];

// Shrinks rect to at most 8 pixels around the point on each side.
void ClipRectAroundPoint(Rect& rect, Point point);

// The rectangle spanned by two points, left <= right and top <= bottom.
void RectFromCorners(Rect& out, Point p, Point q);

// Draws that rectangle's outline through the drawing seam, from the top left
// corner clockwise back to it.
void FrameRectFromCorners(Point p, Point q);

// Sine and cosine of a whole-degree angle (any angle; folded into 0..359);
// answers the cosine.
int16_t DegreeSinCos(int32_t degrees, int16_t* sine, int16_t* cosine);

// Direction of the offset (dx, dy) (screen y down) in whole degrees 0 to 359:
// 0 to the right, 90 up, 270 for the zero offset.
int16_t DegreesFromVector(int32_t dx, int32_t dy);

// A new array (grow step n) of the n screen points of a regular polygon about
// (cx, cy), the first at the start angle; the caller destroys it. n <= 0 gives
// an empty array; null when memory ran out.
O_Array* RegularPolygonPoints(int16_t n, int16_t cx, int16_t cy, int16_t radius,
                              int32_t startDegrees);

// Modes of RotatedBoxCorners: a whole corner follows the drag, only one side
// follows it, or the offsets are used along the screen axes unturned.
constexpr int16_t BOX_MOVE_CORNER = 1;
constexpr int16_t BOX_MOVE_SIDE_U = 2;
constexpr int16_t BOX_MOVE_SIDE_V = 4;
constexpr int16_t BOX_UNTURNED = 8;

// The four corners of a box turned by angle (radians) for the resize
// feedback: corner is the dragged corner, anchor the fixed opposite one,
// delta the drag offset. Corner 0 is the anchor. With draw set, the closed
// outline 0, 1, 2, 3, 0 is drawn through the drawing seam.
void RotatedBoxCorners(Point out[4], Point corner, Point anchor, Point delta, Fixed angle,
                       int16_t mode, int16_t draw);
