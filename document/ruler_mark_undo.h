// O_RulerMarkUndo: the records of undo groups of mode 4, the edits of the
// marks on a ruler: move a mark (21) by a distance at one end, the other or
// both, add a new mark to the ruler's list (43) and delete one from it (44).
// A type-44 record that took its mark out of the list owns it and frees it
// when the record is deleted.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "document/undo.h"

class O_Array;
class O_RulerMark;

// Which end a move changes.
constexpr uint8_t MARK_END_FIRST = 1;
constexpr uint8_t MARK_END_SECOND = 2;
constexpr uint8_t MARK_END_BOTH = 3;

class O_RulerMarkUndo : public O_UndoRecord {
public:
    void Delete() override;
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    void BindTo(void* target, void* second) override { SetMark(static_cast<O_RulerMark*>(target)); }
    void* Target() const override { return mark; }

    void SetMark(O_RulerMark* value) { mark = value; }
    O_RulerMark* GetMark() const { return mark; }
    void SetMarkList(O_Array* list) { markList = list; }
    void SetDelta(Fixed value) { delta = value; }
    void SetEnds(uint8_t which) { whichEnd = which; }
    // The ruler's form (hit part, axis, kind): only the hit part is kept.
    void SetEnds(uint8_t which, int16_t axis, int16_t kind) { SetEnds(which); }

    O_Array* markList = nullptr;  // O_RulerMark*
    O_RulerMark* mark = nullptr;
    Fixed delta = 0;
    uint8_t whichEnd = 0;
    // Set while a type-44 Apply has the mark out of the list.
    uint8_t ownsMark = 0;
};

// The mode-4 factory: a record for 21, 43 and 44, null for any other type.
O_UndoRecord* MakeRulerMarkUndo(int16_t type);
