// The application's globals and the private command message: the instance,
// the show command for new frames, the current frame and its MDI client,
// the document and menu-bar lists, the two off-screen ports made at
// start-up, and the small command codes every part of the program posts to
// the current frame.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct MSG;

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
// The one off-screen buffer panes draw through (the 32 x 32 scratch port,
// ScratchPort, is the raster's: raster/picture.h).
extern O_Offscreen* SharedOffscreen;
// Free memory taken once at start-up; the memory gauge's 100 per cent.
extern int32_t StartupFreeMemory;

// ---- Window classes and the message loop --------------------------------------

constexpr const char* WINDOW_CLASS_FRAME = "Ombrel:DocProc";
constexpr const char* WINDOW_CLASS_CHILD = "Ombrel:WindowProc";
constexpr const char* WINDOW_CLASS_WINDOID = "Ombrel:WindoidProc";
constexpr const char* WINDOW_CLASS_PANE = "Ombrel:PaneProc";
constexpr const char* HelpFileName = "ZSARNTH3.HLP";

// Bit 0 of RunMessageLoop's mode: a modal wait.
constexpr int16_t LoopModal = 1;

// The four classes: 1 when all were registered, 0 at the first refusal.
int16_t RegisterWindowClasses(HINSTANCE instance);
// The one message loop, of the main loop (mode 0) and of every modal wait
// (mode 1, which a dialog windoid's loop leaves on CMD_END_MODAL); the last
// GetMessage result.
int32_t RunMessageLoop(int16_t mode);
// 1 when a menu entry took the key as its shortcut (the message must not
// be dispatched then). Rewrites the key of Backspace, Delete and the OEM
// keys in the message, and opens the help index on F1.
int16_t TranslateShortcutKey(HWND frame, MSG* message);
// The help file beside the executable.
void HelpFilePath(char* path, int size);
// 0 the click, 2 the bump (when loaded); any other kind beeps.
void PlaySoundKind(int16_t kind);

