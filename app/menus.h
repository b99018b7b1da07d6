// Menus built at run time: the entry record, the menu base class O_Menu,
// the Window menu, the menu lists of frames, windows and panes, the menu-bar
// list, command ids, shortcut words and their labels, the shortcut search
// and pop-up menus.
//
// Positions are 1-based everywhere. A built menu's entry at position p has
// the command id CMD_ID_BASE + 64 x menu number + p, so a menu holds at most
// 63 entries; numbers are given at Build and valid until the next rebuild.
//
// The shortcut word: bits 0-7 a character (Ctrl is implied), else bits 8-12
// the index of a named key in ShortcutKeyNames; SHORTCUT_SHIFT, _CTRL and
// _ALT are the modifiers. Ctrl+N is 0x004E, Alt+F4 0x9400, the Del key 0x0200.
#pragma once

#include <cstdint>
#include <string>

#include "core/array.h"
#include "core/types.h"
#include "platform/types.h"

class O_Menu;
class O_MenuList;
class O_DocFrame;
class O_Pane;

constexpr uint16_t CMD_ID_BASE = 5012;
constexpr int16_t MENU_MAX_ITEMS = 63;
constexpr int MENU_TEXT_SIZE = 64;  // with the terminating zero

constexpr uint32_t SHORTCUT_SHIFT = 0x2000;
constexpr uint32_t SHORTCUT_CTRL = 0x4000;
constexpr uint32_t SHORTCUT_ALT = 0x8000;
constexpr uint32_t SHORTCUT_MODIFIERS = SHORTCUT_SHIFT | SHORTCUT_CTRL | SHORTCUT_ALT;
// The key the message loop gives for Backspace and Delete, and the one
// named-key shortcut the search matches.
constexpr uint16_t SHORTCUT_DEL_KEY = 512;
constexpr uint32_t SHORTCUT_DEL = 0x0200;

constexpr uint16_t MENU_ITEM_ENABLED = 0x1;
constexpr uint16_t MENU_ITEM_CHECKED = 0x2;

// Display names of the named keys, by bits 8-12 of the shortcut word.
extern const char* const ShortcutKeyNames[32];

// Each Build takes the next number; the menu-bar rebuild starts it at 1.
extern uint16_t MenuNumberCounter;

// One entry, allocated zero-filled from the pool and owned by its menu.
struct MenuItem {
    O_Menu* submenu;  // owned; destroyed with the entry
    char text[MENU_TEXT_SIZE];
    uint16_t flags;     // MENU_ITEM_ENABLED, MENU_ITEM_CHECKED
    int16_t mnemonic;   // index of the underlined letter; negative for none
    uint16_t letter;    // the upper-case access letter, for the menu objects
    uint32_t shortcut;  // 0 for none
    int16_t separator;  // non-zero: a separator line
};

MenuItem* NewMenuItem(int16_t separator);
// Enabled, no text, no submenu, mnemonic 0, letter 0, no shortcut.
void InitMenuItem(MenuItem* entry, int16_t separator);
// Destroys the submenu, when any, and frees the entry.
void FreeMenuItem(MenuItem* entry);
// Texts are cut to 63 characters.
void SetMenuItemText(MenuItem* entry, const char* text);
const char* GetMenuItemText(const MenuItem* entry);
void SetMenuItemFlags(MenuItem* entry, uint16_t flags);
uint16_t GetMenuItemFlags(const MenuItem* entry);
void SetMenuItemShortcut(MenuItem* entry, uint32_t shortcut);
uint32_t GetMenuItemShortcut(const MenuItem* entry);
void SetMenuItemMnemonic(MenuItem* entry, int16_t position);
int16_t GetMenuItemMnemonic(const MenuItem* entry);
void SetMenuItemLetter(MenuItem* entry, uint16_t letter);
uint16_t GetMenuItemLetter(const MenuItem* entry);
void SetMenuItemSubmenu(MenuItem* entry, O_Menu* submenu);
O_Menu* GetMenuItemSubmenu(const MenuItem* entry);

// The shortcut's display text: "Alt+", "Ctrl+", "Shift+" in that order, then
// the character or the key's name. A character always shows "Ctrl+".
std::string ShortcutLabel(uint32_t shortcut);

// One entry of a menu table; a null text is a separator.
struct MenuEntryRow {
    const char* text;
    uint32_t shortcut;
    int16_t mnemonic;
    uint16_t letter;
};
// Appends the table's entries to the menu: 0, or -4 when memory ran out.
int16_t AppendMenuEntries(O_Menu* menu, const MenuEntryRow* entries, int count);

// A menu: an array of entry pointers in display order.
class O_Menu : public O_Array {
public:
    int16_t Init(const char* title, O_Object* owner);
    // Leaves its list, frees every entry and submenu, and destroys its menu
    // handle; a menu that was in the bar posts the rebuild code, so the bar
    // never keeps a dead handle.
    void Destroy() override;
    // The array's result: the new index, -1 locked, -4 no memory.
    virtual int32_t AppendItem(const char* text);
    virtual int16_t InsertItem(int16_t position, const char* text);
    virtual int16_t DeleteItem(int16_t position);
    // The chosen entry; the base does nothing.
    virtual void DoCommand(int16_t position, int16_t flags);
    // Sets check and enable marks from the current state; the base does nothing.
    virtual void RefreshItems();

