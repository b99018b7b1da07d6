/*
 * Keeps menus as arrays of pool-allocated entries and makes the Windows menus from them on demand.
 * Entries can be changed at any time; Build creates the handles and numbers each menu, and Unbuild
 * takes the handles down again while the entries stay. The menu number and the entry position
 * together form the command id, from which pop-up tracking recovers the choice. Menu lists record
 * themselves as a menu's owner and post a rebuild event when a change touches a menu in the bar,
 * so the bar is not rebuilt on the spot.
 */
#include "app/menus.h"

#include <cstring>

#include "app/application.h"
#include "app/frame.h"
#include "app/pane.h"
#include "platform/pool.h"
#include "platform/user.h"

// Indexed by bits 8 to 12 of a shortcut word, so the order and the empty places matter: Del is at
// 2 and F1 at 17.
const char* const ShortcutKeyNames[32] = {
    "",   "Ins", "Del", "Tab", "BkSp", "Enter", "",   "",    "",    "",    "",
    "",   "",    "",    "",    "",     "",      "F1", "F2",  "F3",  "F4",  "F5",
    "F6", "F7",  "F8",  "F9",  "F10",  "F11",   "F12", "",   "",    "",
};

// Build takes the next number from here and TrackPopup puts the old value back when it is done.
uint16_t MenuNumberCounter = 1;

// ---- Entries -------------------------------------------------------------------

MenuItem* NewMenuItem(int16_t separator) {
    auto* entry = static_cast<MenuItem*>(PoolAllocate(sizeof(MenuItem), true));
    if (entry) InitMenuItem(entry, separator);
    return entry;
}

void InitMenuItem(MenuItem* entry, int16_t separator) {
    // Zeroing leaves no submenu and no shortcut, but mnemonic 0 is a real position: it marks the
    // first letter.
    std::memset(entry, 0, sizeof *entry);
    entry->flags = MENU_ITEM_ENABLED;
    entry->separator = separator;
}

void FreeMenuItem(MenuItem* entry) {
    if (!entry) return;
    // An entry owns its submenu, so freeing the entry destroys the whole tree below it.
    if (entry->submenu) entry->submenu->Destroy();
    PoolFree(entry);
}

void SetMenuItemText(MenuItem* entry, const char* text) {
    std::strncpy(entry->text, text ? text : "", MENU_TEXT_SIZE - 1);
    // strncpy leaves out the terminator when the text fills the space; longer text is cut to
    // MENU_TEXT_SIZE - 1 characters.
    entry->text[MENU_TEXT_SIZE - 1] = 0;
}
const char* GetMenuItemText(const MenuItem* entry) { return entry->text; }
// These accessors touch only the entry. To change a menu that is already built, use CheckItem,
// EnableItem or SetItemText of O_Menu.
void SetMenuItemFlags(MenuItem* entry, uint16_t flags) { entry->flags = flags; }
uint16_t GetMenuItemFlags(const MenuItem* entry) { return entry->flags; }
void SetMenuItemShortcut(MenuItem* entry, uint32_t shortcut) { entry->shortcut = shortcut; }
uint32_t GetMenuItemShortcut(const MenuItem* entry) { return entry->shortcut; }
void SetMenuItemMnemonic(MenuItem* entry, int16_t position) { entry->mnemonic = position; }
int16_t GetMenuItemMnemonic(const MenuItem* entry) { return entry->mnemonic; }
void SetMenuItemLetter(MenuItem* entry, uint16_t letter) { entry->letter = letter; }
uint16_t GetMenuItemLetter(const MenuItem* entry) { return entry->letter; }
void SetMenuItemSubmenu(MenuItem* entry, O_Menu* submenu) { entry->submenu = submenu; }
O_Menu* GetMenuItemSubmenu(const MenuItem* entry) { return entry->submenu; }

namespace {

// "&" before the letter at the position; a position past the end of the text
// shows none, and nothing past the terminator is read.
std::string WithMnemonic(const char* text, int16_t position, bool shown) {
    std::string s(text);
    if (!shown || position < 0 || size_t(position) >= s.size()) return s;
    // Position 1 in "Open" gives "O&pen", which Windows shows with the p underlined.
    return s.substr(0, size_t(position)) + "&" + s.substr(size_t(position));
}

}  // namespace

