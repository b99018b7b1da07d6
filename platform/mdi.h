// MDI of the layer's USER (included by user.h): the MDICLIENT class, the
// frame and child default procedures and the MDI system keys.
#pragma once

#include "platform/types.h"

struct MSG;

// MDICLIENT style: children get the style they are made with, not the usual frame.
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    DWORD style;
    LPARAM lParam;
};

LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes and Ctrl+F6 / Ctrl+Tab cycles the active child: TRUE when
// the message was such a key and was acted on.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg);
