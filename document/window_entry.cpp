/*
 * Creates the entries that tie a window's controller or a shared part to a kind, and disposes of
 * them by that kind. DeleteWindowEntry maps the kind to a way of disposal, which may call the
 * object's own Destroy, a replaceable service or both, and then frees the entry itself. The
 * services live in one static table, so an installed set applies to every entry deleted
 * afterwards.
 */
#include "document/window_entry.h"

#include "app/button_list.h"
#include "app/button_pane.h"
#include "core/object.h"
#include "platform/pool.h"

namespace {

// A shared button pane shows a list that is a part of its own, freed by its
// own entry: the pane lets go of it before it goes.
void DetachButtons(O_Object* pane) {
    if (auto* buttons = dynamic_cast<O_ButtonPane*>(pane)) buttons->SetButtons(nullptr);
}
void DestroyList(O_Object* list) {
    // The cast of a null pointer gives null, so a null list passes both branches and nothing is
    // freed.
    if (auto* buttons = dynamic_cast<O_ButtonList*>(list)) DeleteButtonList(buttons);
    else if (list) list->Destroy();
}
void ClearNothing(O_Object*) {}

WindowEntryServices g_services = {DetachButtons, DestroyList, ClearNothing};

enum class Disposal { Keep, ButtonPane, Destroy, ButtonList, ToolSet };

// Kinds in the gaps between the ranges, such as 26 to 28, fall through to Keep.
Disposal DisposalFor(int16_t kind) {
    if (kind >= 2 && kind <= 5) return Disposal::ButtonPane;
    if ((kind >= 6 && kind <= 9) || (kind >= 19 && kind <= 21) || (kind >= 23 && kind <= 25) || kind == 29 ||
        kind == 30)
        return Disposal::Destroy;
    if ((kind >= 10 && kind <= 13) || (kind >= 15 && kind <= 18) || kind == 22 || (kind >= 55 && kind <= 58))
        return Disposal::ButtonList;
    if (kind == 14) return Disposal::ToolSet;
    return Disposal::Keep;
}

}  // namespace

WindowEntryServices InstallWindowEntryServices(const WindowEntryServices& services) {
    WindowEntryServices old = g_services;
    // A null member brings back the default, so the calls through the table need no null checks.
    // The returned set can be installed again to restore the former one.
    g_services.detachButtons = services.detachButtons ? services.detachButtons : DetachButtons;
    g_services.deleteButtonList = services.deleteButtonList ? services.deleteButtonList : DestroyList;
    g_services.clearShapeToolSet = services.clearShapeToolSet ? services.clearShapeToolSet : ClearNothing;
    return old;
}

void InitWindowEntry(WindowEntry* entry, O_Object* object, int16_t kind) {
    entry->window = nullptr;
    entry->object = object;
    entry->kind = kind;
}

WindowEntry* NewWindowEntry(O_Object* object, int16_t kind) {
    auto* entry = static_cast<WindowEntry*>(PoolAllocate(sizeof(WindowEntry), true));
    if (entry) InitWindowEntry(entry, object, kind);
    return entry;
}

void SetWindowEntryWindow(WindowEntry* entry, O_Window* window) { entry->window = window; }
O_Window* GetWindowEntryWindow(const WindowEntry* entry) { return entry->window; }
O_Object* GetWindowEntryObject(const WindowEntry* entry) { return entry->object; }
int16_t GetWindowEntryKind(const WindowEntry* entry) { return entry->kind; }

void DeleteWindowEntry(WindowEntry* entry) {
    if (!entry) return;
    O_Object* object = entry->object;
    if (object) {
        switch (DisposalFor(entry->kind)) {
            case Disposal::ButtonPane:
                g_services.detachButtons(object);
                object->Destroy();
                break;
            case Disposal::Destroy: object->Destroy(); break;
            case Disposal::ButtonList: g_services.deleteButtonList(object); break;
            case Disposal::ToolSet: g_services.clearShapeToolSet(object); break;
            case Disposal::Keep: break;
        }
    }
    // Runs for every kind, Keep included: the entry comes from the pool and is freed even when its
    // object lives on.
    PoolFree(entry);
}
