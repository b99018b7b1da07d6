// O_DesignPane::HandleEvent: the command codes of the Design View pane: the
// six views and the opposite one, the Observer's moves and levelling, the
// home point, and the prism shape of the selected objects. Every other code
// is the editing pane's.
#include <cstdio>
#include <initializer_list>

#include "core/array.h"
#include "design/design_object.h"
#include "design/design_pane.h"
#include "design/design_pane_observer.h"
#include "render/render_context.h"

namespace {

constexpr uint32_t Code(const char (&s)[5]) { return MakeTag(s); }

struct ViewCodeEntry {
    uint32_t code;
    int16_t view;
};

constexpr ViewCodeEntry VIEW_CODES[] = {
    {Code("VTOP"), VIEW_TOP},   {Code("VBOT"), VIEW_BOTTOM}, {Code("VFRN"), VIEW_FRONT},
    {Code("VBAK"), VIEW_BACK},  {Code("VRIT"), VIEW_RIGHT},  {Code("VLFT"), VIEW_LEFT},
};

int16_t OppositeView(int16_t code) {
    if (code < VIEW_TOP || code > VIEW_LEFT) return code;
    return (code & 1) ? int16_t(code + 1) : int16_t(code - 1);
}

bool IsPrismShapeCode(uint32_t c) {
    for (uint32_t shape : {Code("FLIP"), Code("SNGL"), Code("DOBL"), Code("EXTR"), Code("ELLP"), Code("CONV")})
        if (c == shape) return true;
    return false;
}

}  // namespace

Vec2 O_DesignPane::CentrePoint() const { return PixelToWorld(centre.x, centre.y, 1); }

void O_DesignPane::MoveObserverTo(const Vec3& target) {
    if (!observer) return;
    // The difference is taken in the view plane, so the depth stays.
    const Vec3 to = view->MapPoint(0, target), from = view->MapPoint(0, ObserverPosition());
    DesignObserver.moveInView(observer, view->PlaneToWorld(1, FixedSub(to.x, from.x), FixedSub(to.y, from.y)));
    // Every Design View redraws the Observer on the notice.
    if (controller) controller->Broadcast(6, 1015);
}

int16_t O_DesignPane::AskLevels(int32_t flags) {
    int32_t levels = frame ? frame->StoredLevels() : 5;
    if (!(flags & MOUSE_CTRL)) {
        char text[32];
        std::snprintf(text, sizeof text, "%i", int(levels));
        if (!controller || !controller->AskText("Levels", "Set Number of Levels", text, sizeof text)) return 1;
        int typed = 0;
        if (std::sscanf(text, "%i", &typed) == 1) levels = typed;
    }
    SetSidesOrLevels(ClampSidesOrLevels(levels, 2), 0);
    return 1;
}

int32_t O_DesignPane::HandleEvent(int32_t code, int32_t flags) {
    if (phase != PHASE_IDLE) return 0;
    const uint32_t c = uint32_t(code);
    for (const ViewCodeEntry& e : VIEW_CODES)
        if (e.code == c) {
            if (frame) frame->SetViewCode(e.view);
            return 1;
        }
    if (c == Code("VOPP")) {
        if (frame) frame->SetViewCode(OppositeView(view->ViewCode()));
    } else if (c == Code("TILT")) {
        if (observer) observer->Level();
        if (controller) controller->Broadcast(6, 1015);
    } else if (IsPrismShapeCode(c)) {
        // The prism shape commands are taken and change nothing yet.
    } else if (c == Code("LEVL")) {
        AskLevels(flags);
    } else if (c == Code("OTCV")) {
        const Vec2 middle = CentrePoint();
        MoveObserverTo(view->PlaneToWorld(1, middle.x, middle.y));
    } else if (c == Code("CTOV")) {
        const Vec2 shown = view->WorldToPlane(ObserverPosition());
        PanBy(CentrePoint(), shown);
        Update(3);
    } else if (c == Code("CTRO")) {
        if (frame) MoveObserverTo(frame->HomePoint());
    } else if (c == Code("OCTO")) {
        if (frame) PanBy(view->WorldToPlane(frame->HomePoint()), CentrePoint());
        Update(3);
    } else if (c == Code("CTRV")) {
        if (frame) frame->SetHomePoint(ObserverPosition());
    } else if (c == Code("OCTR")) {
        if (frame) {
            const Vec2 middle = CentrePoint();
            const Vec3 home = view->MapPoint(0, frame->HomePoint());
            frame->SetHomePoint(view->MapPoint(1, {middle.x, middle.y, home.z}));
        }
    } else {
        return O_EditPane::HandleEvent(code, flags);
    }
    return 1;
}
