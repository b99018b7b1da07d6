// Menus: the menu and item records, the menu bar's layout and drawing.
#include "platform/menu_internal.h"

#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace user {

namespace {

// Keeps menus as records in one handle-indexed table, and builds, changes, queries and draws them
// for the window code. A pop-up item stores its submenu's handle in its id, so menus form trees
// that lookup and destruction walk recursively. Calls that take an item and flags go through
// FindItem, which yields an index and the menu holding the item, and then work on that menu's item
// list. Drawing runs from DrawMenuBar through DrawMenuBarIn, which takes its item boxes from
// BarLayout. Attaching a menu to a window recomputes the client area when the bar appears or
// vanishes.
constexpr HMENU FIRST_MENU = 0x0100;

// One slot for each 16-bit value, with nullptr meaning a free handle. The table is allocated once
// and never freed, so menus can still be looked up while static destructors run.
std::vector<Menu*>& Menus() {
    static auto* menus = new std::vector<Menu*>(0x10000, nullptr);
    return *menus;
}
HMENU g_nextMenu = FIRST_MENU;

// Searches onward from the last handle given out, so a freed handle is not reused until the
// counter has gone round. Returns 0 when a full round finds no free slot.
HMENU NewMenu(bool popup) {
    auto& t = Menus();
    for (int tries = 0; tries < 0x10000; ++tries) {
        HMENU h = g_nextMenu;
        g_nextMenu = HMENU(g_nextMenu + 1);
        // Wraps before 0xFFF0, so handles stay within 0x0100 to 0xFFEF and 0 remains free to mean
        // no menu.
        if (g_nextMenu >= 0xFFF0) g_nextMenu = FIRST_MENU;
        if (h >= FIRST_MENU && !t[h]) {
            t[h] = new Menu();
            t[h]->popup = popup;
            return h;
        }
    }
    return 0;
}

constexpr UINT STATE_BITS = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP;

}  // namespace

Menu* FindMenu(HMENU h) { return h ? Menus()[h] : nullptr; }

// The index of an item by position or by command (searching pop-ups too);
// the menu that holds it goes to *owner.
int FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
    Menu* m = FindMenu(menu);
    if (!m) return -1;
    // A position counts only in the given menu and never descends into pop-ups.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return -1;
        *owner = menu;
        return int(item);
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // Depth first in item order, so the first match wins. A pop-up's id is a menu handle and
        // is never compared with the command; such an item can be reached only by position.
        if (it.flags & MF_POPUP) {
            int r = FindItem(HMENU(it.id), item, flags, owner);
            if (r >= 0) return r;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = menu;
            return int(i);
        }
    }
    // *owner is left untouched here, so callers must test the index before using it.
    return -1;
}

void DestroyMenuTree(HMENU menu) {
    Menu* m = FindMenu(menu);
    if (!m) return;
    // The slot is cleared before the submenus are visited, so a menu that is reached again is no
    // longer found and the recursion ends there.
    Menus()[menu] = nullptr;
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) DestroyMenuTree(HMENU(it.id));
    delete m;
}

HFONT UiFont() {
    static HFONT font = 0;
    // The cached handle is checked on each call and fetched again if it no longer names a font.
    if (!font || gdi::ObjectType(font) != gdi::OBJ_FONT) font = HFONT(GetStockObject(SYSTEM_FONT));
    return font;
}

// Returns one box per item, in item order and relative to the window's top left corner, or nothing
// when there is no menu or the bar is empty. Without a dc it measures on a borrowed screen DC.
std::vector<RECT> BarLayout(Wnd* w, HDC dc) {
    std::vector<RECT> out;
    Menu* m = FindMenu(w->menu);
    RECT bar = MenuBarRect(w);
    if (!m || IsRectEmpty(&bar)) return out;
    OffsetRect(&bar, -w->rect.left, -w->rect.top);
    HDC use = dc ? dc : GetDC(0);
    HGDIOBJ old = SelectObject(use, UiFont());
    int x = bar.left;
    for (const MenuItem& it : m->items) {
        // Text after a tab is the shortcut and is left out on the bar; without a tab, find gives
        // npos and the whole text is kept.
        std::string label = it.text.substr(0, it.text.find('\t'));
        RECT t{0, 0, 0, 0};
        DrawText(use, label.c_str(), int(label.size()), &t, DT_CALCRECT | DT_SINGLELINE);
        // A bitmap item (a maximised MDI child's system box) is a box wide.
        int width = (it.flags & MF_BITMAP) ? Metric(SM_CYMENU) : (t.right - t.left) + 16;
        // A label 30 wide gets a box of 46, and the next item starts 46 further right. The bottom
        // row is left out because DrawMenuBarIn draws the frame line there.
        out.push_back(RECT{int16_t(x), bar.top, int16_t(x + width), int16_t(bar.bottom - 1)});
        x += width;
    }
    SelectObject(use, old);
    if (!dc) ReleaseDC(0, use);
    return out;
}

