// The 32-level shade tables: an application palette index darkened to a shade
// level, already in the screen's pixel form (2 x 2 dither cells for 1 to 8
// bits, plane patterns for 4-bit planar, direct pixel values for 16 to 32).
#pragma once

#include <cstdint>

#include "raster/pixel_format.h"

class O_Array;
class O_Offscreen;

constexpr int SHADE_LEVELS = 32;       // level 0 full brightness, 31 black
constexpr int SHADE_ENTRIES = 216;     // one entry per application palette index
// The tables hold 256 entries: a texel byte above 215 reads black instead of
// running past the end.
constexpr int SHADE_TABLE_SIZE = 256;

// Cell positions of the dithered byte tables.
enum ShadeCell { CELL_A_FIRST = 0, CELL_A_SECOND = 1, CELL_B_FIRST = 2, CELL_B_SECOND = 3 };
// Depth slots of the dithered byte tables: 1, 2, 4 and 8 bits per pixel.
enum ShadeSlot { SLOT_1 = 0, SLOT_2 = 1, SLOT_4 = 2, SLOT_8 = 3 };

// One shade level. Only the screen format's tables hold values; the others are 0.
struct ShadeLevel {
    uint8_t* cell[4][4];   // [slot][cell]
    uint32_t* planarA;     // plane 0 in bits 24 to 31, plane 3 in bits 0 to 7
    uint32_t* planarB;
    uint32_t* value32;
    uint16_t* value16;
    uint32_t* value24;     // the pixel in the low 24 bits
    O_Array* owners[21];   // the arrays that hold the blocks above, in the same order
};

// The record blocks of the two level arrays: the renderer reads the render
// tables; the source tables keep what was computed and feed every re-mapping.
// Null while no tables exist.
extern ShadeLevel* RenderShadeTables;
extern ShadeLevel* SourceShadeTables;

// Both arguments are ignored: the tables are built for the first device port.
void BuildShadeTables(void* textureLibrary, O_Offscreen* renderTarget);
void RefreshShadeTablesFromDevice();
void FreeShadeTables(void* textureLibrary);

// The colour tables of a span at a shade level for a format: table A and
// table B by row parity (row A on even rows), as the span routines take them.
// Null when no tables exist.
struct ShadeSpanTables {
    const void* a;
    const void* b;
};
ShadeSpanTables ShadeTablesFor(PixelFormat format, int level, int rowParity);
// The same from one level's record (which need not be one of the render tables).
ShadeSpanTables ShadeTablesFor(PixelFormat format, const ShadeLevel& level, int rowParity);

// A cell (row A first, row A second, row B first, row B second) rearranged so
// that it shows no vertical or horizontal stripe.
void BreakShadeStripes(uint8_t cell[4]);
// The planar table value of a cell row's two device values.
uint32_t PlanarShadeValue(uint8_t first, uint8_t second);
