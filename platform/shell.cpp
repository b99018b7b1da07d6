/*
 * Keeps each host file drop in a table under a handle while the receiving program reads it.
 * DropHostFiles finds the window, converts the paths, stores the drop and posts its handle with
 * WM_DROPFILES; the query calls then read that entry until DragFinish erases it. A handle not in
 * the table gives 0 or FALSE.
 */
#include "platform/shell.h"

#include "platform/kernel.h"
#include "platform/window_internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct Drop {
    std::vector<std::string> files;  // platform form
    POINT point;                     // client coordinates of the target
    bool inClient;
};

std::map<HDROP, Drop>& Drops() {
    static std::map<HDROP, Drop> drops;
    return drops;
}

HDROP g_next = 0x6000;

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
    user::Wnd* w = user::Find(window);
    if (!w) return;
    if (accept) w->exStyle |= WS_EX_ACCEPTFILES;
    else w->exStyle &= ~WS_EX_ACCEPTFILES;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR file, UINT size) {
    auto it = Drops().find(drop);
    if (it == Drops().end()) return 0;
    const auto& files = it->second.files;
    // An index of -1, at 16 or 32 bits, asks for the count.
    if (index == 0xFFFF || index == 0xFFFFFFFF) return UINT(files.size());
    if (index >= files.size()) return 0;
    const std::string& f = files[index];
    if (!file || size == 0) return UINT(f.size());
    // One byte is kept for the terminator: an 11-character name with size 8 copies 7 characters
    // and returns 7.
    UINT n = std::min<UINT>(UINT(f.size()), size - 1);
    std::memcpy(file, f.data(), n);
    file[n] = 0;
    return n;
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    auto it = Drops().find(drop);
    if (it == Drops().end() || !point) return FALSE;
    *point = it->second.point;
    return it->second.inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { Drops().erase(drop); }

bool DropHostFiles(POINT screen, const std::vector<std::string>& hostPaths) {
    HWND h = WindowFromPoint(screen);
    // The climb ends at the first accepting window, or fails once a window without WS_CHILD
    // refuses.
    user::Wnd* w = user::Find(h);
    while (w && !(w->exStyle & WS_EX_ACCEPTFILES)) w = (w->style & WS_CHILD) ? user::Find(w->parent) : nullptr;
    if (!w || hostPaths.empty()) return false;
    Drop d;
    for (const std::string& p : hostPaths) {
        char plat[4096];
        if (HostToPlatformPath(p.c_str(), plat, sizeof plat)) d.files.push_back(plat);
    }
    if (d.files.empty()) return false;
    d.point = screen;
    ScreenToClient(w->handle, &d.point);
    d.inClient = PtInRect(&w->client, screen);
    HDROP handle = 0;
    // Handles run from 0x6000 to 0x6FFE, so 0x1000 tries reach all of them; those still in the
    // table are skipped.
    for (int tries = 0; tries < 0x1000 && !handle; ++tries) {
        HDROP c = g_next;
        g_next = HDROP(g_next + 1 >= 0x6FFF ? 0x6000 : g_next + 1);
        if (!Drops().count(c)) handle = c;
    }
    if (!handle) return false;
    // Stored before posting, so the handle already works when the message is read.
    Drops()[handle] = std::move(d);
    PostMessage(w->handle, WM_DROPFILES, WPARAM(handle), 0);
    return true;
}
