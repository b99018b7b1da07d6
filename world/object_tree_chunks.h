// The object tree in the native chunk format: the world's root as the body of
// "ROOT", groups as "PGRP" and solids (prisms, meshes) as "PRSM" chunks, read
// and written by the same operations of O_Object3D (world/object3d.h); the
// stream's mode decides the direction.
//
// Seen mask of a read, one bit per once-only chunk kind.
#pragma once

#include <cstdint>

#include "core/types.h"

constexpr uint32_t TAG_ROOT = MakeTag("ROOT");
constexpr uint32_t TAG_PGRP = MakeTag("PGRP");
constexpr uint32_t TAG_PRSM = MakeTag("PRSM");
constexpr uint32_t TAG_NAME = MakeTag("NAME");
constexpr uint32_t TAG_DATA = MakeTag("DATA");
constexpr uint32_t TAG_UNIT = MakeTag("UNIT");
constexpr uint32_t TAG_LGHT = MakeTag("LGHT");
constexpr uint32_t TAG_COLR = MakeTag("COLR");
constexpr uint32_t TAG_POLY = MakeTag("POLY");
constexpr uint32_t TAG_MESH = MakeTag("MESH");
constexpr uint32_t TAG_SLIC = MakeTag("SLIC");
constexpr uint32_t TAG_PLTX = MakeTag("PLTX");
constexpr uint32_t TAG_SURF = MakeTag("SURF");
constexpr uint32_t TAG_POSN = MakeTag("POSN");
constexpr uint32_t TAG_CONN = MakeTag("CONN");
constexpr uint32_t TAG_TXID = MakeTag("TXID");
constexpr uint32_t TAG_TXOD = MakeTag("TXOD");
constexpr uint32_t TAG_TATR = MakeTag("TATR");

// CheckChunkOrder's pseudo tags.
constexpr uint32_t ORDER_START = 0;
constexpr uint32_t ORDER_END = 1;

constexpr uint16_t SEEN_GEOMETRY_DATA = 0x0001;  // "POLY" or "MESH"
constexpr uint16_t SEEN_LGHT = 0x0002;
constexpr uint16_t SEEN_COLR = 0x0004;
constexpr uint16_t SEEN_SLIC = 0x0008;
constexpr uint16_t SEEN_POSN = 0x0010;
constexpr uint16_t SEEN_BUILT = 0x0020;  // the geometry has been built
constexpr uint16_t SEEN_NAME = 0x0040;
constexpr uint16_t SEEN_DATA = 0x0080;
constexpr uint16_t SEEN_UNIT = 0x0100;
constexpr uint16_t SEEN_PLTX = 0x0200;

// Results of the tree readers and writers besides the stream's own.
constexpr int16_t TREE_CANCELLED = -2;
constexpr int16_t TREE_MEMORY_SHORTAGE = -3;
// A child nested deeper than TREE_NESTING_LIMIT levels below the object whose
// read began: the file is damaged or hostile (no real document comes near).
constexpr int16_t TREE_TOO_DEEP = -5;
constexpr int32_t TREE_NESTING_LIMIT = 1000;

// Set by the galleries while they build item icons under a progress display
// of their own; the object readers then report no progress.
extern int16_t IconBuildingFlag;
