// Scratch pools of the perspective texture filler and the table-driven square
// root its cut rule uses. The filler cuts a polygon into pieces while the rest
// is cut further, so it needs several point lists alive at once; they come from
// four families of five lists each, handed out in turn, plus one vertex list
// and four strip lists. Everything is made once at document-layer start-up
// (CreateTextureScratch) and kept locked, so that element pointers hold until
// the next grow call; lists never shrink.
//
// A list handed out by a family comes round again at the fifth following call
// of that family, so at most five results of one family may be live. Growing
// (GrowScratchPoints, ScratchVertexList, GrowScratchSet) invalidates every
// pointer handed out before: grow only at the start of a polygon.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "raster/clip.h"


constexpr int16_t SCRATCH_LISTS_PER_FAMILY = 5;

// Builds the square-root table, the four families, the vertex list and the
// strip lists. 0, or -4 when memory ran out (what was made is freed again).
// A second call while the pools exist does nothing.
int16_t CreateTextureScratch();
// Unlocks and destroys every list; the next CreateTextureScratch makes them anew.
void FreeTextureScratch();
// True between CreateTextureScratch and FreeTextureScratch.
bool TextureScratchReady();

// The element block of the next list of a family, in turn 0, 1, 2, 3, 4, 0, ...
// Null while the pools do not exist. Families A and C hold texture
// coordinates (two Fixed), B and D hold TexVertex.
Vec2* NextScratchListA();
TexVertex* NextScratchListB();
Vec2* NextScratchListC();
TexVertex* NextScratchListD();
// Index of the family's last handed-out list, -1 after start-up.
int16_t ScratchFamilyIndex(char family);

// When family A's first list holds fewer than 4 n elements, every list of the
// four families is resized to 4 n. 0, or -4 (too large or out of memory; the
// lists keep their old size).
int16_t GrowScratchPoints(int32_t n);
// Elements each family list holds now.
int32_t ScratchFamilyCapacity();

// The scratch vertex list grown to at least n elements; null when it cannot be.
TexVertex* ScratchVertexList(int32_t n);

// When the first strip list holds fewer than 2 n elements, all four strip
// lists are resized to 2 n and their cached element pointers renewed.
// 0, or -4 as for GrowScratchPoints.
int16_t GrowScratchSet(int32_t n);
// Elements each strip list holds now.
int32_t ScratchSetCapacity();

// The strip lists' cached element pointers (valid until the next GrowScratchSet).
struct ScratchStripLists {
    Vec2* sliceCoords;
    TexVertex* sliceVertices;
    Vec2* stripCoords;
    FixedPoint* stripPoints;
};
const ScratchStripLists& ScratchStrips();

// Square root of a positive 16.16 value from a 192-entry table: the argument
// is normalised by powers of four into [0.25, 1.0) and only its top 8 bits
// pick the entry, so the result is good to about 1/128. 0 for a <= 0.
Fixed FixedSqrtByTable(Fixed a);
