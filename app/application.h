// The application's globals and the private command message: the instance,
// the show command for new frames, the current frame and its MDI client,
// the document and menu-bar lists, the two off-screen ports made at
// start-up, and the small command codes every part of the program posts to
// the current frame.
#pragma once

#include <cstdint>

#include "platform/types.h"

class O_Array;
class O_MenuBarList;
class O_Offscreen;

// The private command message: wParam 0, lParam a four-character command
// code or one of the small codes below; always posted to the current frame.
constexpr UINT WM_APP_COMMAND = 1124;  // WM_USER + 100
constexpr UINT WM_PANE_TRACK = 1066;
constexpr UINT WM_WINDOID_RELEASE_FOCUS = 3025;

constexpr int32_t CMD_END_MODAL = 13;         // ends the innermost modal wait
constexpr int32_t CMD_REBUILD_MENUS = -128;   // rebuild the menu bar
constexpr int32_t CMD_PANE_NOTICE = -129;     // turned into 10 before it reaches panes
constexpr int32_t CMD_PRINT_SETUP = -130;     // the printer set-up dialog
constexpr int32_t CMD_SELECT_TEXTURE_LIBRARY = -140;
constexpr int32_t CMD_PICK_TEXTURE_LIBRARY = CMD_SELECT_TEXTURE_LIBRARY;
constexpr int32_t CMD_SHOW_3D_GALLERY = -141;
constexpr int32_t CMD_SHOW_2D_GALLERY = -142;

// Posts the code to the current frame; nothing before the first frame
// exists. Never waits, reports nothing.
void PostFrameEvent(int32_t code);

HINSTANCE AppInstance();
void SetAppInstance(HINSTANCE instance);
// The show command of new frames: the caller's during start-up, SW_SHOW after.
int16_t ShowCommand();
void SetShowCommand(int16_t command);
// 1 from the first step of WinMain.
int16_t AppStarted();
void SetAppStarted(int16_t started);

// The current document frame and its MDI client; 0 until the first frame.
void SetCurrentFrame(HWND frame, HWND mdiClient);
HWND FrameWindowHandle();
HWND CurrentMdiClient();

// The open document frames (pointers, not owned) and the menu bar's list.
extern O_Array* DocumentList;
extern O_MenuBarList* MenuBarList;
// The 32 x 32 scratch port and the one off-screen buffer panes draw through.
extern O_Offscreen* ScratchPort;
extern O_Offscreen* SharedOffscreen;
// Free memory taken once at start-up; the memory gauge's 100 per cent.
extern int32_t StartupFreeMemory;
