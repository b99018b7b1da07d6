// WindowEntry: one window a document opened, or one part (a button pane, a
// button list, a tool set...) that its windows share. Entries are kept by
// the document and disposed of by kind when they go.
#pragma once

#include <cstdint>

class O_Object;
class O_Window;

struct WindowEntry {
    O_Window* window;  // null for a shared part
    O_Object* object;  // the window's controller, or the part
    int16_t kind;
};

// A zero-filled entry with the object and kind and no window, or null.
WindowEntry* NewWindowEntry(O_Object* object, int16_t kind);
void InitWindowEntry(WindowEntry* entry, O_Object* object, int16_t kind);
void SetWindowEntryWindow(WindowEntry* entry, O_Window* window);
O_Window* GetWindowEntryWindow(const WindowEntry* entry);
O_Object* GetWindowEntryObject(const WindowEntry* entry);
int16_t GetWindowEntryKind(const WindowEntry* entry);

// Disposes of the entry's object by its kind, then frees the entry:
//   2-5 button panes: the button list is detached first, then the pane goes;
//   6-9, 19-21, 23-25, 29, 30: destroyed;
//   10-13, 15-18, 22, 55-58: freed as button lists;
//   14: cleared as a shape tool set;
//   any other kind (window kinds included) is left alone: a window's
//   controller goes with its window.
void DeleteWindowEntry(WindowEntry* entry);

// What the entries of kinds 2-5, 10-13... and 14 need of the button grids
// and the shape tools: the defaults let a button pane go of its list (the
// list is a part of its own) and free button lists with their items; the
// shape tools, which sit above the document layer, install theirs (by
// default nothing).
struct WindowEntryServices {
    void (*detachButtons)(O_Object* buttonPane);
    void (*deleteButtonList)(O_Object* list);
    void (*clearShapeToolSet)(O_Object* set);
};
WindowEntryServices InstallWindowEntryServices(const WindowEntryServices& services);
