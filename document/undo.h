// The undo manager: one kept undo group for the whole application, the
// group class with its record factory, and the record base.
//
// An edit is described as one group of small typed records: the editing code
// begins a group (BeginUndoGroup), adds its records as templates and fills
// them (AddRecord and the records' setters), binds the group to every target
// it touches (BindTarget / BindFeature: one clone of every template per
// target) and executes it. Executing a record applies its change and leaves
// in it what takes the change back; Undo reverses the group (every record
// turns into its inverse, the order is reversed) and executes it again, and a
// second Undo redoes the edit.
//
// Record families by group mode: 1 design objects, 2 surface features, 4 ruler
// marks; 0 is the empty group that only clears undo. The record classes of
// modes 1 and 2 belong to the design objects and are installed through
// InstallUndoFactory at start-up; mode 4's are built in.
//
// Undo never reaches freed targets: a group records the document whose
// targets it holds and, for ruler marks, the owner of the mark list;
// DiscardUndoFor drops the kept group when either goes, and DiscardUndo drops
// it whenever targets are deleted outside undo.
#pragma once

#include <cstdint>

#include "core/array.h"

constexpr int16_t UNDO_MODE_NONE = 0;
constexpr int16_t UNDO_MODE_OBJECTS = 1;
constexpr int16_t UNDO_MODE_FEATURES = 2;
constexpr int16_t UNDO_MODE_RULER_MARKS = 4;

// Record types (one numbering for every family; each family's factory
// accepts its own).
enum UndoType : int16_t {
    UNDO_MOVE = 1,
    UNDO_ROTATE = 2,
    UNDO_COLOR = 3,
    UNDO_INSERT = 4,
    UNDO_REMOVE = 5,
    UNDO_ADD_POINT = 6,
    UNDO_DELETE_POINT = 7,
    UNDO_DRAG_EDGE = 8,
    UNDO_DRAG_POINT = 9,
    UNDO_RANGE_FIRST = 11,
    UNDO_CONNECT = 12,
    UNDO_SHAPE = 13,
    UNDO_HIDE = 15,
    UNDO_MOVE_RANGE = 17,
    UNDO_RANGE_SECOND = 18,
    UNDO_DISCONNECT = 19,
    UNDO_SET_ROTATION = 20,
    UNDO_MOVE_MARK = 21,
    UNDO_OUTLINE_MODE = 22,
    UNDO_PARENT = 23,
    UNDO_RANGE_ENDS = 25,
    UNDO_TOGGLE_HIDDEN = 26,
    UNDO_FLIP = 27,
    UNDO_APEXES = 29,
    UNDO_SCALE = 30,
    UNDO_SET_SCALE = 31,
    UNDO_MATERIAL = 32,
    UNDO_SIDE_ORDER = 33,
    UNDO_SIDE = 34,
    UNDO_CHANGE_SLICE = 37,
    UNDO_ADD_SLICE = 39,
    UNDO_REMOVE_SLICE = 40,
    UNDO_LOCK = 41,
    UNDO_TOGGLE_LOCKED = 42,
    UNDO_ADD_MARK = 43,
    UNDO_DELETE_MARK = 44,
    UNDO_NO_RENDER = 45,
    UNDO_RENDER = 46,
    UNDO_POINT_COUNT = 47,
    UNDO_LEVEL_COUNT = 48,
    UNDO_TEXTURE = 49,
};

class O_UndoRecord : public O_Object {
public:
    // ---- virtual operations, in the design's order
    virtual void Init();
    // Frees the record; subclasses free what they own first.
    virtual void Delete();
    // Carries out the change; 0 on success (the base: -1, not applicable).
    virtual int16_t Apply();
    // Brings the target up to date after its records were applied.
    virtual int16_t Refresh();
    // Turns the record into its inverse (the base: no change, 0).
    virtual int16_t Reverse();
    // A new record of the same class with the same values.
    virtual O_UndoRecord* Clone() const;
    // Binds a clone to its target (the family decides what the two mean).
    virtual void BindTo(void* target, void* second);
    // The target CollectTargets reports.
    virtual void* Target() const;

    void SetType(int16_t value) { type = value; }
    int16_t GetType() const { return type; }
    void SetMode(int16_t value) { mode = value; }
    int16_t GetMode() const { return mode; }
    void SetIndex(int16_t value) { index = value; }
    int16_t GetIndex() const { return index; }

    int16_t mode = 0;
    int16_t type = -1;
    int16_t index = -1;
    // Whether the record's change happened: a record that failed, or that an
    // earlier failure kept from running, stays out of every later Reverse and
    // Execute, so that undo never inverts a change that was not made.
    uint8_t state = 0;  // UNDO_FRESH, UNDO_APPLIED or UNDO_INERT

protected:
    // The base fields copied into a clone.
    void CopyBaseTo(O_UndoRecord* clone) const;
};

