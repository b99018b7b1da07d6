/*
 * Gives controls their neutral defaults and lets a pane treat its controls as one ordered list.
 * Attaching, drawing and enabling go to every control in the list, while presses, hovering and
 * notifications are offered in order of adding until one control answers non-zero. The list holds
 * pointers and owns what they point to, so a control leaves it either through Remove, alive, or
 * through the list's Destroy.
 */
#include "app/control.h"

#include "app/controls.h"
#include "platform/pool.h"
#include "platform/user.h"

// Being noexcept, a null from the pool makes the new expression yield null without running a
// constructor, so creators must test the result.
void* O_Control::operator new(std::size_t size) noexcept { return PoolAllocate(size, true); }
void O_Control::operator delete(void* block) noexcept { PoolFree(block); }

void O_Control::Init() {
    owner = nullptr;
    SetFont(CONTROL_FONT_DEFAULT);
}
// The destructor is protected, so outside code ends a control through this call and must not touch
// it afterwards.
void O_Control::Destroy() { delete this; }
void O_Control::Attach(O_Pane* pane) { owner = pane; }
void O_Control::Detach() { owner = nullptr; }
void O_Control::Draw() {}
void O_Control::Refresh() {}
int16_t O_Control::MouseDown(Point, int32_t) { return 0; }
// Answering 1 by default makes a plain control end the search in HitHover.
int16_t O_Control::MouseOver(Point, int32_t) { return 1; }
void O_Control::SetRect(const Rect& r) { rect = r; }
void O_Control::GetRect(Rect* out) { *out = rect; }
void O_Control::TakeFocus() {}
void O_Control::SetDrawTarget(void*) {}
void O_Control::Enable(int16_t) {}
int16_t O_Control::IsReady() { return 1; }
void O_Control::SetFont(const ControlFont& f) { font = f; }
void O_Control::GetFont(ControlFont* out) { *out = font; }
uint32_t O_Control::Style() { return 0; }
intptr_t O_Control::HandleCommand(HWND, uint16_t) { return 0; }
void O_Control::SetFocus() {}

namespace {
// Only a combo box of the drop-down list kind can be dropped down: a style
// mask alone would also match default push buttons and check boxes.
int16_t DroppedDownList(O_Control* control) {
    O_ComboBox* combo = dynamic_cast<O_ComboBox*>(control);
    // CBS_DROPDOWNLIST is 3, two bits shared with other styles, so both must be set: a
    // CBS_DROPDOWN box has 2, and 2 & 3 is not 3. The cast gives null for other kinds of control.
    return combo && (combo->Style() & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST ? combo->IsDroppedDown() : 0;
}
}  // namespace

int16_t (*ControlIsDroppedDown)(O_Control*) = DroppedDownList;

int16_t O_ControlList::Init() {
    owner = nullptr;
    return O_Array::Init(0, sizeof(O_Control*), 4);
}

O_ControlList* NewControlList() {
    O_ControlList* list = new O_ControlList;
    if (list && list->Init() != 0) {
        // A list whose array could not be set up is destroyed here, so callers get a usable list
        // or null.
        list->Destroy();
        return nullptr;
    }
    return list;
}

void O_ControlList::Destroy() {
    // Each control may look at the list while it goes, so take it out first.
    while (Count() > 0) {
        O_Control* c = ControlAt(0);
        // Removing entry 0 each time shortens the list until the loop ends, even if a control
        // being destroyed takes others out.
        O_Array::Delete(0);
        if (c) c->Destroy();
    }
    O_Array::Destroy();
}

O_Control* O_ControlList::ControlAt(int32_t index) const {
    O_Control** at = At<O_Control*>(index);
    return at ? *at : nullptr;
}

void O_ControlList::Add(O_Control* control) {
    // A control listed twice would be destroyed twice, so duplicates are refused along with null.
    if (!control || Find(&control) >= 0) return;
    if (Append(&control) < 0) return;
    if (owner) control->Attach(owner);
}

void O_ControlList::Remove(O_Control* control) {
    int32_t i = Find(&control);
    if (i < 0) return;
    // From here the caller is responsible for destroying the control, since the list no longer
    // holds it.
    control->Detach();
    Delete(i);
}

void O_ControlList::AttachAll(O_Pane* pane) {
    // Keeping the pane lets Add attach controls that arrive later.
    owner = pane;
    for (int32_t i = 0; i < Count(); ++i) ControlAt(i)->Attach(pane);
}

void O_ControlList::DetachAll() {
    for (int32_t i = 0; i < Count(); ++i) ControlAt(i)->Detach();
}

void O_ControlList::DrawAll() {
    for (int32_t i = 0; i < Count(); ++i) ControlAt(i)->Draw();
}

void O_ControlList::EnableAll(int16_t on) {
    for (int32_t i = 0; i < Count(); ++i) ControlAt(i)->Enable(on);
}

void O_ControlList::SetDrawTarget(void* target) {
    for (int32_t i = 0; i < Count(); ++i) ControlAt(i)->SetDrawTarget(target);
}

int32_t O_ControlList::MouseDown(Point point, int32_t flags) {
    // The first taker stops the search, so later controls never see that press. Adding 1 keeps
    // index 0 apart from the 0 for none.
    for (int32_t i = 0; i < Count(); ++i)
        if (ControlAt(i)->MouseDown(point, flags)) return i + 1;
    return 0;
}

int16_t O_ControlList::HitHover(Point point, int32_t flags) {
    for (int32_t i = 0; i < Count(); ++i) {
        O_Control* c = ControlAt(i);
        Rect r;
        c->GetRect(&r);
        RECT wr{r.left, r.top, r.right, r.bottom};
        // PtInRect leaves out the right and bottom edges: a rect from 10 to 20 holds 10 to 19.
        if (!PtInRect(&wr, POINT{point.x, point.y})) continue;
        // A zero answer lets a later control that overlaps this one try.
        if (int16_t answer = c->MouseOver(point, flags)) return answer;
    }
    return 0;
}

intptr_t O_ControlList::HandleCommand(HWND child, uint16_t code) {
    for (int32_t i = 0; i < Count(); ++i)
        if (intptr_t answer = ControlAt(i)->HandleCommand(child, code)) return answer;
    return 0;
}

O_Control* O_ControlList::FindByStyle(uint32_t mask) {
    // One shared bit is enough, so a mask of several bits can match controls of different kinds.
    for (int32_t i = 0; i < Count(); ++i)
        if (ControlAt(i)->Style() & mask) return ControlAt(i);
    return nullptr;
}

O_Control* O_ControlList::FindDroppedDown() {
    // The test goes through the replaceable pointer, not straight to DroppedDownList.
    for (int32_t i = 0; i < Count(); ++i)
        if (ControlIsDroppedDown(ControlAt(i))) return ControlAt(i);
    return nullptr;
}
