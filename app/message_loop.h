// The one message loop of the program, of the main loop and of every modal
// wait (RunMessageLoop, TranslateShortcutKey and the window class names are
// declared in app/application.h), and the depth of the modal waits running.
#pragma once

#include <cstdint>

#include "app/application.h"

// The modal loops running now (RunMessageLoop with LoopModal), innermost
// counted; 0 while only the main loop runs. CMD_END_MODAL means something
// only above 0: the frame posts its quit only then.
int16_t ModalLoopDepth();
// True for a key the shortcut search takes as a character with Ctrl: the
// letters, the digits and the OEM punctuation keys.
bool IsShortcutCharacterKey(WPARAM key);
