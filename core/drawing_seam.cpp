/*
 * Forwards line drawing to one shared, replaceable pair of function pointers, which a
 * DrawingRecorder swaps for its own and restores when destroyed.
 */
#include "core/drawing_seam.h"

namespace {

void NoMoveTo(int16_t, int16_t) {}
void NoLineTo(int16_t, int16_t) {}

DrawingSeam current = {NoMoveTo, NoLineTo};
DrawingRecorder* recorder = nullptr;

void RecordMoveTo(int16_t x, int16_t y) { recorder->calls.push_back({false, x, y}); }
void RecordLineTo(int16_t x, int16_t y) { recorder->calls.push_back({true, x, y}); }

}  // namespace

DrawingSeam SetDrawingSeam(const DrawingSeam& seam) {
    DrawingSeam previous = current;
    // Both pointers stay non-null, so SeamMoveTo and SeamLineTo call them unchecked.
    current.moveTo = seam.moveTo ? seam.moveTo : NoMoveTo;
    current.lineTo = seam.lineTo ? seam.lineTo : NoLineTo;
    return previous;
}

void SeamMoveTo(int16_t x, int16_t y) { current.moveTo(x, y); }
void SeamLineTo(int16_t x, int16_t y) { current.lineTo(x, y); }

DrawingRecorder::DrawingRecorder() {
    recorder = this;
    previous_ = SetDrawingSeam({RecordMoveTo, RecordLineTo});
}

DrawingRecorder::~DrawingRecorder() {
    // Restore first: RecordMoveTo and RecordLineTo dereference recorder without a null test.
    SetDrawingSeam(previous_);
    recorder = nullptr;
}
