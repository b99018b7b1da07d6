// O_WalkWindow: the controller of the Walk View (window kind 67, "Walk
// View"). It owns the walk pane and the tool strip's holder, borrows the
// document's shared parts (the path-button pane with the path buttons, the
// colour bar, the orientation pane and the lens pane), turns the navigation
// and rendering preferences into the pane's option bits, aspect and lens and
// the renderer's option word, passes its panes' notices to the document and
// the document's notices to its panes, runs the path modes (Record, Play,
// Stop) and hands Export to the pane.
//
// The gallery window derives from it and keeps its FindWindowOfKind,
// ApplyPreferences and Export, so those stay virtual.
//
// The colour bar and the orientation pane live in other folders; the window
// makes and drives them through WalkSharedPartHooks, which those folders
// install. Without them the parts are absent and what they would show is
// skipped.
#pragma once

#include <cstdint>

#include "app/commander.h"
#include "core/fixed.h"
#include "core/types.h"

class O_ButtonPane;
class O_Document;
class O_LensPane;
class O_Object3D;
class O_Observer;
class O_Pane;
class O_WalkPane;
class O_WalkPathButtons;
class O_WalkToolHolder;

// The document's part that no window keeps (asked for at Init and at
// activation), and the id of the document's palette window.
constexpr int16_t PART_UNUSED_FIRST = 1;
constexpr int16_t PALETTE_WINDOW_ID = 1011;
// The second holder kind the window makes (the gallery window asks for it).
constexpr int16_t PART_TOOL_HOLDER_ALT = 45;
// Alignment of the path-button pane in the palette.
constexpr int16_t PATH_BUTTON_PANE_ALIGNMENT = 6;
// The holder's pane flags.
constexpr uint16_t TOOL_HOLDER_PANE_FLAGS = 4;

// The colour bar (part 7) and the orientation pane (part 20), which other
// folders build. Null entries take the defaults: no part, nothing to attach
// or show, black.
struct WalkSharedPartServices {
    O_Pane* (*makeColorBar)();
    void (*attachColorBar)(O_Pane* bar, O_Commander* owner);
    Colour (*colorBarColour)(O_Pane* bar);
    O_Pane* (*makeOrientationPane)();
    void (*setOrientationOwner)(O_Pane* pane, O_Commander* owner);
    // Angles in 1/256 turn: roll, pitch, heading.
    void (*showOrientation)(O_Pane* pane, int16_t roll, int16_t pitch, int16_t heading);
};
extern WalkSharedPartServices WalkSharedPartHooks;
WalkSharedPartServices InstallWalkSharedPartServices(const WalkSharedPartServices& services);

// The document's FindOrOpenEditor (object, zoom, the surface or null, the
// window kind or the surface view code 7/8), which the design layer's
// document answers; by default nothing opens.
using WalkEditorOpener = void (*)(O_Document* document, O_Object3D* object, Fixed zoom, void* surface,
                                  int16_t kindOrView);
extern WalkEditorOpener OpenEditorFromWalk;
WalkEditorOpener InstallWalkEditorOpener(WalkEditorOpener opener);

class O_WalkWindow : public O_Commander {
public:
    // ---- the commander's slots the window fills
    void Init(O_Object* owner) override;
    void Destroy() override;
    void SetActiveKind(int16_t code) override { Activate(code); }
    O_Object* MakePart(O_Commander* requester, int16_t kind) override;
    void Layout(int16_t part, Rect* rect, int16_t mode) override { LayoutPart(rect, part); }
    O_Window* WindowFor(int16_t kind) override { return FindWindowOfKind(kind); }
    // The panes' notices (the commander's MenuCommand word).
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override {
        MenuCommand(sender, type, reason, extra);
    }
    void Notify(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override;
    void ApplyPreferences(O_Preferences* set, int16_t force) override;
    int16_t Export(O_FileStream* stream, int16_t format) override;
    // "Walk View", whatever text is given.
    void SetTitle(const char*) override { Title(); }

    // ---- the window's own operations
    virtual void Activate(int16_t code);
    virtual O_Window* FindWindowOfKind(int16_t kind);
    virtual void MenuCommand(uintptr_t sender, int16_t type, int16_t reason, int16_t extra);
    void Title();
    void LayoutPart(Rect* rect, int16_t kind);
    void SetObserver(O_Observer* o) { observer = o; }
    int16_t PathMode() const { return pathMode; }
    void SetPathMode(int16_t mode);
    // Rounded to whole units and 1/256 turns through the Observer's slots;
    // no path point is recorded.
    void SetObserverPlacement(const Vec3& position, const Vec3& angles);
    // Moves the walk pane alone into a full-screen window (on) or back.
    void SetFullScreen(int16_t on);
    // The render option word and the pane's option bits, unconditionally.
    void ApplyRenderFlags();
    // Searches the enclosing object again and redraws the walk pane now.
    void RelocateAndRedraw();
    void Redraw();

    O_Document* Document() const;
    O_WalkPane* WalkPane() const { return walkPane; }
    O_WalkToolHolder* ToolHolder() const { return toolHolder; }
    int16_t HolderWalkMode() const;

    // ---- fields, in the record's order
    O_Object3D* root = nullptr;
    O_WalkPane* walkPane = nullptr;
    O_WalkToolHolder* toolHolder = nullptr;
    O_Observer* observer = nullptr;
    O_ButtonPane* pathButtonPane = nullptr;
    O_Pane* colorBar = nullptr;
    O_Pane* orientation = nullptr;
    O_LensPane* lens = nullptr;
    O_WalkPathButtons* pathButtons = nullptr;
    int16_t pathMode = 4;

protected:
    void BindSharedParts();
    void ShowOrientation();
    void Forward(uintptr_t sender, int16_t type, int16_t reason, int16_t extra);
    uint16_t RenderOptions();
};

// Registers the Walk View's maker (window kind 67), the design document's
// Walk menu, the Observer's services for the document, the renderer's pick
// notice, the pane's and strip's window services and the editors the Walk
// View opens through the design document. Called once at start-up.
void InstallWalkWindowMaker();