void DrawBarItem(HDC dc, const MenuItem& it, RECT r, bool hilite) {
    FillRect(dc, &r, GetSysColorBrush(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(dc, TRANSPARENT);
    bool grey = it.flags & MF_GRAYED;  // disabled alone refuses but looks as usual
    SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    std::string label = it.text.substr(0, it.text.find('\t'));
    DrawText(dc, label.c_str(), int(label.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawMenuBarIn(Wnd* w, HDC dc) {
    Menu* m = FindMenu(w->menu);
    RECT bar = MenuBarRect(w);
    if (!m || IsRectEmpty(&bar)) return;
    OffsetRect(&bar, -w->rect.left, -w->rect.top);
    // DrawBarItem selects no font itself and relies on this one; BarLayout puts it back after
    // measuring.
    SelectObject(dc, UiFont());
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    RECT line{bar.left, int16_t(bar.bottom - 1), bar.right, bar.bottom};
    FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWFRAME));
    std::vector<RECT> items = BarLayout(w, dc);
    for (size_t i = 0; i < items.size(); ++i)
        if (!(m->items[i].flags & MF_BITMAP))
            DrawBarItem(dc, m->items[i], items[i], m->hilite == int(i) || (m->items[i].flags & MF_HILITE));
    RECT sys, restore;
    // Drawn after the items, since the system box takes the place of the bitmap item that the loop
    // skipped.
    if (MaximisedChildBoxes(w, &sys, &restore)) {
        DrawCaptionBox(dc, sys, HTSYSMENU);
        DrawCaptionBox(dc, restore, 0);
        // The loop did not show the highlight for this item, so the box is inverted inside a
        // one-pixel edge.
        if (m->hilite == 0 && !m->items.empty() && (m->items[0].flags & MF_BITMAP))
            PatBlt(dc, sys.left + 1, sys.top + 1, sys.right - sys.left - 2, sys.bottom - sys.top - 2, DSTINVERT);
    }
}

// Places the two square boxes at the left and right ends of the bar, relative to the window. With
// a menu height of 20 each is 19 by 19, clear of the bottom line. Both outputs stay unset on
// false.
bool MaximisedChildBoxes(Wnd* w, RECT* sys, RECT* restore) {
    if (!MaximisedChildOf(w)) return false;
    RECT bar = MenuBarRect(w);
    OffsetRect(&bar, -w->rect.left, -w->rect.top);
    int s = Metric(SM_CYMENU) - 1;
    *sys = RECT{bar.left, bar.top, int16_t(bar.left + s), int16_t(bar.top + s)};
    *restore = RECT{int16_t(bar.right - s), bar.top, bar.right, int16_t(bar.top + s)};
    return true;
}

}  // namespace user

using namespace user;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
    if (!FindMenu(menu)) return FALSE;
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

namespace {
MenuItem MakeItem(UINT flags, UINT id, LPCSTR text) {
    // These bits tell the call what to do or how to find the item, so they are not stored with it.
    MenuItem it{flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE), id, ""};
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    return it;
}
}  // namespace

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    // For a pop-up the id must be the handle of a live menu.
    if ((flags & MF_POPUP) && !FindMenu(HMENU(id))) return FALSE;
    m->items.push_back(MakeItem(flags, id, text));
    return TRUE;
}

// The new item goes in front of the one found. By command that may be inside a submenu, so the
// insertion is made in the owner and not necessarily in the menu passed.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    HMENU owner = menu;
    int at = FindItem(menu, position, flags, &owner);
    // An item that is not found means append to the menu passed, so a position past the end adds
    // at the end.
    if (at < 0) return AppendMenu(menu, flags & ~MF_BYPOSITION, id, text);
    Menu* o = FindMenu(owner);
    o->items.insert(o->items.begin() + at, MakeItem(flags, id, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text) {
    HMENU owner = 0;
    int at = FindItem(menu, position, flags, &owner);
    if (at < 0) return FALSE;
    MenuItem& it = FindMenu(owner)->items[size_t(at)];
    // The submenu's handle lives only in the item about to be overwritten, so its tree is
    // destroyed first.
    if ((it.flags & MF_POPUP) && !(flags & MF_POPUP)) DestroyMenuTree(HMENU(it.id));
    it = MakeItem(flags, id, text);
    return TRUE;
}

// Takes the item out but leaves a pop-up's submenu alive, so its handle can be used again;
// DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = 0;
    int at = FindItem(menu, position, flags, &owner);
    if (at < 0) return FALSE;
    Menu* o = FindMenu(owner);
    o->items.erase(o->items.begin() + at);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = 0;
    int at = FindItem(menu, position, flags, &owner);
    if (at < 0) return FALSE;
    Menu* o = FindMenu(owner);
    if (o->items[size_t(at)].flags & MF_POPUP) DestroyMenuTree(HMENU(o->items[size_t(at)].id));
    o->items.erase(o->items.begin() + at);
    return TRUE;
}