// The type a record of the pair turns into when reversed (hide and toggle
// hidden, lock and toggle locked, not rendered and rendered again, insert and
// remove, connect and disconnect, add and remove slice); any other type stays.
inline int16_t InverseUndoType(int16_t type) {
    switch (type) {
        case UNDO_HIDE: return UNDO_TOGGLE_HIDDEN;
        case UNDO_TOGGLE_HIDDEN: return UNDO_HIDE;
        case UNDO_LOCK: return UNDO_TOGGLE_LOCKED;
        case UNDO_TOGGLE_LOCKED: return UNDO_LOCK;
        case UNDO_NO_RENDER: return UNDO_RENDER;
        case UNDO_RENDER: return UNDO_NO_RENDER;
        case UNDO_INSERT: return UNDO_REMOVE;
        case UNDO_REMOVE: return UNDO_INSERT;
        case UNDO_CONNECT: return UNDO_DISCONNECT;
        case UNDO_DISCONNECT: return UNDO_CONNECT;
        case UNDO_ADD_SLICE: return UNDO_REMOVE_SLICE;
        case UNDO_REMOVE_SLICE: return UNDO_ADD_SLICE;
        default: return type;
    }
}

// The inverse of a drag: adding a point after index is deleting point
// index + 1 and the other way round; any other drag swaps its two vectors.
template <class Vector>
void ReverseDrag(int16_t* type, int16_t* index, Vector* oldVector, Vector* newVector) {
    if (*type == UNDO_ADD_POINT) {
        *type = UNDO_DELETE_POINT;
        *index = int16_t(*index + 1);
    } else if (*type == UNDO_DELETE_POINT) {
        *type = UNDO_ADD_POINT;
        *index = int16_t(*index - 1);
    } else {
        Vector t = *oldVector;
        *oldVector = *newVector;
        *newVector = t;
    }
}

constexpr uint8_t UNDO_FRESH = 0;
constexpr uint8_t UNDO_APPLIED = 1;
constexpr uint8_t UNDO_INERT = 2;

// The record class for a type in one family: a new, initialised record, or
// null for a type the family does not accept.
using UndoFactory = O_UndoRecord* (*)(int16_t type);
// Installs the factory of a group mode (1, 2 or 4); answers the previous one.
// Without one, AddRecord answers null for that mode.
UndoFactory InstallUndoFactory(int16_t mode, UndoFactory factory);

class O_UndoGroup : public O_Array {
public:
    // ---- virtual operations of the array, three of them replaced
    int16_t Init(int32_t initialCount, int32_t elementSize, int32_t growStep) override;
    void Destroy() override;
    void Reverse() override;

    // The record factory: a record of the type for the group's mode, appended
    // to the templates; null for a type the mode does not accept.
    O_UndoRecord* AddRecord(int16_t type);
    // Clones the templates for one target and binds every clone by the mode
    // given (1 the design object, 2 the surface and feature, 4 the ruler
    // mark; any other binds nothing). The new per-target list.
    O_Array* BindTarget(void* target, void* second, int16_t bindMode);
    O_Array* BindFeature(void* surface, void* feature);
    // A new per-target list of clones of every template, appended.
    O_Array* CloneTemplates();
    // Applies each target's records in order and refreshes each target once;
    // the result of the refreshes (-1 for an empty per-target list).
    int16_t Execute();
    // The first record of the first per-target list of the type, or null.
    O_UndoRecord* FindRecord(int16_t type) const;
    // Appends the target of every per-target list when the mode's bit is in
    // the flags; the group's mode, or 0 when no target is bound.
    int16_t CollectTargets(int16_t flags, O_Array* list) const;
    // Removes and frees the records of one type from the last bound list
    // (an edit that decides after binding that one step does not apply).
    void DropLastRecord(int16_t type);

    void SetMode(int16_t value) { mode = value; }
    int16_t GetMode() const { return mode; }
    void SetOwners(const void* documentOwner, const void* markOwner) {
        document = documentOwner;
        markListOwner = markOwner;
    }

    O_Array* templates = nullptr;  // O_UndoRecord*
    int16_t mode = 0;
    const void* document = nullptr;       // whose targets the group holds
    const void* markListOwner = nullptr;  // mode 4: who owns the mark list

private:
    O_Array* ListAt(int32_t i) const { return *At<O_Array*>(i); }
    static O_UndoRecord* RecordAt(const O_Array* list, int32_t i) { return *list->At<O_UndoRecord*>(i); }
    static void FreeList(O_Array* list);
};

// The undo list: made when the document layer starts, freed when it stops.
int16_t StartUndo();
void StopUndo();
// Discards the kept group and makes a new empty group of the mode, which
// becomes the kept group; its owners are the document whose targets it will
// hold and, for ruler marks, the owner of the mark list (either may be null).
O_UndoGroup* BeginUndoGroup(int16_t mode, const void* document = nullptr, const void* markOwner = nullptr);
// The kept group, or null before the first group was begun.
O_UndoGroup* CurrentUndoGroup();
// Discards the kept group (its targets are going away).
void DiscardUndo();
// Discards the kept group when it holds targets of the owner (a document or
// a mark list's owner) that is going away.
void DiscardUndoFor(const void* owner);
