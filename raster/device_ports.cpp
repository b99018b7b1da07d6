/*
 * Keeps one shared list of pointers to screen device ports and answers lookups on it.
 * BuildDeviceList must run first; before it, and again after DestroyDeviceList, the lookups return
 * null. The list holds bare pointers, so the ports are deleted one by one before the list goes.
 */
#include "raster/device_ports.h"

#include "core/array.h"
#include "platform/gdi.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

namespace {

O_Array* deviceList = nullptr;

O_Offscreen* DeviceAt(int32_t i) {
    O_Offscreen* p = nullptr;
    deviceList->Get(i, &p);
    return p;
}

}  // namespace

// The list is created only once, but each successful call appends another port.
void BuildDeviceList() {
    if (!deviceList) {
        deviceList = new O_Array;
        if (!deviceList) return;
        if (deviceList->Init(0, sizeof(O_Offscreen*), 1) != 0) {
            deviceList->Destroy();
            // Cleared so that a later call tries again instead of using a list that failed to
            // initialise.
            deviceList = nullptr;
            return;
        }
    }
    O_Offscreen* port = new O_Offscreen;
    if (!port) return;
    if (BlitDepth() != 0) {
        HDC screen = GetDrawingDC(0);
        port->InitDevice(screen);
        ReleaseDrawingDC(0, screen);
    } else {
        port->InitDevice(0);
    }
    port->BuildColourTables();
    // The elements are the pointers themselves, hence the address of the pointer.
    deviceList->Append(&port);
}

void DestroyDeviceList() {
    if (!deviceList) return;
    for (int32_t i = deviceList->Count() - 1; i >= 0; --i)
        if (O_Offscreen* p = DeviceAt(i)) p->Delete();
    deviceList->Destroy();
    deviceList = nullptr;
}

O_Array* DeviceList() { return deviceList; }

O_Offscreen* FirstDevice() {
    if (!deviceList || deviceList->Count() == 0) return nullptr;
    return DeviceAt(0);
}

// Null both for the last port and for one not in the list, which ends the walks below.
O_Offscreen* NextDevice(O_Offscreen* port) {
    if (!deviceList) return nullptr;
    for (int32_t i = deviceList->Count() - 1; i >= 0; --i)
        if (DeviceAt(i) == port) return i + 1 < deviceList->Count() ? DeviceAt(i + 1) : nullptr;
    return nullptr;
}

O_Offscreen* DeviceAtPoint(const Point& pt) {
    for (O_Offscreen* p = FirstDevice(); p; p = NextDevice(p)) {
        const Rect& b = p->bounds;
        // Right and bottom are exclusive: with bounds 0 to 640, x = 639 is inside and 640 is not.
        if (pt.x >= b.left && pt.x < b.right && pt.y >= b.top && pt.y < b.bottom) return p;
    }
    return nullptr;
}

O_Offscreen* MainDevice(const Rect&) {
    if (!deviceList) return nullptr;
    O_Offscreen* best = nullptr;
    int32_t bestArea = 0;
    for (int32_t i = 0; i < deviceList->Count(); ++i) {
        O_Offscreen* p = DeviceAt(i);
        int32_t area = int32_t(p->bounds.right - p->bounds.left) * (p->bounds.bottom - p->bounds.top);
        // The first port is taken even if its area is 0, and on a tie the earlier one stays.
        if (!best || area > bestArea) {
            best = p;
            bestArea = area;
        }
    }
    return best;
}

// The same fact as the framework's blit depth, asked through it so that one
// answer serves the device ports and the panes.
int16_t QueryBlitDepth(const Rect&) { return BlitDepth(); }

int16_t RefreshDeviceColourTables() {
    for (O_Offscreen* p = FirstDevice(); p; p = NextDevice(p)) p->RefreshColourTables();
    return 0;
}