namespace {
// The flags serve twice: MF_BYPOSITION selects the lookup, and the bits within mask become the new
// state. Returns the old masked bits, or -1 if there is no such item. Enabling a greyed item thus
// returns MF_GRAYED and clears both MF_GRAYED and MF_DISABLED.
int SetState(HMENU menu, UINT item, UINT flags, UINT mask) {
    HMENU owner = 0;
    int at = FindItem(menu, item, flags, &owner);
    if (at < 0) return -1;
    MenuItem& it = FindMenu(owner)->items[size_t(at)];
    int old = int(it.flags & mask);
    it.flags = (it.flags & ~mask) | (flags & mask);
    return old;
}
}  // namespace

int CheckMenuItem(HMENU menu, UINT item, UINT flags) { return SetState(menu, item, flags, MF_CHECKED); }
int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    return SetState(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

BOOL HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT flags) {
    // An old state of 0 is a success, so only a negative result fails.
    if (SetState(menu, item, flags, MF_HILITE) < 0) return FALSE;
    if (Wnd* w = Find(window))
        if (w->menu == menu) DrawMenuBar(window);
    return TRUE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    HMENU owner = 0;
    int at = FindItem(menu, item, flags, &owner);
    if (at < 0) return 0xFFFF;
    const MenuItem& it = FindMenu(owner)->items[size_t(at)];
    if (it.flags & MF_POPUP) {
        Menu* sub = FindMenu(HMENU(it.id));
        // A pop-up reports its item count above the low byte: three items give 0x0300 combined
        // with the low flag bits.
        return (UINT(sub ? sub->items.size() : 0) << 8) | (it.flags & 0xFF) | MF_POPUP;
    }
    return it.flags & (STATE_BITS | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW);
}

int GetMenuString(HMENU menu, UINT item, LPSTR text, int max, UINT flags) {
    HMENU owner = 0;
    int at = FindItem(menu, item, flags, &owner);
    if (at < 0 || !text || max <= 0) return 0;
    const std::string& s = FindMenu(owner)->items[size_t(at)].text;
    // One byte is kept for the terminator: with max 5, "&Close" is cut to "&Clo" and 4 is
    // returned.
    int n = std::min<int>(int(s.size()), max - 1);
    std::memcpy(text, s.data(), size_t(n));
    text[n] = 0;
    return n;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return 0xFFFF;
    const MenuItem& it = m->items[size_t(position)];
    // 0xFFFF stands for a pop-up as well as for a bad position; GetSubMenu tells them apart.
    return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return 0;
    const MenuItem& it = m->items[size_t(position)];
    return (it.flags & MF_POPUP) ? HMENU(it.id) : 0;
}

HMENU GetMenu(HWND window) {
    Wnd* w = Find(window);
    return (w && !(w->style & WS_CHILD)) ? w->menu : 0;
}

BOOL SetMenu(HWND window, HMENU menu) {
    Wnd* w = Find(window);
    if (!w || (w->style & WS_CHILD) || (menu && !FindMenu(menu))) return FALSE;
    // Must be read before the menu is replaced, because the comparison below decides between a new
    // layout and a mere redraw. The previous menu is not destroyed.
    bool had = HasMenuBar(w);
    w->menu = menu;
    if (had != HasMenuBar(w)) {
        // The client area grows or shrinks by the bar.
        RECT r = w->rect;
        // Turns the stored rectangle into coordinates relative to the parent's client area for
        // SetWindowPos.
        if (Wnd* p = Find(w->parent)) OffsetRect(&r, -p->client.left, -p->client.top);
        w->client = ClientFromWindow(w->rect, w->style, w->exStyle, HasMenuBar(w));
        SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else {
        DrawMenuBar(window);
    }
    return TRUE;
}

void DrawMenuBar(HWND window) {
    Wnd* w = Find(window);
    if (!w || !HasMenuBar(w) || !IsVisibleChain(w)) return;
    // The bar lies outside the client area, so the DC must cover the whole window.
    HDC dc = GetWindowDC(window);
    DrawMenuBarIn(w, dc);
    ReleaseDC(window, dc);
}

// The menu is built on first request and kept in the window, so later calls return the same handle
// with the program's changes. With revert it is destroyed and rebuilt with the standard items, and
// 0 is returned.
HMENU GetSystemMenu(HWND window, BOOL revert) {
    Wnd* w = Find(window);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert && w->sysMenu) {
        DestroyMenuTree(w->sysMenu);
        w->sysMenu = 0;
    }
    if (!w->sysMenu) {
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
        AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_CLOSE, (w->style & WS_CHILD) ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
        w->sysMenu = m;
    }
    return revert ? 0 : w->sysMenu;
}
