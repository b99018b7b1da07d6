// O_Document: the model of one open document. It owns the world, the
// Observer, a preferences set, the controllers of its windows and the parts
// they share, and a modified word. It is the root of the chain of command:
// every window controller has the document as its supervisor, and the
// document is its own. It opens walk-type windows itself, hands the world
// root and the Observer to every view, broadcasts change notices to its
// windows and applies preference changes.
//
// Notices are delivered synchronously and may nest: a receiver can open or
// close windows while a notice is going round, so delivery runs over a copy
// of the windows list and skips controllers that went meanwhile.
#pragma once

#include <cstdint>

#include "app/commander.h"
#include "core/array.h"
#include "core/fixed.h"
#include "core/types.h"
#include "document/notices.h"
#include "document/window_entry.h"

class O_Object3D;
class O_Offscreen;
class O_Preferences;
class O_RenderContext;
class O_TextureList;
class O_Window;
class O_World;

// The part kind of the Observer (made on every request, never entered).
constexpr int16_t PART_OBSERVER = 50;


// A 16.16 placement of the Observer: position and orientation (roll, pitch,
// heading in 1/256 turn).
class O_Document;

struct ObserverPlacement {
    Vec3 position;
    Vec3 orientation;
};

// The Observer belongs to the walk layer, above this one; what the document
// asks of it goes through this table, which that layer installs at start-up.
// The defaults work on the plain render context (whole-unit position, byte
// angles), keep no walk path (going to a path point answers 1) and make a
// plain render context as the Observer.
struct ObserverServices {
    void (*setOwner)(O_RenderContext* observer, O_Object* document);
    void (*setPlacement)(O_RenderContext* observer, const ObserverPlacement& placement);
    void (*getPlacement)(O_RenderContext* observer, ObserverPlacement* out);
    void (*setRecording)(O_RenderContext* observer, int16_t mode, int16_t clear);
    int16_t (*goToPathPoint)(O_RenderContext* observer, int32_t index);
    void (*playPath)(O_RenderContext* observer);
    // The walk window's SetObserver and SetObserverPlacement.
    void (*walkSetObserver)(O_Commander* walkWindow, O_RenderContext* observer);
    void (*walkSetPlacement)(O_Commander* walkWindow, const ObserverPlacement& placement);
    // A new, not yet initialised Observer for the document (CreateObserver).
    O_RenderContext* (*makeObserver)(O_Document* document);
};
ObserverServices InstallObserverServices(const ObserverServices& services);

class O_Document : public O_Commander {
public:
    // ---- the command-handler slots the document fills
    void Init(O_Object* owner) override;
    void Destroy() override;
    void SetModified(int16_t flag) override { modified = flag; }
    O_Object* MakePart(O_Commander* requester, int16_t kind) override;
    // The window for a kind (the design document has its own).
    O_Window* WindowFor(int16_t kind) override { return FrameWindow(kind); }
    // Nothing: a plain document is its own supervisor, so passing the call
    // on would never end. The design document has its own.
    void NotifyWindows(void*, int16_t) override {}
    uintptr_t Prepare() override { return 0; }
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override;
    O_Preferences* GetPreferences() override { return prefs; }
    // Rescale: the windows are offered old/new unit size; 0 when all accept.
    int16_t Validate(double factor) override;
    void ApplyPreferences(O_Preferences* set, int16_t force) override;
    void SetTitle(const char* text) override;
    void OpenWindow(WindowRequest request, int16_t kind) override;
    void StoreWindowPlacement(O_Preferences*) override {}

    // ---- the document's own slots
    virtual O_Window* FrameWindow(int16_t kind);
    // The kind the window's entry has (see the .cpp); 62 when unknown, -1
    // for kinds a subclass handles.
    virtual int16_t CloseWindowEntry(O_Window* window, int16_t event);
    virtual int16_t IsEmpty();
    virtual void BindView(O_Commander* controller);
    virtual O_World* CreateWorld();
    virtual O_RenderContext* CreateObserver();
    // The walk window's controller, not yet initialised; none here (the walk
    // layer's documents make it).
    virtual O_Commander* CreateWalkWindow() { return nullptr; }
    virtual void SetOwnerWindow(O_Object* window) { owner = window; }
    virtual int16_t ReadExtraChunk(O_Stream*, uint32_t) { return 0; }
    virtual int16_t WriteHeadChunks(O_Stream*) { return 0; }
    virtual int16_t WriteTailChunks(O_Stream*) { return 0; }
    // Moves a walk window between an MDI child and a full-screen pop-up over
    // the main screen: the main screen's device port going full screen, else
    // null. The panes move to the new window; the controller stays.
    virtual O_Offscreen* SwitchWindowKind(O_Commander* controller, int16_t fullScreenFlag);

    // The native file, FORM "TMDL", in the stream's direction, and its body
    // (document/native_format.h; document_format.cpp).
    int16_t Serialize(O_Stream* stream);
    int16_t ReadWriteBody(O_Stream* stream);

    int16_t Rescale(double factor) { return Validate(factor); }
    O_Commander* GetActiveWindow() const { return active; }
    int16_t GetModified() const { return modified; }
    // Destroys the windows' controllers, the last opened first.
    void DestroyWindows();
    // The last controller of the kind in the windows list, or null.
    O_Commander* FindWindowOfKind(int16_t kind) const;
    void SetObserverPlacement(ObserverPlacement placement);
    void GetObserverPlacement(ObserverPlacement* out) const;
    // Places the Observer and gives the placement to every walk-type window.
    void MoveObserver(ObserverPlacement placement);
    void SetObserverLens(int16_t lens, int16_t filmWidth);
    void SetWalkPathMode(int16_t mode);
    void StartWalkPath();
    int32_t CountObjects(bool all) const;

    int32_t WindowCount() const { return windows ? windows->Count() : 0; }
    O_Commander* WindowAt(int32_t i) const;
    int32_t EntryCount() const { return entries ? entries->Count() : 0; }
    WindowEntry* EntryAt(int32_t i) const;
    O_World* World() const { return world; }
    O_Object3D* Root() const { return root; }
    O_RenderContext* Observer() const { return observer; }
    O_TextureList* Textures() const { return textures; }

    O_Array* entries = nullptr;  // WindowEntry*
    O_Array* windows = nullptr;  // O_Commander*, in opening order
    O_Commander* active = nullptr;
    O_World* world = nullptr;
    O_RenderContext* observer = nullptr;
    O_Object3D* root = nullptr;
    O_Preferences* prefs = nullptr;
    O_TextureList* textures = nullptr;
    // The walk window's client area before it went full screen, in screen
    // coordinates as every other placement.
    Rect savedRect = {0, 0, 0, 0};
    uint8_t fullScreen = 0;
    int16_t modified = 0;
    int16_t wasMaximised = 0;

protected:
    // The entry whose window or object is the given one; -1 when none.
    int32_t EntryIndexOfWindow(const O_Window* window) const;
    int32_t EntryIndexOfObject(const O_Object* object) const;
    void RemoveEntryAt(int32_t index);
    bool IsListedWindow(const O_Commander* controller) const;
    void ReactToNotice(int16_t type, int16_t reason);
    void ApplyUnits(O_Preferences* set, int16_t force);
};
