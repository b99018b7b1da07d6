// PickColor: the platform's colour dialog over the program's colours.
#include "app/application.h"
#include "app/drawing.h"
#include "app/window.h"
#include "platform/commdlg.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"

namespace {

// The screen device of the greatest depth, the first of equal ones.
O_Offscreen* DeepestDevice() {
    O_Offscreen* deepest = nullptr;
    for (O_Offscreen* p = FirstDevice(); p; p = NextDevice(p))
        if (!deepest || p->DeviceDepth() > deepest->DeviceDepth()) deepest = p;
    return deepest;
}

}  // namespace

int16_t PickColor(const char*, Colour* colour) {
    if (!DeviceCaps.canBitBlt || !colour) return 0;
    // Without any screen device there is nothing to pick for.
    O_Offscreen* device = DeepestDevice();
    if (!device || device->DeviceDepth() == 0) return 0;
    COLORREF custom[16];
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLOR request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = FrameWindowHandle();
    request.rgbResult = RGB(BYTE(colour->red >> 8), BYTE(colour->green >> 8), BYTE(colour->blue >> 8));
    request.lpCustColors = custom;
    request.Flags = CC_RGBINIT | CC_FULLOPEN;
    EnableTaskWindows(0, 0);
    BOOL chosen = ChooseColor(&request);
    EnableTaskWindows(0, 1);
    if (!chosen) return 0;
    // Each channel comes back as its byte in the high half, even unchanged.
    colour->red = uint16_t(GetRValue(request.rgbResult) << 8);
    colour->green = uint16_t(GetGValue(request.rgbResult) << 8);
    colour->blue = uint16_t(GetBValue(request.rgbResult) << 8);
    return 1;
}
