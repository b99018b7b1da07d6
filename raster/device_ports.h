// The list of screen device ports: one port for the whole screen, owner of
// the colour tables that off-screen ports borrow.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Array;
class O_Offscreen;

void BuildDeviceList();
// Deletes every device port and the list (shutdown).
void DestroyDeviceList();
O_Array* DeviceList();
O_Offscreen* FirstDevice();
O_Offscreen* NextDevice(O_Offscreen* port);
O_Offscreen* DeviceAtPoint(const Point& point);
// The device port of the largest area; the rectangle does not influence it.
O_Offscreen* MainDevice(const Rect& rect = Rect{0, 0, 0, 0});
// Bits per pixel x planes when the screen can blit, else 0.
int16_t QueryBlitDepth(const Rect& rect = Rect{0, 0, 0, 0});
// Rebuilds the colour tables of every device port after a palette change.
int16_t RefreshDeviceColourTables();
