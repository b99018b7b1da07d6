// The object libraries at the document layer's start and in the opener: the
// library folders are scanned when the layer starts (and the texture
// libraries they list read into the shared texture lists), freed when it
// stops, and a library file opened from outside is looked up in the list of
// 3-D libraries.
#pragma once

#include <cstdint>

class O_FileStream;

// The index of the listed 3-D library that is the file; -1 when none.
int16_t ThreeDLibraryIndexOf(const O_FileStream* file);

// Installs the folder and opener hooks of the document layer.
void InstallLibraryHooks();
