// The layer's TOOLHELP: system notifications and ending the task.
#pragma once

#include "platform/types.h"

using LPFNNOTIFYCALLBACK = BOOL (*)(WORD id, DWORD data);

constexpr WORD NF_NORMAL = 0x0000;
constexpr WORD NFY_LOGERROR = 12;
constexpr WORD NFY_LOGPARAMERROR = 13;
constexpr WORD NO_UAE_BOX = 0x0001;

BOOL NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD flags);
BOOL NotifyUnRegister(HTASK task);
// Tells the registered callbacks (the layer reports its own errors so).
void SendSystemNotification(WORD id, DWORD data);
// Ends the program at once; exit status 1. Tests put a handler in its place.
void TerminateApp(HTASK task, WORD flags);
void SetTerminateAppHandler(void (*handler)(HTASK task, WORD flags));