    int32_t AppendSeparator();
    MenuItem* Item(int16_t position) const;  // null outside the menu
    int16_t ItemCount() const { return int16_t(Count()); }

    void SetSubmenu(int16_t position, O_Menu* menu);
    void SetShortcut(int16_t position, uint32_t shortcut);
    void SetMnemonic(int16_t position, int16_t index);
    void SetItemData(int16_t position, uint16_t letter);
    void SetItemText(int16_t position, const char* text);
    void CheckItem(int16_t position, int16_t on);
    void EnableItem(int16_t position, int16_t on);
    // MENU_ITEM_CHECKED (2) or 0.
    int16_t IsItemChecked(int16_t position) const;

    void SetTitleMnemonic(int16_t position) { titleMnemonic = position; }
    int16_t TitleMnemonic() const { return titleMnemonic; }
    void SetMenuId(uint16_t letter) { menuLetter = letter; }
    void SetShowMnemonics(int16_t on) { showsMnemonics = on; }
    int16_t ShowsMnemonics() const { return showsMnemonics; }
    void SetSortKey(int16_t key) { sortKey = key; }

    // The text handed to the platform: the text with "&" before the
    // mnemonic, a tab and the shortcut.
    std::string ItemLabel(const MenuItem* entry) const;
    // The title with "&" before its mnemonic, for the bar.
    std::string TitleLabel() const;
    HMENU Build();
    void Unbuild();
    // RefreshItems on this menu and on every submenu.
    void RefreshAll();
    // The command id of the first enabled entry whose shortcut the key and
    // modifiers press, searching enabled submenus too; 0 for none.
    uint16_t FindShortcut(uint16_t key, uint32_t modifiers);
    // Shows the menu as a pop-up at a point of the pane's window (client
    // coordinates) and answers the chosen position, 0 for none. The pane's
    // mouse tracking is ended with a button-up at that point.
    int16_t TrackPopup(HWND paneWindow, Point point);
    int16_t TrackPopup(O_Pane* pane, Point point);
    // The command id of a position once built.
    uint16_t CommandId(int16_t position) const;

    int16_t built;
    int16_t state;  // free for subclasses; 1 at first
    char title[MENU_TEXT_SIZE];
    int16_t titleMnemonic;
    uint16_t menuLetter;  // for the subclasses; the machinery never reads it
    int16_t showsMnemonics;
    HMENU menuHandle;
    uint16_t menuNumber;
    int16_t context;  // free for subclasses
    int16_t sortKey;
    O_Object* owner;
    O_MenuList* ownerList;
};

// A frame's Window menu: no entries, so the bar never shows it.
class O_WindowMenu : public O_Menu {
public:
    int16_t Init(O_DocFrame* frame);
    void DoCommand(int16_t position, int16_t flags) override;

    O_DocFrame* frame;
};

// The menus a frame, window or pane offers (not owned).
class O_MenuList : public O_Array {
public:
    int16_t Init();
    int32_t Append(const void* element) override;
    int16_t Insert(int32_t index, const void* element) override;
    int16_t Set(int32_t index, const void* element) override;
    int32_t Append(O_Menu* menu) { return Append(static_cast<const void*>(&menu)); }
    int16_t Insert(int32_t index, O_Menu* menu) { return Insert(index, static_cast<const void*>(&menu)); }
    int16_t Set(int32_t index, O_Menu* menu) { return Set(index, static_cast<const void*>(&menu)); }
    void Remove(O_Menu* menu);
    // Clears every menu's link to the list; the menus stay.
    void Destroy() override;
    O_Menu* MenuAt(int32_t index) const;

private:
    void TakeMenu(O_Menu* menu, bool leaveEarlierList);
    void NoteChanged();
};

// The menus of the bar, in ascending sort key, and the frame it describes.
class O_MenuBarList : public O_Array {
public:
    int16_t Init();
    int16_t Compare(const void* a, const void* b) override;
    void SetDocument(O_DocFrame* frame) { document = frame; }
    O_Menu* MenuAt(int32_t index) const;
    bool Holds(const O_Menu* menu) const;

    O_DocFrame* document;
};

// 1 when any menu of the list is in MenuBarList.
int16_t IsInMenuBar(const O_MenuList* list);
// Each bar menu in order is refreshed, then searched; the first id wins.
uint16_t FindMenuShortcut(O_MenuBarList* bar, uint16_t key, uint32_t modifiers);
// The bar menu or direct submenu that carries the menu number, or null.
O_Menu* FindMenuByNumber(O_MenuBarList* bar, uint16_t number);
// Frees a pop-up menu object after use.
void DeletePopupMenu(O_Menu* menu);
