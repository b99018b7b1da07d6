// Driving the program headless: a fresh desktop, input injected at desktop
// coordinates, the message loop run until nothing is left to do, the clock
// stepped, pixels read and the screen saved. Tests of the framework and of
// every later subsystem use it.
#pragma once

#include "platform/gdi_internal.h"
#include "platform/user.h"

#include <functional>

namespace driver {

// A new headless desktop of the size and format: every window, class, GDI
// object and queued message of before is gone. The clock stands at 1000 ms
// and moves only when stepped.
bool Start(int width = 640, int height = 480, gdi::PixelFormat format = gdi::PixelFormat::Bgrx32);

void MouseMove(int x, int y);
void MouseDown(int x, int y, int button = 1);  // 1 left, 2 right, 3 middle
void MouseUp(int x, int y, int button = 1);
void Click(int x, int y, int button = 1);
void KeyDown(int vk);
void KeyUp(int vk);
void Key(int vk);                   // down and up
void KeyWith(int modifierVk, int vk);  // e.g. Alt+F, Ctrl+F6
// Types text as the keys of the US layout (shifted characters hold Shift).
void Type(const char* text);

void StepClock(uint32_t ms);
// Takes and dispatches messages (translating keys) until none is left;
// returns how many were handled. Stops after limit to catch endless paints.
int RunUntilIdle(int limit = 100000);
// While a modal loop (menu, message box, dialog) waits for input, script()
// is called; it injects input and answers true, or false when it has no more
// (the waiting loop then ends as if told to quit).
void SetScript(std::function<bool()> script);

COLORREF Pixel(int x, int y);
bool SaveScreen(const char* path);
// The answer the next message boxes give without showing (null: show them).
void AnswerMessageBoxes(std::function<int(const char* text, const char* caption, UINT type)> answer);

}  // namespace driver
