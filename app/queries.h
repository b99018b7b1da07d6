// Small questions the program asks of the platform: the mouse and key state,
// points through the drawing pane, the queue, system metrics, the screen and
// its depth, free memory; and the alert that reports an error number. They
// keep no state. BlitDepth and ScreenDepth are the raster seam's
// (raster/port_services.h); CheckFreeMemory is the core's (core/services.h).
#pragma once

#include <cstdint>

#include "core/services.h"
#include "core/types.h"
#include "raster/port_services.h"

// Mouse and key state bits of GetModifierBits. Alt gives 0x12, bits that
// the mouse messages use for the right and middle buttons; the right button
// gives 0x08 like Ctrl.
constexpr uint32_t MODIFIER_LEFT_BUTTON = 0x0001;
constexpr uint32_t MODIFIER_SHIFT = 0x0004;
constexpr uint32_t MODIFIER_CTRL = 0x0008;  // or the right button
constexpr uint32_t MODIFIER_ALT = 0x0012;

uint32_t GetModifierBits();
// Right and bottom edges excluded.
int16_t PointInRect(Point point, const Rect& rect);
// Through the window of the pane whose drawing scope is open (DrawingPane),
// or through no window when none is drawing.
void ClientToScreenPoint(Point* point);
void ScreenToClientPoint(Point* point);
// GetQueueStatus: kinds waiting in the high word, kinds added since the
// last call in the low word.
uint32_t QueueStatus(uint16_t flags);
int16_t ScrollThumbSize();
int16_t CaptionHeight();
// (0, 0, width, height) of the screen.
void GetScreenRect(Rect* out);
// The screen rectangle limited to 640 x 480, whatever the screen.
void GetScreenRectClamped(Rect* out);
// GetFreeSpace(0).
int32_t FreeMemory();
// The pool's free bytes plus GetFreeSpace(0), at most INT32_MAX.
int32_t FreeMemoryTotal();
// Both answer 0: long renders are never stopped by this query, and loops
// that wait on a held button through it end at once.
int16_t UserAbortRequested();
int16_t MouseStillDown();
// "Error #%d" in the program's alert; returns when the user confirmed it.
void ShowErrorNumber(int32_t number);
