// The drawing layer: free functions over one current device context, in the
// manner of a pen-and-port library. A caller makes a context current, then
// sets colours, a fill pattern, a pen mode and a font by number, and draws
// lines, rectangles, ovals and text. The layer also owns the screen
// capabilities taken at start-up, the private font file and the font cache,
// the program's cursors with the animated busy cursor, the marching-ants pen
// and the colour picker.
//
// SetDrawDC, CurrentDrawDC, SetForeColor, SetBackColor, SetFillPattern,
// PaintRect, BlitDepth (raster/port_services.h) and SetCursorShape
// (core/services.h) are declared by the lower layers as seams: StartGraphics
// installs this layer behind them, so every folder reaches the same calls.
//
// Colours set, pen modes and the back mode chosen while no context is current
// are lost: the setters do nothing then, not even store the value.
// Rectangles are (left, top, right, bottom) with right and bottom exclusive,
// in the current context's coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "core/services.h"
#include "core/types.h"
#include "platform/types.h"
#include "raster/port_services.h"

// ---- State ------------------------------------------------------------------

constexpr int16_t PEN_STYLE_SOLID = 0;
constexpr int16_t PEN_STYLE_DOTTED = 2;

// Pen modes (SetPenMode). 2, 4, 5, 6 and every number not named copy too.
constexpr int16_t PEN_MODE_NOT_XOR = 1;
constexpr int16_t PEN_MODE_MERGE_NOT = 3;
constexpr int16_t PEN_MODE_COPY = 7;
constexpr int16_t PEN_MODE_ANTS = 8;        // dotted; inverts dots or gaps by AntsPhase
constexpr int16_t PEN_MODE_ANTS_SOLID = 9;  // solid not-xor

// Fill patterns 1 to 6; any other number paints solid fore colour.
constexpr int16_t FILL_SOLID = 1;
constexpr int16_t FILL_LIGHT = 2;
constexpr int16_t FILL_CHECKER = 3;
constexpr int16_t FILL_DARK = 4;
constexpr int16_t FILL_BACK = 5;
constexpr int16_t FILL_DOT = 6;
constexpr int16_t FILL_PATTERN_COUNT = 6;

constexpr int16_t BackModeTransparent = 5;

struct DrawPen {
    int16_t style;   // PEN_STYLE_SOLID or PEN_STYLE_DOTTED
    int16_t width;
    int16_t height;
    COLORREF colour; // the fore colour
};

struct DrawStateRecord {
    HDC dc;
    COLORREF fore;  // PALETTERGB form of the last SetForeColor
    COLORREF back;
    DrawPen pen;
    HPEN penHandle;      // the pen made from `pen`, selected into dc
    HBRUSH brush;        // the brush selected into dc by the layer
    int16_t pattern;     // the pattern number, -1 after SetDotPattern
    HBITMAP patternBitmap;  // 8 x 8 monochrome, 0 without a pattern
    int16_t penMode;
};

extern DrawStateRecord DrawState;
extern int16_t AntsPhase;  // 0 or 1

// One byte per row, top row first, most significant bit leftmost. In the
// brush a 0 bit paints the fore colour and a 1 bit the back colour. Pattern
// 6 is rewritten by SetDotPattern.
extern uint8_t FillPatterns[FILL_PATTERN_COUNT][8];

HDC GetDrawDC();
int16_t GetFillPattern();
// Pattern 6 becomes one fore-colour dot at column 7 - (x & 7), row
// 7 - (y & 7) of the cell; the next SetFillPattern(6) takes it.
void SetDotPattern(int16_t x, int16_t y);
// Stores the mode, selects the pen style it needs and sets the raster
// operation; answers the previous mode. Nothing (and -1) without a context.
int16_t SetPenMode(int16_t mode);
void GetPenMode(int16_t* out);
void RestorePenMode(int16_t saved);
void SetPenStyle(int16_t style);
void SetPenSize(int16_t width, int16_t height);
// Fill pattern 1 and pen mode 7.
void SetNormalDrawMode();
// BackModeTransparent (5) is TRANSPARENT, anything else OPAQUE.
void SetBackMode(int16_t mode);

// ---- Fonts and text -----------------------------------------------------------

// Style bits of the fonts by number.
constexpr int16_t FONT_BOLD = 1;
constexpr int16_t FONT_ITALIC = 2;
constexpr int16_t FONT_UNDERLINE = 4;

