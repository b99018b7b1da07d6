/*
 * Undoes and redoes moves, additions and deletions of ruler marks. Apply carries out what the
 * record's type says and Reverse turns the record into its opposite, so one record serves both
 * directions when the calls alternate. Ownership of the mark passes between the list and the
 * record, and ownsMark decides whether Delete frees it.
 */
#include "document/ruler_mark_undo.h"

#include "core/array.h"
#include "document/ruler_mark.h"

namespace {

int32_t FindMark(const O_Array* list, const O_RulerMark* mark) {
    for (int32_t i = 0; i < list->Count(); ++i)
        if (*list->At<O_RulerMark*>(i) == mark) return i;
    return -1;
}

}  // namespace

O_UndoRecord* MakeRulerMarkUndo(int16_t type) {
    if (type != UNDO_MOVE_MARK && type != UNDO_ADD_MARK && type != UNDO_DELETE_MARK) return nullptr;
    O_RulerMarkUndo* record = new O_RulerMarkUndo;
    if (record) record->Init();
    return record;
}

int16_t O_RulerMarkUndo::Apply() {
    if (!mark) return 0;
    switch (type) {
        case UNDO_MOVE_MARK:
            // whichEnd is a bit set: 3 passes both tests and moves both ends, while 4 and above
            // move nothing.
            if (whichEnd & MARK_END_FIRST && whichEnd <= MARK_END_BOTH) mark->SetPosition(FixedAdd(mark->Position(), delta));
            if (whichEnd & MARK_END_SECOND && whichEnd <= MARK_END_BOTH)
                mark->SetEndPosition(FixedAdd(mark->EndPosition(), delta));
            break;
        case UNDO_ADD_MARK:
            // The list takes the mark back; an add that finds it there already
            // does not list it twice.
            if (markList && FindMark(markList, mark) < 0 && markList->Append(&mark) >= 0) ownsMark = 0;
            break;
        case UNDO_DELETE_MARK:
            // Only a mark really taken out of the list becomes the record's.
            if (markList) {
                int32_t at = FindMark(markList, mark);
                if (at >= 0 && markList->Delete(at) == 0) ownsMark = 1;
            }
            break;
        default:
            break;
    }
    return 0;
}

int16_t O_RulerMarkUndo::Reverse() {
    // No mark moves here: a delta of 2.0 becomes -2.0, and the next Apply moves the mark back.
    if (type == UNDO_MOVE_MARK)
        delta = FixedSub(0, delta);
    else if (type == UNDO_ADD_MARK)
        type = UNDO_DELETE_MARK;
    else if (type == UNDO_DELETE_MARK)
        type = UNDO_ADD_MARK;
    return 0;
}

void O_RulerMarkUndo::Delete() {
    if (ownsMark && mark) mark->Free();
    mark = nullptr;
    O_UndoRecord::Delete();
}

O_UndoRecord* O_RulerMarkUndo::Clone() const {
    O_RulerMarkUndo* clone = new O_RulerMarkUndo;
    if (!clone) return nullptr;
    clone->Init();
    CopyBaseTo(clone);
    // ownsMark is left out of the copy, because two records owning one mark would free it twice.
    clone->markList = markList;
    clone->delta = delta;
    clone->whichEnd = whichEnd;
    return clone;
}
