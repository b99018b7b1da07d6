// The 216-colour application palette, its quantisation and 2 x 2 dithering,
// and the matching of colours to the device values of a display.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/types.h"

class O_Array;

constexpr int APP_PALETTE_SIZE = 216;
constexpr int APP_PALETTE_BLACK = 215;
constexpr int COLOUR_CACHE_CELLS = 17 * 17 * 17;
constexpr uint32_t COLOUR_CACHE_EMPTY = 0xFF00FF00u;

// One entry of a device colour list: the colour as the device shows it
// (0 to 255 per channel) and the device pixel value that shows it.
struct DeviceColour {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t value;
};
static_assert(sizeof(DeviceColour) == 8);

// Builds the application colour list and the three level quantisation tables.
void BuildAppPalette();
// The application colour list (built on first use).
O_Array* AppColourList();
// Index 0 to 215 of the nearest palette colour per channel.
uint16_t NearestAppPaletteIndex(const Colour& colour);
// Entry index of the application colour list; black outside 0 to 215.
void AppPaletteColour(Colour* out, int32_t index);
// Four palette indices forming a 2 x 2 dither of the colour.
void DitherToAppPalette(const Colour& colour, uint8_t* out0, uint8_t* out1, uint8_t* out2,
                        uint8_t* out3);

// The application palette handle on the platform; 0 when there is none.
HPALETTE AppPaletteHandle();
uint16_t CreateAppPalette();
uint16_t RealizeAppPalette(HWND window);
void DeleteAppPalette();

// Cache cell of a colour: 8-bit channel values rounded to steps of 16.
int32_t ColourCacheCell(const Colour& colour);
// The match result of four passes over a device colour list, with the error of
// each pass carried into the next; 0 for an empty list.
uint32_t MatchInDeviceList(const DeviceColour* list, int32_t count, const Colour& colour);
// Fill patterns of a match result for a port of s bits (planes x bits per pixel).
uint32_t DitherPatternOf(uint32_t match, int s);
uint32_t SolidPatternOf(uint32_t match, int s);
