// Printing the Walk View (the pane's "PRNT" and its print draw). The frame
// goes to the printer either in bands of 24-bit device-independent chunks,
// rendered by the raster path into an off-screen port as wide as the band
// (when the printer takes such bitmaps, the raster path can be used and
// flash drawing is on), or straight through GDI onto the printer's context
// inside one page. The renderer's option word and minimum window size are
// put back whichever way printing ends.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/types.h"

class O_PrintPort;
class O_WalkPane;

// The alert of a band that no chunk fits, or whose buffers cannot be made.
extern const char* const PRINT_NO_MEMORY_MESSAGE;
// The renderer's smallest window while printing: 1/16 pixel.
constexpr int32_t PRINT_MINIMUM_WINDOW = 4096;

// The printer's bands of a page, in device pixels: band `index` into *band,
// or an empty rectangle after the last. By default one band, the page.
using PrinterBandSource = void (*)(HDC printer, int32_t index, Rect* band);
PrinterBandSource InstallPrinterBandSource(PrinterBandSource source);

// Prints the pane through the port the pane is drawing into (its printer
// port); nothing without one.
void PrintWalkFrame(O_WalkPane* pane);
// Band printing onto the printer context, one page; 0, or -1 when a band was
// skipped for want of memory.
int16_t PrintWalkBands(O_WalkPane* pane, HDC printer);
