/*
 * Keeps one reversible edit and runs it forwards and backwards. Editing code begins a group, fills
 * template records made by the mode's factory, and binds the group to its targets, which gives it
 * one list of cloned records per target. Execute applies these lists in order and notes in each
 * record's state whether its change happened; Reverse inverts records and order, so that the next
 * Execute takes the edit back. A static list holds at most one group, and beginning another
 * destroys the one before, so pointers into the old group must not be kept.
 */
#include "document/undo.h"

#include "document/ruler_mark_undo.h"

// ---- Records ---------------------------------------------------------------

void O_UndoRecord::Init() {
    type = -1;
    index = -1;
}

void O_UndoRecord::Delete() { Destroy(); }

// Execute takes any nonzero result as a failure, so a plain base record turns inert and keeps the
// target's later records from running.
int16_t O_UndoRecord::Apply() { return -1; }

int16_t O_UndoRecord::Refresh() { return 0; }

int16_t O_UndoRecord::Reverse() { return 0; }

O_UndoRecord* O_UndoRecord::Clone() const {
    O_UndoRecord* clone = new O_UndoRecord;
    if (clone) clone->Init();
    return clone;
}

void O_UndoRecord::BindTo(void*, void*) {}

void* O_UndoRecord::Target() const { return nullptr; }

void O_UndoRecord::CopyBaseTo(O_UndoRecord* clone) const {
    clone->mode = mode;
    clone->type = type;
    clone->index = index;
}

// ---- Factories -------------------------------------------------------------

