// O_Control and O_ControlList: the control objects that panes hold, and the
// list through which a pane attaches, draws, enables and routes clicks and
// child-window notifications to them.
//
// This holds the base control with its nineteen slots and the list; the
// windowed and drawn kinds (static text, edit field, buttons, combo box)
// derive from O_Control in their own files. Controls come zero-filled from
// the memory pool like every object of the system, but O_Control is a root
// class of its own: it writes nothing to streams.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/types.h"
#include "platform/types.h"

class O_Pane;

// The control's text face: a spare word, font number, style bits, size and
// flags (flags bit value 2: draw in the context's background mode, else
// transparent).
struct ControlFont {
    int16_t spare;
    int16_t number;
    int16_t style;
    int16_t size;
    int16_t flags;
};

constexpr ControlFont CONTROL_FONT_DEFAULT = {0, 7, 1, 8, 3};
constexpr int16_t CONTROL_ID_DEFAULT = 5011;

class O_Control {
public:
    O_Control() = default;
    O_Control(const O_Control&) = delete;
    O_Control& operator=(const O_Control&) = delete;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Slots in order, with the base behaviour.
    virtual void Init();                                    // no owner, default font
    virtual void Destroy();                                 // frees the object
    virtual void Attach(O_Pane* pane);                      // remembers the owner
    virtual void Detach();                                  // forgets it
    virtual void Draw();                                    // nothing
    virtual void Refresh();                                 // nothing
    virtual int16_t MouseDown(Point point, int32_t flags);  // 1 when taken; 0
    virtual int16_t MouseOver(Point point, int32_t flags);  // non-zero when it reacts; 1
    virtual void SetRect(const Rect& rect);
    virtual void GetRect(Rect* out);
    virtual void TakeFocus();
    virtual void SetDrawTarget(void* target);
    virtual void Enable(int16_t on);
    virtual int16_t IsReady();                              // 1
    virtual void SetFont(const ControlFont& font);
    virtual void GetFont(ControlFont* out);
    virtual uint32_t Style();                               // child-window style bits; 0
    // Non-zero when the notification came from this control's window; 0.
    virtual intptr_t HandleCommand(HWND child, uint16_t code);
    virtual void SetFocus();

    O_Pane* Owner() const { return owner; }

protected:
    virtual ~O_Control() = default;

    O_Pane* owner = nullptr;
    Rect rect = {0, 0, 0, 0};
    ControlFont font = {0, 0, 0, 0, 0};
};

// The controls of one pane, in the order they were added. The list owns its
// controls: Destroy destroys every one of them.
class O_ControlList : public O_Array {
public:
    int16_t Init();
    void Destroy() override;

    // Appends unless present; attaches at once when the list has an owner.
    void Add(O_Control* control);
    // Detaches and removes it when present; the control is not destroyed.
    void Remove(O_Control* control);
    void AttachAll(O_Pane* pane);
    void DetachAll();
    void DrawAll();
    void EnableAll(int16_t on);
    void SetDrawTarget(void* target);
    // The 1-based index of the first control that took the press, else 0.
    int32_t MouseDown(Point point, int32_t flags);
    // MouseOver of the first control whose rect holds the point and reacts.
    int16_t HitHover(Point point, int32_t flags);
    intptr_t HandleCommand(HWND child, uint16_t code);
    // The first control whose Style shares a bit with the mask, or null.
    O_Control* FindByStyle(uint32_t mask);
    // The first control for which ControlIsDroppedDown answers non-zero.
    O_Control* FindDroppedDown();

    O_Control* ControlAt(int32_t index) const;
    O_Pane* Owner() const { return owner; }

private:
    O_Pane* owner = nullptr;
};

O_ControlList* NewControlList();

// Whether the control is a drop-down list combo box whose list is dropped
// down (tests may replace the answer).
extern int16_t (*ControlIsDroppedDown)(O_Control* control);