std::string ShortcutLabel(uint32_t shortcut) {
    uint32_t character = shortcut & 0xFF;
    uint32_t modifiers = shortcut & SHORTCUT_MODIFIERS;
    // A character shortcut implies Ctrl even when its bit is not set, as ShortcutMatches also
    // assumes. An S with the Shift bit reads "Ctrl+Shift+S".
    if (character) modifiers |= SHORTCUT_CTRL;
    std::string s;
    if (modifiers & SHORTCUT_ALT) s += "Alt+";
    if (modifiers & SHORTCUT_CTRL) s += "Ctrl+";
    if (modifiers & SHORTCUT_SHIFT) s += "Shift+";
    if (character) s += char(character);
    else s += ShortcutKeyNames[(shortcut >> 8) & 31];
    return s;
}

// ---- O_Menu ----------------------------------------------------------------------

int16_t O_Menu::Init(const char* menuTitle, O_Object* menuOwner) {
    // The array holds pointers to entries, not the entries themselves. The fields below are set
    // even when the array fails, and its result is returned.
    int16_t result = O_Array::Init(0, int32_t(sizeof(MenuItem*)), 4);
    std::strncpy(title, menuTitle ? menuTitle : "", MENU_TEXT_SIZE - 1);
    title[MENU_TEXT_SIZE - 1] = 0;
    built = 0;
    state = 1;
    titleMnemonic = 0;
    menuLetter = 0;
    showsMnemonics = 1;
    menuHandle = 0;
    menuNumber = 0;
    context = 0;
    sortKey = 0;
    owner = menuOwner;
    ownerList = nullptr;
    return result;
}

void O_Menu::Destroy() {
    // Leaving the owner list comes first. Unbuild must run while the entries still exist, because
    // it walks them to reach the submenus.
    if (ownerList) ownerList->Remove(this);
    if (menuHandle) Unbuild();
    bool wasInBar = false;
    if (MenuBarList && MenuBarList->Holds(this)) {
        O_Menu* self = this;
        MenuBarList->Delete(MenuBarList->Find(&self));
        wasInBar = true;
    }
    for (int16_t p = ItemCount(); p >= 1; --p) FreeMenuItem(Item(p));
    // The slots still hold pointers to freed entries, so the count is cleared before the array
    // itself is destroyed.
    SetCount(0);
    // The bar still shows the handle just destroyed: have it rebuilt, even
    // when no other menu of the owner's list is in the bar.
    if (wasInBar) PostFrameEvent(CMD_REBUILD_MENUS);
    O_Array::Destroy();
}

// Positions count from 1 and array indexes from 0: position 3 is element 2. A position outside the
// menu gives null.
MenuItem* O_Menu::Item(int16_t position) const {
    MenuItem* entry = nullptr;
    if (position < 1 || Get(position - 1, &entry) != 0) return nullptr;
    return entry;
}

// Adds to the array only; a menu already built shows the entry after its next Build. A negative
// result means failure.
int32_t O_Menu::AppendItem(const char* text) {
    MenuItem* entry = NewMenuItem(0);
    if (!entry) return ARRAY_NO_MEMORY;
    SetMenuItemText(entry, text);
    int32_t result = O_Array::Append(&entry);
    // The new entry has no submenu yet, so giving back its memory is enough.
    if (result < 0) PoolFree(entry);
    return result;
}

int32_t O_Menu::AppendSeparator() {
    MenuItem* entry = NewMenuItem(1);
    if (!entry) return ARRAY_NO_MEMORY;
    int32_t result = O_Array::Append(&entry);
    if (result < 0) PoolFree(entry);
    return result;
}

// The new entry ends up at the given position, and those from there on move down by one.
int16_t O_Menu::InsertItem(int16_t position, const char* text) {
    MenuItem* entry = NewMenuItem(0);
    if (!entry) return ARRAY_NO_MEMORY;
    SetMenuItemText(entry, text);
    int16_t result = O_Array::Insert(position - 1, &entry);
    if (result < 0) PoolFree(entry);
    return result;
}

