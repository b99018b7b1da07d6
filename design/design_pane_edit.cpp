// O_DesignPane::EditCommand: the Edit menu's commands in the Design View.
// UNDO reverses the kept object edit in place, so the next UNDO redoes it;
// the other edit codes are not the Design View's yet and answer 0.
#include "core/array.h"
#include "core/types.h"
#include "design/design_object.h"
#include "design/design_pane.h"
#include "document/undo.h"

namespace {

O_DesignObject* ObjectAt(const O_Array* list, int32_t i) { return *list->At<O_DesignObject*>(i); }

}  // namespace

int16_t O_DesignPane::EditCommand(uint32_t code, int32_t flags) {
    if (code == MakeTag("UNDO")) return UndoObjectEdit();
    return O_EditPane::EditCommand(code, flags);
}

int16_t O_DesignPane::UndoObjectEdit() {
    O_UndoGroup* group = CurrentUndoGroup();
    // Groups of other modes belong to the editors that made them.
    if (!group || group->GetMode() != UNDO_MODE_OBJECTS) return 0;
    O_Array* targets = new O_Array;
    if (targets->Init(0, sizeof(O_DesignObject*), 8) != 0) {
        targets->Destroy();
        return 0;
    }
    group->CollectTargets(UNDO_MODE_OBJECTS, targets);
    group->Reverse();
    group->Execute();
    // The selection follows the targets' hit kinds as the edit left them.
    for (int32_t i = 0; i < targets->Count() && selection; ++i) {
        O_DesignObject* o = ObjectAt(targets, i);
        if (!o) continue;
        const int32_t at = selection->Find(&o);
        if (o->GetHitKind() == 0 && at >= 0) selection->Delete(at);
        else if (o->GetHitKind() != 0 && at < 0) selection->Append(&o);
    }
    targets->Destroy();
    if (controller) {
        controller->Broadcast(6, 1002);
        controller->Broadcast(6, 1008);
    }
    return 0;
}
