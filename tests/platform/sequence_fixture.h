// Message sequences: a recorder of what each window procedure receives, and
// expected sequences written as tables, checked in order.
//
// A table names the windows by role. Only the messages the table mentions
// for each window are compared (a table about activation need not list
// every paint), but every recorded occurrence of those is compared: one sent twice, or one
// that should not come at all, fails. Entries marked optional may be left
// out by the platform; with a wParam given, it must match too.
#pragma once

#include "platform/window_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sequence {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

inline std::map<HWND, std::string>& Roles() {
    static std::map<HWND, std::string> roles;
    return roles;
}

// The procedure of the recording classes; a test may answer some messages
// itself through the hook first (true: answered with *result).
using Hook = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT* result);
inline Hook& CurrentHook() {
    static Hook hook = nullptr;
    return hook;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    LRESULT r = 0;
    if (CurrentHook() && CurrentHook()(hwnd, message, wParam, lParam, &r)) return r;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr bool OPTIONAL = true;
constexpr WPARAM ANY = WPARAM(-1);

struct Expected {
    const char* role;
    UINT message;
    WPARAM wParam = ANY;
    bool optional = false;
};

// A few names for the failure messages; the rest print as numbers.
inline std::string Name(UINT m) {
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"}, {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"}, {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_INITMENU, "WM_INITMENU"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_MENUSELECT, "WM_MENUSELECT"},
        {WM_ENTERIDLE, "WM_ENTERIDLE"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_MDIACTIVATE, "WM_MDIACTIVATE"},
        {WM_VSCROLL, "WM_VSCROLL"}, {WM_QUERYNEWPALETTE, "WM_QUERYNEWPALETTE"},
    };
    auto it = names.find(m);
    if (it != names.end()) return it->second;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", m);
    return buf;
}

inline std::string RoleOf(HWND h) {
    auto it = Roles().find(h);
    return it != Roles().end() ? it->second : "?" + std::to_string(h);
}

// The recorded messages the table mentions for the windows it names them for.
inline std::vector<Received> Watched(const std::vector<Expected>& want, const std::vector<UINT>& absent) {
    std::set<std::pair<std::string, UINT>> pairs;
    for (const Expected& e : want) pairs.insert({e.role, e.message});
    std::set<UINT> absentSet(absent.begin(), absent.end());
    std::vector<Received> out;
    for (const Received& r : Log()) {
        bool named = Roles().count(r.hwnd) != 0;
        if (pairs.count({RoleOf(r.hwnd), r.message}) || (absentSet.count(r.message) && named)) out.push_back(r);
    }
    return out;
}

inline std::string Describe(const std::vector<Received>& have) {
    std::string s;
    for (const Received& r : have)
        s += "  " + RoleOf(r.hwnd) + " " + Name(r.message) + " " + std::to_string(r.wParam) + "\n";
    return s;
}

// Compares the log with the table in order. The absent messages are watched
// too, for every named window, so any of them it receives fails.
inline testing::AssertionResult Matches(const std::vector<Expected>& want, const std::vector<UINT>& absent = {}) {
    std::vector<Received> have = Watched(want, absent);
    size_t i = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        const Expected& e = want[k];
        bool match = i < have.size() && RoleOf(have[i].hwnd) == e.role && have[i].message == e.message &&
                     (e.wParam == ANY || have[i].wParam == e.wParam);
        if (match) {
            ++i;
            continue;
        }
        if (e.optional) continue;
        return testing::AssertionFailure() << "expected " << e.role << " " << Name(e.message) << " at entry " << k
                                           << ", received:\n"
                                           << Describe(have);
    }
    if (i != have.size())
        return testing::AssertionFailure() << "more than expected from entry " << i << ", received:\n"
                                           << Describe(have);
    return testing::AssertionSuccess();
}

// A fresh desktop with two recording classes: "Seq" on the window colour,
// "SeqDark" on the text colour.
class SequenceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        Log().clear();
        Roles().clear();
        CurrentHook() = nullptr;
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "Seq";
        ASSERT_TRUE(RegisterClass(&wc));
        wc.hbrBackground = HBRUSH(COLOR_WINDOWTEXT + 1);
        wc.lpszClassName = "SeqDark";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override {
        driver::SetScript(nullptr);
        CurrentHook() = nullptr;
    }
    HWND Make(const char* role, DWORD style, int x, int y, int w, int h, HWND parent = 0, HMENU menu = 0,
              DWORD exStyle = 0, const char* cls = "Seq") {
        HWND hwnd = CreateWindowEx(exStyle, cls, role, style, x, y, w, h, parent, menu, 0, nullptr);
        Roles()[hwnd] = role;
        return hwnd;
    }
    void Role(HWND hwnd, const char* role) { Roles()[hwnd] = role; }
    // Settles the screen and starts a fresh log.
    void Settle() {
        driver::RunUntilIdle();
        Log().clear();
    }
    size_t Count(const char* role, UINT message) const {
        return size_t(std::count_if(Log().begin(), Log().end(), [&](const Received& r) {
            return r.message == message && RoleOf(r.hwnd) == role;
        }));
    }
};

}  // namespace sequence