int16_t O_Menu::DeleteItem(int16_t position) {
    MenuItem* entry = Item(position);
    if (!entry) return ARRAY_BAD_INDEX;
    int16_t result = O_Array::Delete(position - 1);
    // Freed only once its slot is gone; after a failed Delete the array would otherwise keep a
    // pointer to freed memory.
    if (result == 0) FreeMenuItem(entry);
    return result;
}

// Empty hooks for derived menus; RefreshAll calls RefreshItems before it goes into the submenus.
void O_Menu::DoCommand(int16_t, int16_t) {}
void O_Menu::RefreshItems() {}

void O_Menu::SetSubmenu(int16_t position, O_Menu* menu) {
    MenuItem* entry = Item(position);
    if (!entry) return;
    // The earlier submenu loses its Windows handle but is not destroyed, so from here on it is no
    // longer freed with this menu.
    if (built && entry->submenu) entry->submenu->Unbuild();
    entry->submenu = menu;
}

void O_Menu::SetShortcut(int16_t position, uint32_t shortcut) {
    // FindShortcut sees the new value at once, while the label on a built menu stays as it was
    // until the text is set again or the menu is rebuilt.
    if (MenuItem* e = Item(position)) e->shortcut = shortcut;
}

void O_Menu::SetMnemonic(int16_t position, int16_t index) {
    if (MenuItem* e = Item(position)) e->mnemonic = index;
}

void O_Menu::SetItemData(int16_t position, uint16_t letter) {
    if (MenuItem* e = Item(position)) e->letter = letter;
}

uint16_t O_Menu::CommandId(int16_t position) const {
    // Each menu has a block of 64 ids: menu 3, position 5 gives the base plus 197, and 197 / 64
    // and 197 % 64 give 3 and 5 back. Positions must stay below 64, or the id falls into the next
    // menu's block.
    return uint16_t(CMD_ID_BASE + 64 * menuNumber + position);
}

void O_Menu::SetItemText(int16_t position, const char* text) {
    MenuItem* e = Item(position);
    if (!e) return;
    SetMenuItemText(e, text);
    // A plain string entry: its marks come back at the next refresh.
    if (built)
        ModifyMenu(menuHandle, UINT(position - 1), MF_BYPOSITION | MF_STRING, CommandId(position),
                   ItemLabel(e).c_str());
}

