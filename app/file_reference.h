// Directory component lists of "FPTH" file references (O_FileStream::
// WriteReference): counted strings of up to 255 characters, deepest folder
// first and the drive last; C:\PLANS\HOUSE\ gives HOUSE, PLANS, C.
#pragma once

#include <cstdint>

#include "app/file_stream.h"
#include "core/array.h"

// A new component list of the directory (the caller destroys it), or null
// when none can be made. A rooted directory without a drive is on drive C.
O_Array* SplitPathComponents(const char* directory);
// Builds the directory from the list into directoryOut (256 bytes), splits
// the counted file name at its last dot (in place it becomes the
// zero-terminated base name; the extension goes to extensionOut, 4 bytes)
// and tests whether the file opens for reading: 0, or -1.
int16_t FindFileByComponents(const O_Array* list, char* directoryOut, uint8_t* fileName, char* extensionOut);
// The relative components followed by the base list without its levelsUp
// deepest folders, then FindFileByComponents; -1 when levelsUp is above the
// base depth.
int16_t FindFileRelative(const O_Array* baseList, const O_Array* relative, uint16_t levelsUp, char* directoryOut,
                         uint8_t* fileName, char* extensionOut);
