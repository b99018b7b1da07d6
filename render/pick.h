// Pick mode: the Walk View finds what lies under the mouse by rendering its
// frame again with nothing drawn; every polygon that would be drawn is tested
// against the pick point instead, and the last one containing it (the nearest,
// since the renderer draws farthest first) names the result.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "world/feature_drawing.h"

class O_Array;
class O_Document;
class O_PolySet;

// Who drew a polygon: object, its render node, the feature (null for a face),
// the surface index and the side (0 or 2); -1 for none.
using PickRecord = FeaturePick;

// The record of nothing: null pointers, index and side -1.
PickRecord ClearedPickRecord();

// On only for the duration of PickAtPoint: sets made meanwhile are in GDI
// mode and the GDI back end tests instead of drawing.
extern int16_t PickMode;
extern Point PickPoint;              // window point of the drawing pane
extern PickRecord CurrentPickRecord;  // who is drawing now
extern PickRecord PickResult;         // the last hit

// What picking needs of the document layer: the broadcast of a change notice
// (type, reason) to the document's windows, with no sending window. The
// document layer installs it; the default reaches no window.
struct PickServices {
    void (*broadcast)(O_Document* document, int16_t type, int16_t reason);
};
extern PickServices PickBroadcast;
PickServices InstallPickServices(const PickServices& services);

constexpr int16_t PICK_NOTICE_TYPE = 5;
constexpr int16_t PICK_NOTICE_REASON = 1017;

// Renders the document's Walk View in pick mode at point (x in the low half,
// y in the high half) and copies the hit out; the cleared record when nothing
// pickable was drawn there. Pick mode is off again on return.
void PickAtPoint(O_Document* document, uint32_t point, PickRecord* out);

// The pick test of one polygon drawn through window: its visible outline
// already known to meet the window, screenPoints the caller's whole polygon.
void PickTestPolygon(const O_PolySet* window, const O_Array* screenPoints);
