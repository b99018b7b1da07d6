#include "walk/design_view_observer.h"

#include "design/design_pane_observer.h"
#include "walk/design_observer.h"

namespace {

// The calls for contexts that are no design Observer.
DesignObserverCalls Plain = {};

O_DesignObserver* Of(O_RenderContext* c) { return dynamic_cast<O_DesignObserver*>(c); }

int16_t HitTest(O_RenderContext* c, const OrthoView* view, Point* point) {
    O_DesignObserver* o = Of(c);
    return o ? o->HitTest(view, point) : Plain.hitTest(c, view, point);
}

void Draw(O_RenderContext* c, const OrthoView* view) {
    if (O_DesignObserver* o = Of(c)) o->Draw(view);
}

void DrawMoved(O_RenderContext* c, const OrthoView* view) {
    if (O_DesignObserver* o = Of(c)) o->DrawMoved(view);
}

void DrawFeedback(O_RenderContext* c, const OrthoView* view, Point point, int16_t tool) {
    if (O_DesignObserver* o = Of(c)) o->DrawFeedback(view, point, tool);
}

void MoveInView(O_RenderContext* c, const Vec3& offset) {
    if (O_DesignObserver* o = Of(c))
        o->MoveInView(offset);
    else
        Plain.moveInView(c, offset);
}

void TurnToRadians(O_RenderContext* c, const Vec3& radians) {
    if (O_DesignObserver* o = Of(c))
        o->TurnToRadians(radians);
    else
        Plain.turnToRadians(c, radians);
}

Vec3 Position(O_RenderContext* c) {
    O_DesignObserver* o = Of(c);
    return o ? o->position : Plain.position(c);
}

// Holding recording off only stops path points: the path stays as it is.
int16_t SetRecording(O_RenderContext* c, int16_t on) {
    O_DesignObserver* o = Of(c);
    if (!o) return Plain.setRecording(c, on);
    const int16_t was = o->recording;
    o->recording = on;
    return was;
}

}  // namespace

void InstallDesignViewObserver() {
    // The defaults stay behind the calls for plain contexts.
    InstallDesignObserverCalls(DesignObserverCalls{});
    Plain = DesignObserver;
    InstallDesignObserverCalls(
        DesignObserverCalls{HitTest, Draw, DrawMoved, DrawFeedback, MoveInView, TurnToRadians, Position, SetRecording});
}