void O_Menu::CheckItem(int16_t position, int16_t on) {
    MenuItem* e = Item(position);
    if (!e) return;
    // The flag is stored whether or not the menu is built, so a later Build shows the same state.
    e->flags = uint16_t(on ? e->flags | MENU_ITEM_CHECKED : e->flags & ~MENU_ITEM_CHECKED);
    if (built) CheckMenuItem(menuHandle, UINT(position - 1), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
}

void O_Menu::EnableItem(int16_t position, int16_t on) {
    MenuItem* e = Item(position);
    if (!e) return;
    e->flags = uint16_t(on ? e->flags | MENU_ITEM_ENABLED : e->flags & ~MENU_ITEM_ENABLED);
    if (built) EnableMenuItem(menuHandle, UINT(position - 1), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

int16_t O_Menu::IsItemChecked(int16_t position) const {
    MenuItem* e = Item(position);
    // Gives the flag bit itself, not 1; test it for nonzero.
    return int16_t(e ? (e->flags & MENU_ITEM_CHECKED) : 0);
}

std::string O_Menu::ItemLabel(const MenuItem* entry) const {
    std::string s = WithMnemonic(entry->text, entry->mnemonic, showsMnemonics != 0);
    if (entry->shortcut == 0) return s;
    // Windows sets the text after a tab in a column of its own, which lines up the shortcuts.
    return s + "\t" + ShortcutLabel(entry->shortcut);
}

std::string O_Menu::TitleLabel() const { return WithMnemonic(title, titleMnemonic, showsMnemonics != 0); }

HMENU O_Menu::Build() {
    built = 1;
    // The number is taken before the submenus are built, so a parent's number comes before theirs.
    // The menu must not be built already, since the handle is overwritten here.
    menuNumber = MenuNumberCounter++;
    menuHandle = CreatePopupMenu();
    for (int16_t p = 1; p <= ItemCount(); ++p) {
        MenuItem* e = Item(p);
        // A submenu is built first and takes the next numbers.
        HMENU sub = e->submenu ? e->submenu->Build() : HMENU(0);
        UINT flags = MF_STRING;
        if (e->flags & MENU_ITEM_CHECKED) flags |= MF_CHECKED;
        // Disabled, not greyed: the refresh at WM_INITMENU gives the final look.
        if (!(e->flags & MENU_ITEM_ENABLED)) flags |= MF_DISABLED;
        if (e->separator) flags |= MF_SEPARATOR;
        UINT id = CommandId(p);
        if (sub) {
            flags |= MF_POPUP;
            // For a pop-up entry AppendMenu expects the submenu's handle in place of a command id.
            id = UINT(sub);
        }
        AppendMenu(menuHandle, flags, id, e->separator ? "" : ItemLabel(e).c_str());
    }
    return menuHandle;
}

void O_Menu::Unbuild() {
    if (!built) return;
    // Cleared first; lookups test this flag, because menuNumber keeps its old value after the
    // handle is gone.
    built = 0;
    // Removing keeps the submenus' handles; each submenu destroys its own.
    while (GetMenuItemCount(menuHandle) > 0) RemoveMenu(menuHandle, 0, MF_BYPOSITION);
    for (int16_t p = 1; p <= ItemCount(); ++p)
        if (O_Menu* sub = Item(p)->submenu) sub->Unbuild();
    // DestroyMenu also destroys submenus still attached, which is why they are detached above.
    DestroyMenu(menuHandle);
    menuHandle = 0;
}

void O_Menu::RefreshAll() {
    // Runs before the loop reads ItemCount, so entries that a refresh adds or removes are taken
    // into account.
    RefreshItems();
    for (int16_t p = 1; p <= ItemCount(); ++p)
        if (O_Menu* sub = Item(p)->submenu) sub->RefreshAll();
}

namespace {

bool ShortcutMatches(uint32_t shortcut, uint16_t key, uint32_t held) {
    uint32_t character = shortcut & 0xFF;
    if (character) {
        // Ctrl is implied; Alt and Shift must be held exactly as the word says.
        uint32_t wanted = (shortcut & SHORTCUT_MODIFIERS) | SHORTCUT_CTRL;
        // An S with the Shift bit needs Ctrl and Shift held: Ctrl alone fails, and so does
        // Ctrl+Shift+Alt. Bits of held outside the modifier mask are ignored.
        return character == key && (held & SHORTCUT_MODIFIERS) == wanted;
    }
    // Of the named keys only Del is matched, whatever is held.
    return shortcut == SHORTCUT_DEL && key == SHORTCUT_DEL_KEY;
}

}  // namespace

uint16_t O_Menu::FindShortcut(uint16_t key, uint32_t modifiers) {
    for (int16_t p = 1; p <= ItemCount(); ++p) {
        MenuItem* e = Item(p);
        // A disabled entry also hides the shortcuts of its submenu.
        if (!(e->flags & MENU_ITEM_ENABLED) || e->separator) continue;
        if (e->shortcut && ShortcutMatches(e->shortcut, key, modifiers)) {
            // The first match ends the search. Ids exist only in a built menu, so a match in an
            // unbuilt one gives 0, the same as no match.
            UINT id = built ? GetMenuItemID(menuHandle, p - 1) : 0xFFFF;
            return id == 0xFFFF ? 0 : uint16_t(id);
        }
        if (e->submenu)
            if (uint16_t id = e->submenu->FindShortcut(key, modifiers)) return id;
    }
    return 0;
}

int16_t O_Menu::TrackPopup(HWND paneWindow, Point point) {
    // Saved before Build, which takes one number for this menu and one for each submenu.
    uint16_t counterBefore = MenuNumberCounter;
    Build();
    POINT screen{point.x, point.y};
    // Converts in place: TrackPopupMenu wants screen coordinates, while the button message posted
    // later uses the original client point.
    ClientToScreen(paneWindow, &screen);
    // Owned by the front document's frame, where its choice is posted.
    O_DocFrame* front = FrontDocument();
    HWND frame = front && front->FrameWindow() ? front->FrameWindow() : FrameWindowHandle();
    RECT tolerance{int16_t(screen.x - 20), int16_t(screen.y - 10), int16_t(screen.x + 10), int16_t(screen.y + 10)};
    TrackPopupMenu(menuHandle, TPM_LEFTALIGN, screen.x, screen.y, 0, frame, &tolerance);
    // The pane's own tracking ends at the point it knows, in its client
    // coordinates.
    PostMessage(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(uint16_t(point.x), uint16_t(point.y)));
    // The choice is the frame's first waiting command, and only when it
    // carries this menu's number: a shortcut's command queued before it
    // stays for the frame.
    int16_t result = 0;
    MSG msg;
    // Only looks at the message and leaves it queued until its number has been checked. A
    // control's WM_COMMAND carries its window in lParam, so zero rules those out.
    if (frame && PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_NOREMOVE | PM_NOYIELD) && msg.lParam == 0) {
        // Undoes CommandId: the quotient by 64 is the menu's number, the remainder the chosen
        // position. Since positions start at 1, a result of 0 means no choice.
        uint16_t k = uint16_t(msg.wParam - CMD_ID_BASE);
        if (k / 64 == menuNumber) {
            PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE | PM_NOYIELD);
            result = int16_t(k % 64);
        }
    }
    Unbuild();
    // Numbers are given back, so pop-ups between rebuilds never run the
    // 16-bit ids onto other menus.
    MenuNumberCounter = counterBefore;
    return result;
}

// A null pane gives 0, which callers cannot tell from a menu closed without a choice.
int16_t O_Menu::TrackPopup(O_Pane* pane, Point point) { return pane ? TrackPopup(pane->Handle(), point) : 0; }

// ---- O_WindowMenu ---------------------------------------------------------------

int16_t O_WindowMenu::Init(O_DocFrame* docFrame) {
    int16_t result = O_Menu::Init("Window", nullptr);
    menuLetter = 'W';
    frame = docFrame;
    return result;
}

void O_WindowMenu::DoCommand(int16_t, int16_t) {}

// ---- O_MenuList -------------------------------------------------------------------

int16_t O_MenuList::Init() { return O_Array::Init(0, int32_t(sizeof(O_Menu*)), 16); }

O_Menu* O_MenuList::MenuAt(int32_t index) const {
    // Stays null when Get fails, so a bad index gives null.
    O_Menu* m = nullptr;
    Get(index, &m);
    return m;
}

void O_MenuList::TakeMenu(O_Menu* menu, bool leaveEarlierList) {
    if (!menu) return;
    // Must come before the new owner is set: Remove clears ownerList while it still names the
    // earlier list.
    if (leaveEarlierList && menu->ownerList && menu->ownerList != this) menu->ownerList->Remove(menu);
    menu->ownerList = this;
}

void O_MenuList::NoteChanged() {
    // Only a list with a menu in the bar causes a rebuild; changes to other lists show nowhere
    // yet.
    if (IsInMenuBar(this)) PostFrameEvent(CMD_REBUILD_MENUS);
}

int32_t O_MenuList::Append(const void* element) {
    // The element is the address of a menu pointer, as the array interface passes it, not the menu
    // itself.
    O_Menu* menu = *static_cast<O_Menu* const*>(element);
    TakeMenu(menu, true);
    int32_t result = O_Array::Append(&menu);
    // Append reports success with an index, so anything from 0 up counts, while Insert and Set
    // below succeed with 0 alone.
    if (result >= 0) NoteChanged();
    return result;
}

int16_t O_MenuList::Insert(int32_t index, const void* element) {
    O_Menu* menu = *static_cast<O_Menu* const*>(element);
    TakeMenu(menu, true);
    int16_t result = O_Array::Insert(index, &menu);
    if (result == 0) NoteChanged();
    return result;
}

int16_t O_MenuList::Set(int32_t index, const void* element) {
    O_Menu* menu = *static_cast<O_Menu* const*>(element);
    // Unlike Append and Insert, this leaves the menu in its earlier list and changes only which
    // list it names as owner.
    TakeMenu(menu, false);
    int16_t result = O_Array::Set(index, &menu);
    if (result == 0) NoteChanged();
    return result;
}

void O_MenuList::Remove(O_Menu* menu) {
    int32_t index = Find(&menu);
    if (index < 0) return;
    O_Array::Delete(index);
    // A menu placed by Set may already name another list as its owner, and that link must survive.
    if (menu->ownerList == this) menu->ownerList = nullptr;
    // Only the menus still in the list count: the one removed may have been
    // the list's only menu in the bar.
    NoteChanged();
}

// The menus outlive the list. Their links to it are cleared so that a menu's own Destroy does not
// call Remove on a list that is gone.
void O_MenuList::Destroy() {
    for (int32_t i = 0; i < Count(); ++i)
        if (O_Menu* m = MenuAt(i); m && m->ownerList == this) m->ownerList = nullptr;
    O_Array::Destroy();
}

// ---- O_MenuBarList ------------------------------------------------------------------

int16_t O_MenuBarList::Init() {
    document = nullptr;
    return O_Array::Init(0, int32_t(sizeof(O_Menu*)), 4);
}

int16_t O_MenuBarList::Compare(const void* a, const void* b) {
    // Sorts by ascending sortKey. The keys are compared rather than subtracted, since a difference
    // such as 30000 - (-30000) does not fit in 16 bits.
    int16_t ka = (*static_cast<O_Menu* const*>(a))->sortKey;
    int16_t kb = (*static_cast<O_Menu* const*>(b))->sortKey;
    return int16_t(ka < kb ? -1 : ka > kb ? 1 : 0);
}

O_Menu* O_MenuBarList::MenuAt(int32_t index) const {
    O_Menu* m = nullptr;
    Get(index, &m);
    return m;
}

// Compares the menus themselves, not their sort keys, which two menus may share.
bool O_MenuBarList::Holds(const O_Menu* menu) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (MenuAt(i) == menu) return true;
    return false;
}