constexpr const char* FontFileName = "ZSARNTH3.FON";

struct FontCacheEntry {
    int16_t number;
    int16_t size;
    int16_t style;
    HFONT handle;
};

// The face of a font number; null for numbers the program does not use.
const char* FontFaceOfNumber(int16_t number);
// Number 0 is the system font; others are made once per (number, size,
// style) and kept until StopGraphics. 0 when the font cannot be made.
HFONT GetFont(int16_t number, int16_t size, int16_t style);
HFONT CreateFontByNumber(int16_t number, int16_t size, int16_t style);
void SetTextFont(int16_t number, int16_t size, int16_t style);
void SelectFontNumber(int16_t number, int16_t size, int16_t style);
// Fonts made so far (the cache's entries).
int32_t FontCacheCount();

int16_t TextWidth(const char* text, int16_t first, int16_t count);
void DrawTextAt(const char* text, int16_t first, int16_t count, Point at);
// The same text at the rectangle's left and top.
void DrawTextAt(const char* text, int16_t first, int16_t count, const Rect& at);
void DrawCharAt(char character, Point at);
void DrawTextClipped(const char* text, int16_t first, int16_t count, const Rect& rect);

// The text cut and ended with "..." until it fits the width (at most 255
// characters are looked at and at most 252 kept before the dots); a text
// that never fits ends as "...".
std::string TruncateTextToWidth(const std::string& text, int16_t width);
// Centres the text's extent in the rectangle: -2 when the text is taller
// than the rectangle, -1 when it is only wider, else 0. Half the spare is
// taken from each side separately, so an odd spare leaves one pixel more.
int16_t CentreTextInRect(const char* text, const Rect& rect, Rect* out);

// ---- Shapes -----------------------------------------------------------------

void MoveTo(int16_t x, int16_t y);
void LineTo(int16_t x, int16_t y);
// Four lines round the rectangle's inside, back to (left, top): under an
// inverting mode every pixel of the frame is touched once.
void FrameRect(const Rect& rect);
// The same fill as PaintRect.
void PaintRectCopy(const Rect& rect);
void EraseRect(const Rect& rect);
void FrameOval(const Rect& rect);
void DrawShadowBox(const Rect& rect);

// ---- Cursors and the ants ----------------------------------------------------

// Black fore colour; 0 flips AntsPhase and selects mode 9, else mode 8.
void SelectAntsPen(int16_t dotted);

// ---- Colour picker -------------------------------------------------------------

// The colour dialog on the colour; non-zero when the user chose OK (each
// channel comes back as its byte << 8). 0 and nothing shown when the screen
// cannot blit or there is no screen device.
int16_t PickColor(const char* title, Colour* colour);

// ---- Screen capabilities, start-up and shut-down ------------------------------

struct DeviceCapabilities {
    int16_t canBitBlt;      // 0 or 1
    int16_t paletteDevice;  // 0 or 1
    int16_t bitsPixel;
    int16_t planes;
    int16_t colours;        // NUMCOLORS
    int16_t paletteSize;    // 0 unless a palette device
    int16_t reserved;       // NUMRESERVED
    int16_t colourResolution;  // COLORRES
    int16_t depth;          // bits per pixel x planes
};

extern DeviceCapabilities DeviceCaps;

// Reads the capabilities, loads the cursors, adds the private font file,
// creates the application palette and the polygon engine's lists, and
// installs the layer behind the lower layers' seams.
void StartGraphics(HINSTANCE instance);
void StopGraphics();
void LoadCursors(HINSTANCE instance);
void DestroyCursors();
void LoadPrivateFont();
void UnloadPrivateFont();
int16_t IsPrivateFontLoaded();
// The full path of the private font file beside the executable.
std::string PrivateFontPath();
// Tests look for the font file in a folder of their own (platform form,
// ending in a backslash); null: beside the executable again.
void SetPrivateFontFolder(const char* folder);

// The polygon engine's shared work lists belong to the renderer, above this
// layer: it installs its start and stop here; until then nothing runs.
struct PolyEngineHooks {
    void (*startup)();
    void (*shutdown)();
};
PolyEngineHooks SetPolyEngineHooks(const PolyEngineHooks& hooks);

// Puts the layer behind the raster, core and line seams (StartGraphics does
// it; tests of the layer alone call it themselves).
void InstallDrawingLayer();
