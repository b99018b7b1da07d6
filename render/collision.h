// Ray casting against render nodes for walking with collision: a ray from
// the Observer's old position to its new one, tested against the planes of
// an object's faces. Openings (material below 0x1000), opening features
// shown on both sides of a surface and connected opening faces let the ray
// through.
//
// Positions are whole world units; rays are doubles. Answers are 1 (hit,
// blocked) or 0, and PointInFaceOpening answers 2 (inside an opening) or 3.
#pragma once

#include <cstdint>

class O_Face;
struct RenderNode;

// Answers of PointInFaceOpening.
constexpr int16_t IN_OPENING = 2;
constexpr int16_t NOT_IN_OPENING = 3;

// The ray from one whole-unit point to another: origin, unit direction and
// length. A zero-length ray gets a zero direction and hits nothing.
void MakeRay(int16_t fromX, int16_t fromY, int16_t fromZ, int16_t toX, int16_t toY, int16_t toZ,
             double origin[3], double direction[3], double* length);

// 1 when a face of the node blocks the ray (distance of the hit out), else 0.
int16_t RayHitsObject(RenderNode* node, const double origin[3], const double direction[3], double length,
                      double* distance);

// 1 when the ray crosses the face's plane and nothing there lets it through.
int16_t RayBlockedByFace(O_Face* face, const double origin[3], const double direction[3], double length,
                         double* distance);

// 1 when the segment of the ray from 0 to length, both ends included, meets
// the plane of the face's polygon (its outline is not tested), with the
// distance out.
int16_t RayHitsFace(const O_Face* face, const double origin[3], const double direction[3], double length,
                    double* distance);

// *answer = IN_OPENING when the whole-unit point lies inside an opening
// feature shown on both sides of the face's surface, else NOT_IN_OPENING.
void PointInFaceOpening(const O_Face* face, const int16_t point[3], int16_t* answer);