namespace {

UndoFactory g_factories[3] = {nullptr, nullptr, MakeRulerMarkUndo};  // modes 1, 2, 4

// Modes are bit values, not indexes, so mode 4 sits in slot 2. Mode 0 and unknown modes have no
// slot, which is why AddRecord gives null in an empty group.
UndoFactory* FactorySlot(int16_t mode) {
    switch (mode) {
        case UNDO_MODE_OBJECTS: return &g_factories[0];
        case UNDO_MODE_FEATURES: return &g_factories[1];
        case UNDO_MODE_RULER_MARKS: return &g_factories[2];
        default: return nullptr;
    }
}

O_Array* NewPointerList() {
    O_Array* list = new O_Array;
    if (list && list->Init(0, sizeof(void*), 4) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

}  // namespace

UndoFactory InstallUndoFactory(int16_t mode, UndoFactory factory) {
    UndoFactory* slot = FactorySlot(mode);
    if (!slot) return nullptr;
    UndoFactory previous = *slot;
    *slot = factory;
    return previous;
}

// ---- The group ---------------------------------------------------------------

int16_t O_UndoGroup::Init(int32_t initialCount, int32_t elementSize, int32_t growStep) {
    int16_t result = O_Array::Init(initialCount, elementSize, growStep);
    templates = NewPointerList();
    mode = UNDO_MODE_NONE;
    // Or-ing keeps the result nonzero when either step fails: 0 | -4 gives -4, and only 0 | 0
    // gives 0.
    return int16_t(result | (templates ? 0 : -4));
}

void O_UndoGroup::FreeList(O_Array* list) {
    for (int32_t i = 0; i < list->Count(); ++i)
        if (O_UndoRecord* r = RecordAt(list, i)) r->Delete();
    list->Destroy();
}

void O_UndoGroup::Destroy() {
    while (Count() > 0) {
        O_Array* list = ListAt(0);
        O_Array::Delete(0);
        FreeList(list);
    }
    if (templates) FreeList(templates);
    templates = nullptr;
    O_Array::Destroy();
}

O_UndoRecord* O_UndoGroup::AddRecord(int16_t type) {
    UndoFactory* slot = FactorySlot(mode);
    if (!slot || !*slot || !templates) return nullptr;
    O_UndoRecord* record = (*slot)(type);
    if (!record) return nullptr;
    record->SetType(type);
    record->SetMode(mode);
    // The templates list owns the record once it is appended; the caller only fills it in. A
    // failed append leaves it without an owner, so it is freed here.
    if (templates->Append(&record) < 0) {
        record->Delete();
        return nullptr;
    }
    return record;
}

O_Array* O_UndoGroup::CloneTemplates() {
    O_Array* list = NewPointerList();
    if (!list) return nullptr;
    for (int32_t i = 0; i < templates->Count(); ++i) {
        O_UndoRecord* clone = RecordAt(templates, i)->Clone();
        // The failing clone is not in the list yet, so it is freed by itself before FreeList takes
        // the ones already appended.
        if (!clone || list->Append(&clone) < 0) {
            if (clone) clone->Delete();
            FreeList(list);
            return nullptr;
        }
    }
    if (Append(&list) < 0) {
        FreeList(list);
        return nullptr;
    }
    return list;
}

O_Array* O_UndoGroup::BindTarget(void* target, void* second, int16_t bindMode) {
    O_Array* list = CloneTemplates();
    if (!list) return nullptr;
    // A clone is bound the way its own family binds; a mode that is not the
    // records' family binds nothing rather than misreading a record.
    if (bindMode == UNDO_MODE_OBJECTS || bindMode == UNDO_MODE_FEATURES || bindMode == UNDO_MODE_RULER_MARKS)
        for (int32_t i = 0; i < list->Count(); ++i) {
            O_UndoRecord* r = RecordAt(list, i);
            if (r->GetMode() == bindMode) r->BindTo(target, second);
        }
    return list;
}

O_Array* O_UndoGroup::BindFeature(void* surface, void* feature) {
    return BindTarget(surface, feature, UNDO_MODE_FEATURES);
}

int16_t O_UndoGroup::Execute() {
    int16_t result = 0;
    int32_t i = 0;
    for (; i < Count(); ++i) {
        O_Array* list = ListAt(i);
        if (list->Count() == 0) {
            result = -1;
            break;
        }
        // The flag belongs to one target. With three fresh records of which the second fails, the
        // states become applied, inert, inert, and the next target starts with the flag clear.
        bool failed = false;
        for (int32_t k = 0; k < list->Count(); ++k) {
            O_UndoRecord* r = RecordAt(list, k);
            if (r->state == UNDO_INERT) continue;
            if (failed) {
                r->state = UNDO_INERT;
                continue;
            }
            if (r->Apply() == 0) {
                r->state = UNDO_APPLIED;
            } else {
                r->state = UNDO_INERT;
                failed = true;
            }
        }
        // One refresh per target through its first record, also after a failed Apply, since
        // earlier records may have changed the target. A failed Apply does not set the result; it
        // shows in the states alone.
        result = RecordAt(list, 0)->Refresh();
        if (result != 0) {
            // Steps past the target that has just run, so the loop below does not turn its applied
            // records inert.
            ++i;
            break;
        }
    }
    // The targets that execution did not reach keep their state: their
    // records never ran, so no later Reverse or Execute touches them.
    for (; i < Count(); ++i) {
        O_Array* list = ListAt(i);
        for (int32_t k = 0; k < list->Count(); ++k) RecordAt(list, k)->state = UNDO_INERT;
    }
    return result;
}

// Inverts the records in place, then turns round each list and at last the group. When all of them
// reverse, targets A and B with records 1, 2 become B with 2, 1 and A with 2, 1, so the last step
// is undone first.
void O_UndoGroup::Reverse() {
    bool stopped = false;
    for (int32_t i = 0; i < Count() && !stopped; ++i) {
        O_Array* list = ListAt(i);
        for (int32_t k = 0; k < list->Count(); ++k) {
            O_UndoRecord* r = RecordAt(list, k);
            if (r->state == UNDO_INERT) continue;
            if (r->Reverse() != 0) {
                stopped = true;
                break;
            }
        }
        list->O_Array::Reverse();
    }
    O_Array::Reverse();
}

O_UndoRecord* O_UndoGroup::FindRecord(int16_t type) const {
    if (Count() == 0) return nullptr;
    O_Array* list = ListAt(0);
    for (int32_t k = 0; k < list->Count(); ++k)
        if (RecordAt(list, k)->GetType() == type) return RecordAt(list, k);
    return nullptr;
}

int16_t O_UndoGroup::CollectTargets(int16_t flags, O_Array* list) const {
    if (Count() == 0) return 0;
    bool wanted = (mode == UNDO_MODE_OBJECTS && (flags & 1)) || (mode == UNDO_MODE_FEATURES && (flags & 2)) ||
                  (mode == UNDO_MODE_RULER_MARKS && (flags & 4));
    if (wanted)
        for (int32_t i = 0; i < Count(); ++i) {
            O_Array* records = ListAt(i);
            // The first record speaks for its whole list. An empty list adds a null, so the added
            // entries stay in step with the group's lists.
            void* target = records->Count() > 0 ? RecordAt(records, 0)->Target() : nullptr;
            list->Append(&target);
        }
    return mode;
}

void O_UndoGroup::DropLastRecord(int16_t type) {
    if (Count() == 0) return;
    O_Array* list = ListAt(Count() - 1);
    // Runs from the end so that a deletion does not shift the entries still to be visited.
    for (int32_t k = list->Count() - 1; k >= 0; --k) {
        O_UndoRecord* r = RecordAt(list, k);
        if (r->GetType() != type) continue;
        list->Delete(k);
        r->Delete();
    }
}

// ---- The undo list -------------------------------------------------------------

namespace {
O_Array* g_undoList = nullptr;

O_UndoGroup* KeptGroup() {
    return g_undoList && g_undoList->Count() > 0 ? *g_undoList->At<O_UndoGroup*>(0) : nullptr;
}
}  // namespace

int16_t StartUndo() {
    if (g_undoList) return 0;
    g_undoList = NewPointerList();
    return g_undoList ? 0 : -4;
}

void StopUndo() {
    DiscardUndo();
    if (g_undoList) g_undoList->Destroy();
    g_undoList = nullptr;
}

O_UndoGroup* BeginUndoGroup(int16_t mode, const void* document, const void* markOwner) {
    if (!g_undoList && StartUndo() != 0) return nullptr;
    DiscardUndo();
    O_UndoGroup* group = new O_UndoGroup;
    if (!group) return nullptr;
    if (group->Init(0, sizeof(O_Array*), 4) != 0) {
        group->Destroy();
        return nullptr;
    }
    // Init sets the mode to none, so the group's own mode must be set after it.
    group->SetMode(mode);
    group->SetOwners(document, markOwner);
    // The slot is filled at once: nothing reads a count of 1 without a group.
    if (g_undoList->Append(&group) < 0) {
        group->Destroy();
        return nullptr;
    }
    return group;
}

O_UndoGroup* CurrentUndoGroup() { return KeptGroup(); }

void DiscardUndo() {
    O_UndoGroup* group = KeptGroup();
    if (!group) return;
    // The list is emptied first, so CurrentUndoGroup answers null while the group is being torn
    // down.
    g_undoList->SetCount(0);
    group->Destroy();
}

void DiscardUndoFor(const void* owner) {
    O_UndoGroup* group = KeptGroup();
    // A null owner matches nothing; without that check it would equal the null markListOwner of a
    // group begun without one and discard it.
    if (group && owner && (group->document == owner || group->markListOwner == owner)) DiscardUndo();
}
