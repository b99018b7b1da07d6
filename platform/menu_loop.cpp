// Using menus: the menu bar and pop-up menus by mouse and keyboard, the
// system menu and TrackPopupMenu. One loop runs while a menu is in use; it
// takes all input, and paints and other messages go on being dispatched.
#include "platform/menu_internal.h"

#include <algorithm>
#include <cctype>

namespace user {

// One modal loop serves menu use of every kind here. An entry point builds a Loop, and Run makes
// it current through g_loop, takes each message and hands input to Mouse or Key. These change the
// highlighted bar item, the stack of open pop-ups or the done flag, and OpenPopup and CloseFrom
// keep that stack and its windows in step. A choice is only recorded while the loop runs; Run
// posts it to the owner after the menus are gone. The entry points refuse to start while g_loop is
// set, and RegisterMenuClass must have run before a pop-up can open.
void ForgetMenuKey();
void HiliteSysBox(Wnd* w, bool on);

namespace {

constexpr char POPUP_CLASS[] = "#32768";

// One open pop-up. The menu is kept as a handle and looked up at each use, since the owner may
// change or destroy it while the loop runs.
struct Level {
    HMENU menu;
    // 0 from the push in OpenPopup until CreateWindowEx has returned.
    HWND window;
    // Index into the menu's items, -1 while nothing is highlighted.
    int sel;
    // One rectangle per item, separators included, so a row number is also an item number.
    std::vector<RECT> rows;  // client coordinates of the pop-up window
};

// The state of one use of a menu. The entry points fill the first eight fields by position, so
// their order must not change.
struct Loop {
    HWND owner;
    HMENU bar;  // 0 for a pop-up alone
    // -1 for none; Key sets -2 for a moment so that no index compares equal to it.
    int barSel;
    // The system menu is in use: the choice goes out as WM_SYSCOMMAND and WM_MENUSELECT carries
    // MF_SYSMENU.
    bool sys;
    // Outermost pop-up first; the keyboard acts on the last one.
    std::vector<Level> stack;
    bool done;
    // Stays false when the loop ends by a cancel, and then nothing is posted.
    bool chosen;
    UINT id;
    UINT align = 0;    // TPM_ alignment of the first pop-up about its point
    RECT keep{};       // clicks here, outside the menus, do not cancel (screen)
    HMENU sysBox = 0;  // a window without a bar: its highlighted system box
};

// Points at the Loop on the running entry point's own stack frame; null when no menu is in use.
Loop* g_loop = nullptr;

HMENU PrepareSystemMenu(Wnd* w);

int RowHeight() {
    HDC dc = GetDC(0);
    SelectObject(dc, UiFont());
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm.tmHeight + 2;
}

// Greyed and disabled items can still be highlighted, so that the owner can describe them; only
// Choosable items open or run.
bool Selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool Choosable(const MenuItem& it) {
    return Selectable(it) && !(it.flags & (MF_GRAYED | MF_DISABLED));
}

// The lower-case letter after the first single "&", or 0 when there is none. "Save && E&xit" gives
// 'x': the double "&&" stands for a plain ampersand and is stepped over. A "&" at the very end
// marks nothing.
char Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return 0;
}

void DrawPopupItem(HDC dc, const MenuItem& it, RECT r, bool sel) {
    if (it.flags & MF_SEPARATOR) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        // A one-pixel line through the middle: a row from 40 to 48 gets its line at 44.
        RECT line{r.left, int16_t((r.top + r.bottom) / 2), r.right, int16_t((r.top + r.bottom) / 2 + 1)};
        FillRect(dc, &line, GetSysColorBrush(COLOR_MENUTEXT));
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_MENU));
    bool grey = it.flags & MF_GRAYED;  // disabled alone refuses but looks as usual
    COLORREF ink = GetSysColor(grey ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    // Without a tab this is npos, and substr then takes the whole text as the label.
    size_t tab = it.text.find('\t');
    std::string label = it.text.substr(0, tab);
    RECT t = r;
    // The 16 pixels at the left hold the tick. OpenPopup counts the same margin in the width.
    t.left = int16_t(r.left + 16);
    t.right = int16_t(r.right - 8);
    DrawText(dc, label.c_str(), int(label.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::string::npos) {
        std::string keys = it.text.substr(tab + 1);
        // DT_NOPREFIX keeps an "&" in the shortcut text as a plain character.
        DrawText(dc, keys.c_str(), int(keys.size()), &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    HBRUSH brush = CreateSolidBrush(ink);
    int cy = (r.top + r.bottom) / 2;
    if (it.flags & MF_CHECKED) {
        // A tick: two strokes.
        for (int i = 0; i < 3; ++i) {
            // The short stroke falls over three columns from left + 4; the long one below rises
            // over five columns from left + 7.
            RECT p{int16_t(r.left + 4 + i), int16_t(cy + i - 1), int16_t(r.left + 5 + i), int16_t(cy + i + 1)};
            FillRect(dc, &p, brush);
        }
        for (int i = 0; i < 5; ++i) {
            RECT p{int16_t(r.left + 7 + i), int16_t(cy + 1 - i - 1), int16_t(r.left + 8 + i), int16_t(cy + 1 - i + 1)};
            FillRect(dc, &p, brush);
        }
    }
    if (it.flags & MF_POPUP) {
        for (int i = 0; i < 4; ++i) {
            // Columns of height 7, 5, 3 and 1 make a solid arrow pointing right, the sign of a
            // sub-menu.
            RECT p{int16_t(r.right - 10 + i), int16_t(cy - 3 + i), int16_t(r.right - 9 + i), int16_t(cy + 4 - i)};
            FillRect(dc, &p, brush);
        }
    }
    DeleteObject(brush);
}

// Null for a window not on the stack: one still being created, or one CloseFrom has already taken
// off. PopupProc then paints no items but still completes the paint cycle.
Level* LevelOf(HWND h) {
    if (!g_loop) return nullptr;
    for (Level& l : g_loop->stack)
        if (l.window == h) return &l;
    return nullptr;
}

LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Level* l = LevelOf(hwnd);
        Menu* m = l ? FindMenu(l->menu) : nullptr;
        if (m) {
            SelectObject(dc, UiFont());
            // Bounded by both lists, because the menu may have gained or lost items since its rows
            // were laid out.
            for (size_t i = 0; i < m->items.size() && i < l->rows.size(); ++i)
                DrawPopupItem(dc, m->items[i], l->rows[i], l->sel == int(i));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The owner stays the active window while its pop-ups are used.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Claims the background as erased; each row fills its own when painted, which avoids a flash
    // between the two.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Paints at once instead of leaving WM_PAINT to wait behind the input in the queue.
void Redraw(Level& l) {
    InvalidateRect(l.window, nullptr, FALSE);
    UpdateWindow(l.window);
}

// Tells the owner which item is highlighted. For an item that opens a sub-menu the id sent is that
// sub-menu's handle.
void SendSelect(const Level* l) {
    if (!l) {
        SendMessage(g_loop->owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        return;
    }
    Menu* m = FindMenu(l->menu);
    if (!m || l->sel < 0) return;
    const MenuItem& it = m->items[size_t(l->sel)];
    WORD flags = WORD(it.flags | (g_loop->sys ? MF_SYSMENU : 0));
    SendMessage(g_loop->owner, WM_MENUSELECT, WPARAM(it.id), MAKELPARAM(flags, l->menu));
}

// Keeps the first level pop-ups and closes the others, innermost first; 0 closes all of them.
void CloseFrom(size_t level) {
    while (g_loop->stack.size() > level) {
        HWND w = g_loop->stack.back().window;
        // Taken off before the window is destroyed, so messages sent during the destruction find
        // no Level for it.
        g_loop->stack.pop_back();
        DestroyWindow(w);
    }
}

void OpenPopup(HMENU menu, int index, POINT at, bool selectFirst) {
    // The owner may fill or change the menu in answer to this, so the menu is looked up and
    // measured only afterwards.
    SendMessage(g_loop->owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(WORD(index), g_loop->sys ? 1 : 0));
    Menu* m = FindMenu(menu);
    if (!m || !g_loop || g_loop->done) return;
    HDC dc = GetDC(0);
    SelectObject(dc, UiFont());
    int labelW = 0, keysW = 0;
    for (const MenuItem& it : m->items) {
        size_t tab = it.text.find('\t');
        std::string label = it.text.substr(0, tab);
        RECT t{0, 0, 0, 0};
        DrawText(dc, label.c_str(), int(label.size()), &t, DT_CALCRECT | DT_SINGLELINE);
        labelW = std::max(labelW, int(t.right - t.left));
        if (tab != std::string::npos) {
            std::string keys = it.text.substr(tab + 1);
            RECT k{0, 0, 0, 0};
            // Measured with the same flags about prefixes as DrawPopupItem draws with, or the
            // widths would differ.
            DrawText(dc, keys.c_str(), int(keys.size()), &k, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            keysW = std::max(keysW, int(k.right - k.left));
        }
    }
    ReleaseDC(0, dc);
    // With a label 60 wide and shortcut text 30 wide: 16 + 60 + 24 + 30 + 16 = 146. Without any
    // shortcut text in the menu it is 92.
    int width = 16 + labelW + (keysW ? 24 + keysW : 0) + 16;
    Level l{menu, 0, -1, {}};
    int y = 0, rowH = RowHeight();
    for (const MenuItem& it : m->items) {
        int h = (it.flags & MF_SEPARATOR) ? 8 : rowH;
        l.rows.push_back(RECT{0, int16_t(y), int16_t(width), int16_t(y + h)});
        y += h;
    }
    // WS_BORDER takes a pixel on each side, so the client area keeps exactly the width and height
    // of the rows.
    int outerW = width + 2, outerH = y + 2;
    // Only the first pop-up is aligned about its point; sub-menus start at the place Activate
    // works out.
    if (g_loop->stack.empty()) {
        if (g_loop->align & TPM_RIGHTALIGN) at.x = int16_t(at.x - outerW);
        else if (g_loop->align & TPM_CENTERALIGN) at.x = int16_t(at.x - outerW / 2);
    }
    const RECT& s = Desktop()->rect;
    // Moved back onto the screen: a pop-up 148 wide asked for at 600 on a 640 wide screen starts
    // at 492. The outer max puts one larger than the screen at 0, so its beginning is visible.
    int x0 = std::max(0, std::min<int>(at.x, s.right - outerW));
    int y0 = std::max(0, std::min<int>(at.y, s.bottom - outerH));
    if (selectFirst)
        for (size_t i = 0; i < m->items.size(); ++i)
            if (Selectable(m->items[i])) {
                l.sel = int(i);
                break;
            }
    // On the stack before its window exists; the handle goes into the stack's copy below, not into
    // l.
    g_loop->stack.push_back(l);
    HWND h = CreateWindowEx(WS_EX_TOPMOST, POPUP_CLASS, "", WS_POPUP | WS_BORDER, x0, y0, outerW, outerH,
                            0, 0, 0, nullptr);
    g_loop->stack.back().window = h;
    // Shown without activation, so the owner keeps its active title and the focus.
    ShowWindow(h, SW_SHOWNA);
    UpdateWindow(h);
    if (g_loop->stack.back().sel >= 0) SendSelect(&g_loop->stack.back());
}

// Stores the selection in the Menu record, then has the bar drawn again.
void RedrawBar() {
    Wnd* w = Find(g_loop->owner);
    Menu* b = FindMenu(g_loop->bar);
    if (!w || !b) return;
    b->hilite = g_loop->barSel;
    DrawMenuBar(w->handle);
}

// Selects bar item i and, when open, shows its pop-up.
void SelectBar(int i, bool open, bool selectFirst) {
    Menu* b = FindMenu(g_loop->bar);
    Wnd* w = Find(g_loop->owner);
    if (!b || !w || i < 0 || size_t(i) >= b->items.size()) return;
    // Nothing happens for the item already selected, unless it is to be opened and no pop-up is
    // up. Mouse moves within an open title thus do not make it close and reopen.
    if (i != g_loop->barSel || (open && g_loop->stack.empty())) {
        CloseFrom(0);
        g_loop->barSel = i;
        RedrawBar();
        const MenuItem& it = b->items[size_t(i)];
        SendMessage(g_loop->owner, WM_MENUSELECT, WPARAM(it.id), MAKELPARAM(WORD(it.flags), g_loop->bar));
        // A greyed or disabled title is highlighted but does not drop down.
        if (open && (it.flags & MF_POPUP) && !(it.flags & (MF_GRAYED | MF_DISABLED))) {
            // A maximised MDI child's system menu, first on the frame's bar.
            if (Wnd* child = MaximisedChildOf(w); child && HMENU(it.id) == GetSystemMenu(child->handle, FALSE))
                PrepareSystemMenu(child);
            std::vector<RECT> items = BarLayout(w, 0);
            // The layout is relative to the window, so its corner is added: a window at (100, 80)
            // and an item with left 50 and bottom 40 put the pop-up at (150, 121).
            POINT at{int16_t(w->rect.left + items[size_t(i)].left), int16_t(w->rect.top + items[size_t(i)].bottom + 1)};
            OpenPopup(HMENU(it.id), i, at, selectFirst);
        }
    }
}

// Only notes the choice; the loop in Run sees done and posts the command after cleaning up.
void Choose(UINT id) {
    g_loop->done = true;
    g_loop->chosen = true;
    g_loop->id = id;
}

// Acts on the item sel of level l: opens a pop-up or chooses a command.
void Activate(size_t level, bool selectFirst) {
    Level& l = g_loop->stack[level];
    Menu* m = FindMenu(l.menu);
    if (!m || l.sel < 0) return;
    const MenuItem& it = m->items[size_t(l.sel)];
    if (!Choosable(it)) return;
    if (it.flags & MF_POPUP) {
        // Its sub-menu is already open. Hovering opens it and the release of the button comes here
        // again, which must not close and reopen it.
        if (g_loop->stack.size() > level + 1 && g_loop->stack[level + 1].menu == HMENU(it.id)) return;
        CloseFrom(level + 1);
        Wnd* pw = Find(l.window);
        RECT r = l.rows[size_t(l.sel)];
        // The sub-menu overlaps its parent by two pixels. Both have the same top border, so its
        // first row lines up with the row that opened it.
        POINT at{int16_t(pw->rect.right - 2), int16_t(pw->rect.top + r.top)};
        // OpenPopup pushes onto the stack, which may move its elements: l must not be used after
        // this call.
        OpenPopup(HMENU(it.id), l.sel, at, selectFirst);
        return;
    }
    Choose(it.id);
}

// Moves the highlight by step, wrapping at the ends and passing over separators. Of five items,
// down from 4 gives (4 + 1 + 5) % 5 = 0 and up from 0 gives 4. With no highlight yet, down starts
// at the first item and up at the last.
void MoveSel(Level& l, int step) {
    Menu* m = FindMenu(l.menu);
    if (!m || m->items.empty()) return;
    int n = int(m->items.size());
    int s = l.sel;
    for (int k = 0; k < n; ++k) {
        s = (s < 0 ? (step > 0 ? 0 : n - 1) : (s + step + n) % n);
        if (Selectable(m->items[size_t(s)])) break;
    }
    l.sel = s;
    Redraw(l);
    SendSelect(&l);
}

// Where a screen point falls: the pop-up level and row, or the bar item.
struct Spot {
    // -1 means none in each field. Over a pop-up's border level is set but row is not; a level and
    // a bar item are never set together.
    int level = -1;
    int row = -1;
    int barItem = -1;
};

Spot SpotAt(POINT pt) {
    Spot s;
    // Innermost first, because a sub-menu lies on top of its parent's edge.
    for (int i = int(g_loop->stack.size()) - 1; i >= 0; --i) {
        Wnd* pw = Find(g_loop->stack[size_t(i)].window);
        if (!pw || !PtInRect(&pw->rect, pt)) continue;
        s.level = i;
        POINT c{int16_t(pt.x - pw->client.left), int16_t(pt.y - pw->client.top)};
        const auto& rows = g_loop->stack[size_t(i)].rows;
        for (size_t r = 0; r < rows.size(); ++r)
            if (PtInRect(&rows[r], c)) s.row = int(r);
        // A pop-up hides what is beneath it, so the bar is not tried, even when no row was hit.
        return s;
    }
    if (Wnd* w = Find(g_loop->owner)) {
        // The owner may have been given another menu meanwhile; its layout would not match the
        // items of this loop's bar.
        if (g_loop->bar && w->menu == g_loop->bar) {
            std::vector<RECT> items = BarLayout(w, 0);
            POINT c{int16_t(pt.x - w->rect.left), int16_t(pt.y - w->rect.top)};
            for (size_t i = 0; i < items.size(); ++i)
                if (PtInRect(&items[i], c)) s.barItem = int(i);
        }
    }
    return s;
}

void Mouse(const MSG& msg) {
    Spot s = SpotAt(msg.pt);
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP;
    bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                msg.message == WM_LBUTTONDBLCLK;
    // Lets a press on one title be dragged along the bar to another.
    bool held = (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
    if (s.barItem >= 0) {
        if (down && s.barItem == g_loop->barSel && !g_loop->stack.empty()) {
            g_loop->done = true;  // a second click on the open title closes it
            return;
        }
        // With no button down and nothing open, as after Alt alone, moving over the bar changes
        // nothing. Once a pop-up is open the titles follow the mouse.
        if (down || held || !g_loop->stack.empty()) SelectBar(s.barItem, true, false);
        return;
    }
    if (s.level >= 0) {
        Level& l = g_loop->stack[size_t(s.level)];
        if (s.row >= 0 && s.row != l.sel) {
            // Sub-menus opened from the previous row go before the highlight moves.
            CloseFrom(size_t(s.level) + 1);
            l.sel = s.row;
            Redraw(l);
            SendSelect(&l);
            Menu* m = FindMenu(l.menu);
            if (m && (m->items[size_t(s.row)].flags & MF_POPUP)) Activate(size_t(s.level), false);
        }
        // A choice is made on release, so press, drag and release works as one stroke. A release
        // outside the menus leaves them open.
        if (up && s.row >= 0) Activate(size_t(s.level), false);
        return;
    }
    if (down && !PtInRect(&g_loop->keep, msg.pt)) g_loop->done = true;  // a click elsewhere cancels
}

// Where the system menu of w drops down: under its box.
POINT SystemMenuAnchor(const Wnd* w) {
    RECT cap = CaptionRect(w);
    // Without a caption the menu starts at the window's top left corner.
    if (IsRectEmpty(&cap)) return POINT{w->rect.left, w->rect.top};
    return POINT{cap.left, int16_t(cap.bottom + 1)};
}

void DropSysBox() {
    if (Wnd* w = Find(g_loop->owner)) OpenPopup(g_loop->sysBox, 0, SystemMenuAnchor(w), true);
}

void Key(const MSG& msg) {
    bool inPopup = !g_loop->stack.empty();
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        char c = char(std::tolower(int(msg.wParam & 0xFF)));
        if (inPopup) {
            Level& l = g_loop->stack.back();
            Menu* m = FindMenu(l.menu);
            for (size_t i = 0; m && i < m->items.size(); ++i) {
                if (Selectable(m->items[i]) && Mnemonic(m->items[i].text) == c) {
                    // The first match wins. A greyed item is highlighted too, but Activate then
                    // refuses it.
                    l.sel = int(i);
                    Redraw(l);
                    Activate(g_loop->stack.size() - 1, true);
                    return;
                }
            }
        } else if (Menu* b = FindMenu(g_loop->bar)) {
            for (size_t i = 0; i < b->items.size(); ++i)
                if (Mnemonic(b->items[i].text) == c) {
                    SelectBar(int(i), true, true);
                    // A bar item without a pop-up is a command and is chosen right away.
                    if (!(b->items[i].flags & MF_POPUP) && Choosable(b->items[i])) Choose(b->items[i].id);
                    return;
                }
        }
        MessageBeep(0);
        return;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        // Alt held for a mnemonic is released with the pop-up already open, and that must not
        // close it; hence the test of inPopup.
        if (msg.wParam == VK_MENU && !inPopup && g_loop->bar) g_loop->done = true;
        return;
    }
    switch (msg.wParam) {
    case VK_ESCAPE:
        // Escape goes back one step: a pop-up dropped from the bar or the system box closes and
        // leaves its title or box lit, and the next Escape ends the loop. A pop-up started alone
        // ends it at once.
        if (inPopup && (g_loop->stack.size() > 1 || g_loop->bar || g_loop->sysBox))
            CloseFrom(g_loop->stack.size() - 1);
        else g_loop->done = true;
        return;
    case VK_F10:
    case VK_MENU: g_loop->done = true; return;
    case VK_UP:
    case VK_DOWN:
        if (inPopup) MoveSel(g_loop->stack.back(), msg.wParam == VK_UP ? -1 : 1);
        else if (g_loop->bar) SelectBar(std::max(0, g_loop->barSel), true, true);
        else if (g_loop->sysBox) DropSysBox();
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        int step = msg.wParam == VK_LEFT ? -1 : 1;
        if (inPopup && step > 0) {
            Level& l = g_loop->stack.back();
            Menu* m = FindMenu(l.menu);
            // Right enters a sub-menu; on a plain item it goes on to the next title of the bar.
            if (m && l.sel >= 0 && (m->items[size_t(l.sel)].flags & MF_POPUP)) {
                Activate(g_loop->stack.size() - 1, true);
                return;
            }
        }
        if (inPopup && step < 0 && g_loop->stack.size() > 1) {
            CloseFrom(g_loop->stack.size() - 1);
            return;
        }
        if (Menu* b = FindMenu(g_loop->bar)) {
            int n = int(b->items.size());
            if (n == 0) return;
            // Wraps round: with three titles, left from 0 gives (0 - 1 + 3) % 3 = 2. With a single
            // title i is the old selection again, which SelectBar would otherwise ignore.
            int i = (std::max(0, g_loop->barSel) + step + n) % n;
            // The neighbour drops down only if a pop-up was open before the move.
            bool open = inPopup;
            g_loop->barSel = -2;  // force the change
            SelectBar(i, open, true);
        }
        return;
    }
    case VK_RETURN:
        if (inPopup) Activate(g_loop->stack.size() - 1, true);
        else if (g_loop->sysBox) DropSysBox();
        else if (g_loop->bar) {
            Menu* b = FindMenu(g_loop->bar);
            if (b && g_loop->barSel >= 0) {
                const MenuItem& it = b->items[size_t(g_loop->barSel)];
                if (it.flags & MF_POPUP) SelectBar(g_loop->barSel, true, true);
                else if (Choosable(it)) Choose(it.id);
            }
        }
        return;
    default: return;
    }
}

// Runs the menu loop; the choice is posted to the owner.
void Run(Loop& loop, HMENU popup, POINT at, int startBar, bool open, bool selectFirst) {
    Loop* outer = g_loop;
    // Set before anything is sent, since the helpers reach the owner through g_loop and a handler
    // that tries to start another menu must be refused.
    g_loop = &loop;
    HWND owner = loop.owner;
    // Brings mouse input from the whole screen to the loop; Mouse goes by the screen point and not
    // by the window of the message.
    HWND oldCapture = SetCapture(owner);
    HMENU top = loop.bar ? loop.bar : loop.sysBox ? loop.sysBox : popup;
    SendMessage(owner, WM_INITMENU, WPARAM(top), 0);
    if (popup) OpenPopup(popup, 0, at, selectFirst);
    else if (loop.sysBox) {
        // Only the box lights up; Enter or an arrow drops the menu down.
        if (Wnd* w = Find(owner)) HiliteSysBox(w, true);
        SendMessage(owner, WM_MENUSELECT, WPARAM(loop.sysBox),
                    MAKELPARAM(WORD(MF_POPUP | MF_SYSMENU | MF_HILITE), loop.sysBox));
    } else if (startBar >= 0) {
        if (open) SelectBar(startBar, true, selectFirst);
        else {
            loop.barSel = startBar;
            RedrawBar();
            Menu* b = FindMenu(loop.bar);
            if (b && size_t(startBar) < b->items.size()) {
                const MenuItem& it = b->items[size_t(startBar)];
                SendMessage(owner, WM_MENUSELECT, WPARAM(it.id), MAKELPARAM(WORD(it.flags | MF_HILITE), loop.bar));
            }
        }
    }
    IdleWatch watch;
    while (!loop.done) {
        // Nothing to do: the owner hears that the menu waits.
        if (watch.Due()) {
            // The window named to the owner is the innermost pop-up, or the owner itself when only
            // the bar or box is lit.
            HWND shown = loop.stack.empty() ? owner : loop.stack.back().window;
            SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, LPARAM(shown));
            continue;
        }
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // WM_QUIT was taken from the queue here; it is put back with its exit code so that the
            // program's own loop ends too.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // A handler may have destroyed the owner, and then there is nobody left to serve.
        if (!Find(owner)) break;
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
            (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK)) {
            Mouse(msg);
        } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            Key(msg);
            // Characters serve the mnemonics. The keys the menu acts on give
            // none: left in the queue after the menu closes, the Enter that
            // chose or the Escape that left would reach the focus window.
            bool own = msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE;
            if (!loop.done && !own && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN))
                TranslateMessage(&msg);
        } else {
            DispatchMessage(&msg);
        }
    }
    // Must come before g_loop is restored, because CloseFrom works on the current loop.
    CloseFrom(0);
    // The Alt or F10 that left the menu must not enter it again on its release.
    ForgetMenuKey();
    if (Menu* b = FindMenu(loop.bar)) {
        b->hilite = -1;
        DrawMenuBar(owner);
    }
    if (loop.sysBox) HiliteSysBox(Find(owner), false);
    // Released only if the owner still has it: a handler may have moved the capture elsewhere.
    if (GetCapture() == owner) ReleaseCapture();
    if (oldCapture && oldCapture != owner && IsWindow(oldCapture)) SetCapture(oldCapture);
    // Restored before the last messages, so the owner can start a new menu while handling them.
    g_loop = outer;
    if (!Find(owner)) return;
    // Flags of 0xFFFF with no menu tell the owner that the menu has closed.
    SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    // Posted and not sent, so the command runs from the message loop after this call has unwound.
    if (loop.chosen) PostMessage(owner, loop.sys ? WM_SYSCOMMAND : WM_COMMAND, WPARAM(loop.id), 0);
}

}  // namespace

void RegisterMenuClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = POPUP_CLASS;
    RegisterClass(&wc);
}

namespace {
// The system menu of w with its items enabled for the window's state.
HMENU PrepareSystemMenu(Wnd* w) {
    HMENU m = GetSystemMenu(w->handle, FALSE);
    if (!m) return 0;
    bool iconic = w->style & WS_MINIMIZE, zoomed = w->style & WS_MAXIMIZE;
    bool sizable = w->style & WS_THICKFRAME;
    // A maximised window gets Restore enabled, and Move, Size and Maximize greyed. A minimised one
    // can be restored or moved but not sized. The items are found by command, as no MF_BYPOSITION
    // is given.
    EnableMenuItem(m, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(m, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(m, SC_SIZE, (sizable && !iconic && !zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(m, SC_MINIMIZE, ((w->style & WS_MINIMIZEBOX) && !iconic) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(m, SC_MAXIMIZE, ((w->style & WS_MAXIMIZEBOX) && !zoomed) ? MF_ENABLED : MF_GRAYED);
    return m;
}
}  // namespace

// A press on the bar, given in screen coordinates. The boxes of a maximised MDI child are tried
// before the items; a press on an empty part of the bar starts no loop.
void MenuBarMouse(Wnd* w, POINT screen) {
    if (g_loop || !HasMenuBar(w)) return;
    Loop loop{w->handle, w->menu, -1, false, {}, false, false, 0};
    POINT c{int16_t(screen.x - w->rect.left), int16_t(screen.y - w->rect.top)};
    RECT sys, restore;
    if (MaximisedChildBoxes(w, &sys, &restore)) {
        Wnd* child = MaximisedChildOf(w);
        if (PtInRect(&sys, c)) {
            RunSystemMenu(child);
            return;
        }
        if (PtInRect(&restore, c)) {
            // The restore box acts at once, without a menu.
            SendMessage(child->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
            return;
        }
    }
    std::vector<RECT> items = BarLayout(w, 0);
    int at = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (PtInRect(&items[i], c)) at = int(i);
    if (at < 0) return;
    Run(loop, 0, POINT{0, 0}, at, true, false);
}

// With mnemonic set, key is a character to look for on the bar; otherwise the menu is entered with
// its first title lit and nothing dropped down.
void MenuBarKey(Wnd* w, WPARAM key, bool mnemonic) {
    w = TopLevelOf(w);
    if (g_loop || !w) return;
    if (!HasMenuBar(w)) {
        // A window without a bar has no titles to match, so only the plain menu key lights its
        // system box.
        if (!mnemonic && (w->style & WS_SYSMENU)) {
            HMENU m = PrepareSystemMenu(w);
            if (!m) return;
            Loop loop{w->handle, 0, -1, true, {}, false, false, 0};
            loop.sysBox = m;
            Run(loop, 0, POINT{0, 0}, -1, false, false);
        }
        return;
    }
    Menu* b = FindMenu(w->menu);
    Loop loop{w->handle, w->menu, -1, false, {}, false, false, 0};
    if (mnemonic) {
        char c = char(std::tolower(int(key & 0xFF)));
        for (size_t i = 0; i < b->items.size(); ++i) {
            if (Mnemonic(b->items[i].text) != c) continue;
            if (!(b->items[i].flags & MF_POPUP)) {
                // A command on the bar itself: the menu is entered for it.
                UINT id = b->items[i].id;
                bool choosable = Choosable(b->items[i]);
                SendMessage(w->handle, WM_INITMENU, WPARAM(w->menu), 0);
                if (choosable && Find(w->handle)) PostMessage(w->handle, WM_COMMAND, WPARAM(id), 0);
                return;
            }
            Run(loop, 0, POINT{0, 0}, int(i), true, true);
            return;
        }
        MessageBeep(0);
        return;
    }
    // An empty bar has no title to highlight.
    if (b->items.empty()) return;
    Run(loop, 0, POINT{0, 0}, 0, false, false);
}


// The menu is passed as the pop-up and sysBox stays 0, so it drops at once and one Escape leaves
// it. For an MDI child the child itself is the owner and gets the WM_SYSCOMMAND.
void RunSystemMenu(Wnd* w) {
    if (g_loop || !w) return;
    HMENU m = PrepareSystemMenu(w);
    if (!m) return;
    Loop loop{w->handle, 0, -1, true, {}, false, false, 0};
    Run(loop, m, SystemMenuAnchor(w), -1, true, true);
}

}  // namespace user

using namespace user;

// Returns after the pop-up has closed, and TRUE also after a cancel: the choice arrives later as a
// posted message. FALSE also when the owner does not exist or another menu is in use.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT* keep) {
    Wnd* w = Find(owner);
    if (!FindMenu(menu) || !w || g_loop) return FALSE;
    Loop loop{owner, 0, -1, false, {}, false, false, 0};
    POINT at{int16_t(x), int16_t(y)};
    // The button flags are dropped, as Mouse takes either button.
    loop.align = flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN);
    // Without it keep stays empty, contains no point, and any press outside the menu cancels.
    if (keep) loop.keep = *keep;
    Run(loop, menu, at, -1, true, false);
    return TRUE;
}
