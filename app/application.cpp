/*
 * Keeps the application-wide state behind plain getters and setters, and posts command codes to
 * the current frame. PostFrameEvent depends on SetCurrentFrame: until that has stored a frame,
 * codes are dropped and not kept for later.
 */
#include "app/application.h"

#include "platform/user.h"

O_Array* DocumentList = nullptr;
O_MenuBarList* MenuBarList = nullptr;
O_Offscreen* SharedOffscreen = nullptr;
int32_t StartupFreeMemory = 0;

namespace {

HINSTANCE appInstance = 0;
int16_t showCommand = SW_SHOW;
int16_t appStarted = 0;
HWND currentFrame = 0;
HWND currentClient = 0;

}  // namespace

void PostFrameEvent(int32_t code) {
    if (currentFrame) PostMessage(currentFrame, WM_APP_COMMAND, 0, LPARAM(code));
}

HINSTANCE AppInstance() { return appInstance; }
void SetAppInstance(HINSTANCE instance) { appInstance = instance; }
int16_t ShowCommand() { return showCommand; }
void SetShowCommand(int16_t command) { showCommand = command; }
int16_t AppStarted() { return appStarted; }
void SetAppStarted(int16_t started) { appStarted = started; }

// Both handles are replaced in one call, so the client always belongs to the same call as the
// frame.
void SetCurrentFrame(HWND frame, HWND mdiClient) {
    currentFrame = frame;
    currentClient = mdiClient;
}
HWND FrameWindowHandle() { return currentFrame; }
HWND CurrentMdiClient() { return currentClient; }
