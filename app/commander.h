// O_Commander: the chain-of-command base of documents and of the controllers
// of their windows.
//
// A commander knows its owner, its supervisor (the next handler: the document
// for a window's controller; a document is its own supervisor), a title and a
// kind. Its virtual operations are the words documents and window controllers
// use with each other; the base answers "none", does nothing, or passes the
// request up to the supervisor, so a controller overrides only what it
// handles and everything else reaches the document.
//
//     O_Commander* c = new O_Commander;      // zero-filled from the pool
//     c->SetBinding(NewViewBinding());       // the creator makes the record
//     c->SetSupervisor(document);
//     c->SetKind(COMMANDER_KIND_WALK_VIEW);
//     c->Init(owner);
//     ...
//     c->Destroy();                          // frees the record, then itself
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"

class O_FileStream;
class O_Preferences;
class O_Stream;
class O_Window;

// What a commander is (its kind field), the window kinds of documents.
constexpr int16_t COMMANDER_KIND_DOCUMENT = 62;
constexpr int16_t COMMANDER_KIND_DESIGN_VIEW = 64;
constexpr int16_t COMMANDER_KIND_SURFACE_EDITOR = 65;
constexpr int16_t COMMANDER_KIND_VUVAZU_ZARIVI = 66;
constexpr int16_t COMMANDER_KIND_WALK_VIEW = 67;
constexpr int16_t COMMANDER_KIND_LIGHTING = 68;
constexpr int16_t COMMANDER_KIND_GALLERY = 70;

// State codes given to SetActiveKind: activated after a window of the same
// kind, just opened, activated after a window of another kind.
constexpr int16_t ACTIVE_SAME_KIND = 1;
constexpr int16_t ACTIVE_OPENED = 3;
constexpr int16_t ACTIVE_OTHER_KIND = 7;

// NotifyWindows code: the object is going away.
constexpr int16_t NOTIFY_OBJECT_GOING = 4;

// Export's answer when the commander cannot export.
constexpr int16_t EXPORT_UNSUPPORTED = -1;

// The views' shared record: the world root in slot 0, the Observer in slot 3,
// the design document's own entries in the others. They hold pointers, so
// they are pointer-sized; none of them reaches a file.
struct ViewBinding {
    uintptr_t slots[6];
};
constexpr int32_t VIEW_BINDING_ROOT = 0;
constexpr int32_t VIEW_BINDING_OBSERVER = 3;

// A zero-filled record from the pool, or null when memory ran out.
ViewBinding* NewViewBinding();

// The open-window request, passed by value: where the window's client area
// is to stand (screen pixels), a reserved value no open reads, the zoom (1.0
// where the kind has none) and the object the window is to show.
struct WindowRequest {
    Rect rect;
    int32_t reserved;
    Fixed zoom;
    void* object;
};

class O_Commander : public O_Object {
public:
    // Slots in order after the root's WriteTo, with the base behaviour.
    virtual void Init(O_Object* owner);                        // stores owner, empties title
    void Destroy() override;                                   // frees the binding, then itself
    virtual void SetModified(int16_t flag);                    // forwards
    virtual void SetActiveKind(int16_t code);                  // stores the state code
    virtual O_Object* MakePart(O_Commander* requester, int16_t kind);  // null
    virtual void Idle();                                       // nothing
    // Places one of the controller's parts; the mode is the callers' third
    // word, which the base ignores.
    virtual void Layout(int16_t part, Rect* rect, int16_t mode = 0);  // nothing
    virtual O_Window* WindowFor(int16_t kind);                 // null
    virtual void NotifyWindows(void* object, int16_t code);    // forwards
    virtual uintptr_t Prepare();                               // 0
    virtual int16_t IsEditing(void* object);                   // 0
    virtual void Detach();                                     // nothing
    virtual void KeyCommand(int16_t glyph, int32_t flags, int16_t kind);  // nothing
    // A change notice offered upward (a part to its controller, a controller
    // or an object to the document).
    virtual void Broadcast(uintptr_t sender, int16_t type, int16_t reason,
                           int16_t extra);                     // nothing
    // A change notice delivered downward by the document to each window.
    virtual void Notify(uintptr_t sender, int16_t type, int16_t reason,
                        int16_t extra);                        // nothing
    virtual O_Preferences* GetPreferences();                   // forwards; null
    virtual int16_t Validate(double scale);                    // 0: accepted
    virtual void ApplyPreferences(O_Preferences* prefs, int16_t force);  // nothing
    virtual int16_t Export(O_FileStream* stream, int16_t format);  // EXPORT_UNSUPPORTED
    // Copies a text into the title (null keeps it), then gives the title to
    // the window of the commander's kind.
    virtual void SetTitle(const char* text);
    virtual void OpenWindow(WindowRequest request, int16_t kind);  // forwards
    virtual void StoreWindowPlacement(O_Preferences* prefs);   // nothing
    virtual int16_t HasSelection();                            // 0
    // 1 when the clipboard stream holds something (its position is not 0).
    virtual int16_t CanPaste(O_Stream* clipboard);
    virtual uint32_t SelectionFlags();                         // 0

    void SetSupervisor(O_Commander* next) { supervisor = next; }
    O_Commander* Supervisor() const { return supervisor; }
    void SetKind(int16_t value) { kind = value; }
    int16_t GetKind() const { return kind; }
    // Copies the title with its terminating zero (at most 256 bytes).
    void GetTitle(char* buffer) const;
    const char* Title() const { return title; }
    O_Object* Owner() const { return owner; }
    void SetBinding(ViewBinding* record) { binding = record; }
    ViewBinding* Binding() const { return binding; }
    int16_t StateCode() const { return stateCode; }

protected:
    // The supervisor a forwarding slot passes to: null when there is none or
    // when the commander is its own (a document), which would call itself
    // without end.
    O_Commander* ForwardTarget() const { return supervisor == this ? nullptr : supervisor; }

    O_Object* owner = nullptr;
    O_Commander* supervisor = nullptr;
    ViewBinding* binding = nullptr;
    char title[256] = {};
    int16_t kind = 0;
    int16_t stateCode = 0;
};
