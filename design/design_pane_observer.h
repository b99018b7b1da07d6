// DesignObserverCalls: what the Design View pane asks of the document's
// Observer. The Observer is the walk layer's (above this one), and the
// document hands it to every view as its render context; the walk layer
// installs the real calls at start-up.
//
// Without them the pane works on the plain render context: its whole-unit
// position and byte angles; there is no glyph to draw or hit, and a null
// Observer takes part in nothing.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_RenderContext;
struct OrthoView;

struct DesignObserverCalls {
    // 1 and the point moved onto the glyph's centre when it lies within 8
    // pixels of it on both axes, else 0.
    int16_t (*hitTest)(O_RenderContext* observer, const OrthoView* view, Point* point);
    // The glyph, inverting.
    void (*draw)(O_RenderContext* observer, const OrthoView* view);
    // The glyph at the previous placement and at the current one, inverting.
    void (*drawMoved)(O_RenderContext* observer, const OrthoView* view);
    // The drag feedback of tool 10 (move) or 11 (turn) at a pane point.
    void (*drawFeedback)(O_RenderContext* observer, const OrthoView* view, Point point, int16_t tool);
    // Moves by the world offset; a path point when recording.
    void (*moveInView)(O_RenderContext* observer, const Vec3& offset);
    // Roll, pitch and heading from radians; no path point.
    void (*turnToRadians)(O_RenderContext* observer, const Vec3& radians);
    // The world position in 16.16.
    Vec3 (*position)(O_RenderContext* observer);
    // The recording state, and its replacement (answers the one it had).
    int16_t (*setRecording)(O_RenderContext* observer, int16_t recording);
};

extern DesignObserverCalls DesignObserver;
// Installs a table; null entries take the defaults. Answers the previous one.
DesignObserverCalls InstallDesignObserverCalls(const DesignObserverCalls& calls);
