/*
 * Keeps one callback per task, the latest registered, and passes system notifications to them in
 * ascending task order; ending the task goes to an installed handler, or else presents the screen
 * and exits.
 */
#include "platform/toolhelp.h"

#include "platform/backend.h"

#include <cstdlib>
#include <map>

namespace {
std::map<HTASK, LPFNNOTIFYCALLBACK>& Callbacks() {
    static std::map<HTASK, LPFNNOTIFYCALLBACK> c;
    return c;
}
void (*g_terminate)(HTASK, WORD) = nullptr;
}  // namespace

BOOL NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD) {
    if (!callback) return FALSE;
    Callbacks()[task] = callback;
    return TRUE;
}

BOOL NotifyUnRegister(HTASK task) { return Callbacks().erase(task) ? TRUE : FALSE; }

void SendSystemNotification(WORD id, DWORD data) {
    // The loop walks a copy, so callbacks can register or unregister without invalidating it.
    for (auto& [task, cb] : std::map<HTASK, LPFNNOTIFYCALLBACK>(Callbacks())) cb(id, data);
}

void SetTerminateAppHandler(void (*handler)(HTASK, WORD)) { g_terminate = handler; }

void TerminateApp(HTASK task, WORD flags) {
    if (g_terminate) {
        g_terminate(task, flags);
        return;
    }
    PresentScreen(nullptr);
    std::exit(1);
}
