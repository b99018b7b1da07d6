// The lines that core routines draw (rubber-band rectangles, rotated boxes)
// go to the framework's drawing layer through this seam, so that core does not
// depend on the framework. The framework installs its MoveTo and LineTo at
// start-up; until then the calls do nothing. Tests record them.
#pragma once

#include <cstdint>
#include <vector>

struct DrawingSeam {
    void (*moveTo)(int16_t x, int16_t y);  // moves the current point
    void (*lineTo)(int16_t x, int16_t y);  // draws to (x, y) with the current pen
};

// Installs the drawing layer's calls; a null member restores that call's
// harmless default. Returns the seam that was installed before.
DrawingSeam SetDrawingSeam(const DrawingSeam& seam);

void SeamMoveTo(int16_t x, int16_t y);
void SeamLineTo(int16_t x, int16_t y);

// Test fake: while it lives, every call through the seam is recorded here
// instead of drawn. One at a time.
class DrawingRecorder {
public:
    struct Call {
        bool line;  // false: MoveTo, true: LineTo
        int16_t x;
        int16_t y;
        bool operator==(const Call&) const = default;
    };

    DrawingRecorder();
    ~DrawingRecorder();
    DrawingRecorder(const DrawingRecorder&) = delete;
    DrawingRecorder& operator=(const DrawingRecorder&) = delete;

    std::vector<Call> calls;

private:
    DrawingSeam previous_;
};