int16_t IsInMenuBar(const O_MenuList* list) {
    // Without a bar, or with an empty list, the answer is 0; otherwise one shared menu is enough.
    if (!list || !MenuBarList) return 0;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (MenuBarList->Holds(list->MenuAt(i))) return 1;
    return 0;
}

uint16_t FindMenuShortcut(O_MenuBarList* bar, uint16_t key, uint32_t modifiers) {
    if (!bar) return 0;
    for (int32_t i = 0; i < bar->Count(); ++i) {
        O_Menu* m = bar->MenuAt(i);
        // Refreshed first, because FindShortcut skips disabled entries and the enabled flags may
        // be out of date. When two menus use the same shortcut, the one further left in the bar
        // wins.
        m->RefreshAll();
        if (uint16_t id = m->FindShortcut(key, modifiers)) return id;
    }
    return 0;
}

O_Menu* FindMenuByNumber(O_MenuBarList* bar, uint16_t number) {
    if (!bar) return nullptr;
    for (int32_t i = 0; i < bar->Count(); ++i) {
        O_Menu* m = bar->MenuAt(i);
        // The built test matters: an unbuilt menu keeps its last number, and TrackPopup lets
        // numbers be used again. Besides the bar's menus, their direct submenus are searched.
        if (m->built && m->menuNumber == number) return m;
        for (int16_t p = 1; p <= m->ItemCount(); ++p)
            if (O_Menu* sub = m->Item(p)->submenu; sub && sub->built && sub->menuNumber == number) return sub;
    }
    return nullptr;
}

void DeletePopupMenu(O_Menu* menu) {
    if (menu) menu->Destroy();
}

int16_t AppendMenuEntries(O_Menu* menu, const MenuEntryRow* entries, int count) {
    for (int i = 0; i < count; ++i) {
        const MenuEntryRow& e = entries[i];
        // A row without text stands for a separator; its other fields are not used.
        if (!e.text) {
            // Stops at the first failure. Entries added before it stay in the menu.
            if (menu->AppendSeparator() < 0) return -4;
            continue;
        }
        if (menu->AppendItem(e.text) < 0) return -4;
        // The entry just added is the last one, so the count is its position.
        int16_t position = menu->ItemCount();
        if (e.shortcut) menu->SetShortcut(position, e.shortcut);
        menu->SetMnemonic(position, e.mnemonic);
        menu->SetItemData(position, e.letter);
    }
    return 0;
}
