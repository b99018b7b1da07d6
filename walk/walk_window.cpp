/*
 * Ties the walk pane, the tool holder and the palette panes shared with the document to one
 * Observer. Init makes the two own parts and asks the document for the shared ones; Activate binds
 * those to this commander and moves the panes into their windows. What happens in the view enters
 * through MenuCommand, which acts on it or forwards it to the document; changes made elsewhere
 * arrive through Notify and lead to a repaint or to fresh preferences. Both paths share the
 * observer, the root object and the part pointers, several of which may be null.
 */
#include "walk/walk_window.h"

#include <cstdio>
#include <initializer_list>

#include "app/button_pane.h"
#include "app/frame.h"
#include "app/window.h"
#include "document/document.h"
#include "document/notices.h"
#include "document/preferences.h"
#include "walk/observer.h"
#include "walk/walk_export.h"
#include "walk/walk_layout.h"
#include "walk/walk_pane.h"
#include "walk/walk_path_buttons.h"
#include "walk/walk_preferences.h"
#include "walk/walk_tool_strip.h"
#include "world/object3d.h"

namespace {

// Until real services are installed, no colour bar or orientation pane is made, the bar's colour
// reads as black and the other calls do nothing.
O_Pane* NoPart() { return nullptr; }
void NoAttach(O_Pane*, O_Commander*) {}
Colour BlackColour(O_Pane*) { return Colour{0, 0, 0}; }
void NoAngles(O_Pane*, int16_t, int16_t, int16_t) {}
constexpr WalkSharedPartServices DEFAULT_SHARED_PARTS = {NoPart, NoAttach, BlackColour,
                                                         NoPart, NoAttach, NoAngles};

void NoEditor(O_Document*, O_Object3D*, Fixed, void*, int16_t) {}

// A shared pane moves into the window unless it is there already; the
// window lays it out as it comes.
void MovePaneTo(O_Pane* pane, O_Window* window) {
    if (!pane || !window || pane->OwnerWindow() == window) return;
    // The old window lets go of the pane before the new one takes it, so the two do not hold it at
    // the same time.
    if (O_Window* old = pane->OwnerWindow()) old->RemovePane(pane);
    window->AddPane(pane);
}

// Own parts leave their window before they go, so the window never frees
// them a second time.
void DestroyOwnPane(O_Pane* pane) {
    if (!pane) return;
    if (O_Window* w = pane->OwnerWindow()) w->RemovePane(pane);
    pane->Destroy();
}

// A missing group counts as unchanged even when forced, so callers may use the group's pointer
// once this returns true.
bool Changed(const O_PrefGroup* group, int16_t force) {
    return group && (force || group->GetChanged() != PREF_UNCHANGED);
}

bool IsOneOf(int16_t v, std::initializer_list<int16_t> set) {
    for (int16_t s : set)
        if (v == s) return true;
    return false;
}

// The two code lists share no number, so the order in which Export tests them does not matter.
bool IsImageFormat(int16_t f) { return IsOneOf(f, {3, 8, 10, 11, 13}); }
bool IsMovieCode(int16_t f) { return IsOneOf(f, {4, 5, 12, 14}); }

}  // namespace

WalkSharedPartServices WalkSharedPartHooks = DEFAULT_SHARED_PARTS;

// Each null entry falls back to its default, which is why the callers below use the hooks without
// a test. The previous table is returned for a later restore.
WalkSharedPartServices InstallWalkSharedPartServices(const WalkSharedPartServices& s) {
    WalkSharedPartServices previous = WalkSharedPartHooks;
    const WalkSharedPartServices& d = DEFAULT_SHARED_PARTS;
    WalkSharedPartHooks = {s.makeColorBar ? s.makeColorBar : d.makeColorBar,
                           s.attachColorBar ? s.attachColorBar : d.attachColorBar,
                           s.colorBarColour ? s.colorBarColour : d.colorBarColour,
                           s.makeOrientationPane ? s.makeOrientationPane : d.makeOrientationPane,
                           s.setOrientationOwner ? s.setOrientationOwner : d.setOrientationOwner,
                           s.showOrientation ? s.showOrientation : d.showOrientation};
    return previous;
}

WalkEditorOpener OpenEditorFromWalk = NoEditor;

// Null brings back the opener that does nothing, so MenuCommand can call it untested.
WalkEditorOpener InstallWalkEditorOpener(WalkEditorOpener opener) {
    WalkEditorOpener previous = OpenEditorFromWalk;
    OpenEditorFromWalk = opener ? opener : NoEditor;
    return previous;
}

// ---- life

void O_WalkWindow::Init(O_Object* creator) {
    pathMode = PATH_STOPPED;
    O_Commander::Init(creator);
    // MakePart hands the current observer to the pane and to the strip, so it has to be in place
    // by now for the two to work with it.
    walkPane = static_cast<O_WalkPane*>(MakePart(this, PART_WALK_PANE));
    toolHolder = static_cast<O_WalkToolHolder*>(MakePart(this, PART_TOOL_HOLDER));
    O_Commander* document = Supervisor();
    // Without a document above there are no shared parts to ask for. MovePaneTo, BindSharedParts
    // and LayoutPart test for the missing ones.
    if (!document || document == this) return;
    document->MakePart(this, PART_UNUSED_FIRST);
    // The document is asked, not this class directly, so that it can share these parts. The casts
    // are unchecked: the part kind and the type named here must agree with what MakePart creates.
    pathButtonPane = static_cast<O_ButtonPane*>(document->MakePart(this, PART_PATH_BUTTON_PANE));
    colorBar = static_cast<O_Pane*>(document->MakePart(this, PART_COLOR_BAR));
    orientation = static_cast<O_Pane*>(document->MakePart(this, PART_ORIENTATION));
    lens = static_cast<O_LensPane*>(document->MakePart(this, PART_LENS));
    pathButtons = static_cast<O_WalkPathButtons*>(document->MakePart(this, PART_PATH_BUTTONS));
}

void O_WalkWindow::Destroy() {
    // The shared parts stay the document's; only the pane and the holder go.
    DestroyOwnPane(walkPane);
    DestroyOwnPane(toolHolder);
    // Cleared before the base class is destroyed, so anything that calls back into this class
    // meets a null pointer and not a freed pane.
    walkPane = nullptr;
    toolHolder = nullptr;
    O_Commander::Destroy();
}

// Creates own and shared parts alike but stores none of them; keeping the result is up to the
// caller. Init keeps the own parts directly and gets the shared ones by way of the document. Kinds
// not listed go to the base class.
O_Object* O_WalkWindow::MakePart(O_Commander* requester, int16_t partKind) {
    switch (partKind) {
    case PART_PATH_BUTTON_PANE: {
        O_ButtonPane* pane = new O_ButtonPane;
        if (!pane) return nullptr;
        pane->Init(0);
        pane->SetAnchor(nullptr, PATH_BUTTON_PANE_ALIGNMENT);
        return pane;
    }
    case PART_COLOR_BAR: return WalkSharedPartHooks.makeColorBar();
    case PART_ORIENTATION: return WalkSharedPartHooks.makeOrientationPane();
    case PART_LENS: {
        O_LensPane* pane = new O_LensPane;
        if (pane) pane->Init(0);
        return pane;
    }
    case PART_PATH_BUTTONS: {
        O_WalkPathButtons* buttons = new O_WalkPathButtons;
        if (buttons) buttons->Fill();
        return buttons;
    }
    case PART_WALK_PANE: {
        O_WalkPane* pane = new O_WalkPane;
        if (!pane) return nullptr;
        pane->Init(0);
        pane->SetOwners(this, observer);
        return pane;
    }
    // Both kinds give the same holder, already filled with a strip that is linked to this
    // commander and its observer.
    case PART_TOOL_HOLDER:
    case PART_TOOL_HOLDER_ALT: {
        O_WalkToolHolder* holder = new O_WalkToolHolder;
        if (!holder) return nullptr;
        holder->Init(TOOL_HOLDER_PANE_FLAGS);
        holder->BuildStrip(this, observer);
        return holder;
    }
    default: return O_Commander::MakePart(requester, partKind);
    }
}

// Null when there is no supervisor or it is not a document.
O_Document* O_WalkWindow::Document() const { return dynamic_cast<O_Document*>(supervisor); }

// Without a holder the view counts as walking.
int16_t O_WalkWindow::HolderWalkMode() const { return toolHolder ? toolHolder->walkMode : HOLDER_MODE_WALK; }

// ---- activation, title, windows and layout

void O_WalkWindow::BindSharedParts() {
    // The shared parts serve the commander that bound them last, so this has to run again when the
    // view becomes active.
    if (colorBar) WalkSharedPartHooks.attachColorBar(colorBar, this);
    if (orientation) WalkSharedPartHooks.setOrientationOwner(orientation, this);
    if (lens) lens->SetOwner(this);
    if (pathButtons) SetToolGroupOwnerDeep(pathButtons, this);
    // The buttons are set only if the pane shows others, so activating the view again does not set
    // them a second time.
    if (pathButtonPane && pathButtons && pathButtonPane->Buttons() != pathButtons)
        pathButtonPane->SetButtons(pathButtons);
}

// Opening moves the view's own pane and holder into the walk window and sets the title. A change
// from another kind moves the shared panes into the palette instead. Code 2 is recorded but leaves
// the shared parts with their present owner.
void O_WalkWindow::Activate(int16_t code) {
    O_Commander::SetActiveKind(code);
    if (code != 2) BindSharedParts();
    if (code == ACTIVE_OPENED) {
        if (O_Window* w = FindWindowOfKind(COMMANDER_KIND_WALK_VIEW)) {
            MovePaneTo(walkPane, w);
            MovePaneTo(toolHolder, w);
        }
        Title();
    } else if (code == ACTIVE_OTHER_KIND) {
        O_Commander* document = Supervisor();
        if (document && document != this) document->MakePart(this, PART_UNUSED_FIRST);
        // Laid out in this order: the orientation pane stands on the
        // path-button pane, the lens pane between it and the colour bar.
        if (O_Window* palette = FindWindowOfKind(PALETTE_WINDOW_ID)) {
            MovePaneTo(pathButtonPane, palette);
            MovePaneTo(colorBar, palette);
            MovePaneTo(orientation, palette);
            MovePaneTo(lens, palette);
        }
        // The slot carries no type, so the cast relies on the binding having put the root object
        // there. MenuCommand uses this root as the sky.
        if (binding) root = reinterpret_cast<O_Object3D*>(binding->slots[VIEW_BINDING_ROOT]);
        MenuCommand(0, NOTICE_VIEW_KIND, NOTICE_ORIENTATION, 0);
    }
}

void O_WalkWindow::Title() {
    char text[32];
    std::snprintf(text, sizeof text, "%s %s", "Walk", "View");
    O_Commander::SetTitle(text);
}

// For the walk view and gallery kinds the window that now holds the pane wins, whichever of the
// two was asked for; the document is asked only while the pane has none. The palette window comes
// from the document alone, and other kinds give null.
O_Window* O_WalkWindow::FindWindowOfKind(int16_t windowKind) {
    O_Commander* document = Supervisor() == this ? nullptr : Supervisor();
    if (windowKind == COMMANDER_KIND_WALK_VIEW || windowKind == COMMANDER_KIND_GALLERY) {
        if (walkPane && walkPane->OwnerWindow()) return walkPane->OwnerWindow();
        return document ? document->WindowFor(windowKind) : nullptr;
    }
    if (windowKind == PALETTE_WINDOW_ID) return document ? document->WindowFor(windowKind) : nullptr;
    return nullptr;
}

void O_WalkWindow::LayoutPart(Rect* rect, int16_t partKind) {
    // Alone on the screen the pane takes the whole window: the holder is
    // not there.
    if (partKind == PART_WALK_PANE && walkPane && walkPane->fullScreenWindow) return;
    // The layout of one part depends on the frames of others, so their current frames are copied
    // in. A missing pane leaves an all-zero rectangle.
    WalkPartRects parts = {};
    if (pathButtonPane) parts.pathButtonPane = pathButtonPane->frame;
    if (colorBar) parts.colorBar = colorBar->frame;
    if (orientation) parts.orientation = orientation->frame;
    WalkLayoutPart(partKind, rect, parts);
}

// ---- notices

void O_WalkWindow::Forward(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) {
    O_Commander* document = Supervisor();
    // Without a document above, the notice is dropped.
    if (document && document != this) document->Broadcast(sender, type, reason, extra);
}

void O_WalkWindow::ShowOrientation() {
    if (!orientation || !observer) return;
    // The hook takes the angles in the order roll, pitch, heading.
    WalkSharedPartHooks.showOrientation(orientation, int16_t(observer->roll), int16_t(observer->pitch),
                                        int16_t(observer->heading));
}

// Sorts by type first and then by reason, as the same reason means different work under different
// types: NOTICE_PATH_POINT is forwarded as a view notice, sets the path mode as a recording notice
// and starts the path as a path-mode notice. Other types are ignored.
void O_WalkWindow::MenuCommand(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) {
    O_Document* document = Document();
    switch (type) {
    case NOTICE_TYPE_VIEW:
        // View notices go on with sender and extra set to 0; a path point also marks the view as
        // modified.
        Forward(0, type, reason, 0);
        if (reason == NOTICE_PATH_POINT) SetModified(1);
        return;
    case NOTICE_TYPE_CONTENT:
        if (reason == NOTICE_COLOUR) {
            // The sky takes the colour bar's colour at once, without undo.
            if (!root) return;
            root->SetColor(WalkSharedPartHooks.colorBarColour(colorBar), 0xFFFF, SIDE_BOTH);
            Redraw();
            SetModified(1);
        } else if (reason == NOTICE_PRESSED_OBJECT) {
            // The sky selects nothing.
            Forward(sender == uintptr_t(root) ? 0 : sender, type, reason, extra);
        } else if (reason == 1019) {
            // This reason keeps its sender and extra, while the remaining content notices are
            // forwarded below with both set to 0.
            Forward(sender, type, reason, extra);
        } else if (reason == NOTICE_RELEASED) {
            // The lighting editor opens on the root object whatever the sender was.
            if (root) OpenEditorFromWalk(document, root, 0, nullptr, COMMANDER_KIND_LIGHTING);
        } else {
            Forward(0, type, reason, 0);
        }
        return;
    case NOTICE_TYPE_ACTIVATION:
        if (reason == NOTICE_PATH_POINT) {
            ShowOrientation();
            Forward(0, type, reason, 0);
        } else if (reason == NOTICE_ORIENTATION) {
            // A pure orientation change stays here: it updates the orientation pane and is not
            // forwarded, unlike the other activation notices.
            ShowOrientation();
        } else {
            Forward(0, type, reason, 0);
        }
        return;
    case NOTICE_TYPE_RECORDING:
        // The extra value is the mode to set: SetPathMode sends 1 to record and 0 to stop.
        if (reason == NOTICE_PATH_POINT && document) document->SetWalkPathMode(extra);
        return;
    case NOTICE_TYPE_PATH_MODE:
        if (reason == NOTICE_PATH_POINT && document) document->StartWalkPath();
        return;
    default: return;
    }
}

void O_WalkWindow::Redraw() {
    if (walkPane) walkPane->Update(UPDATE_PAINT);
}

// The Observer is placed again from the root before the repaint, so the frame is drawn from its
// updated position.
void O_WalkWindow::RelocateAndRedraw() {
    if (observer) observer->RelocateFromRoot();
    Redraw();
}

void O_WalkWindow::Notify(uintptr_t, int16_t type, int16_t reason, int16_t) {
    switch (type) {
    case NOTICE_TYPE_DOCUMENT:
    case NOTICE_TYPE_ACTIVATION:
        // The first group of reasons relocates and repaints. A created, loaded or new document
        // applies the preferences instead, with force for a document notice, so that unmarked
        // groups are sent too; an activation notice sends only the groups marked as changed.
        if (IsOneOf(reason, {NOTICE_EDIT_PANE, NOTICE_OBJECTS, NOTICE_PATH_POINT, NOTICE_VUVAZU}))
            RelocateAndRedraw();
        else if (IsOneOf(reason, {NOTICE_CREATED, NOTICE_LOADED, NOTICE_NEW_DOCUMENT}))
            ApplyPreferences(GetPreferences(), int16_t(type == NOTICE_TYPE_DOCUMENT ? 1 : 0));
        return;
    case NOTICE_TYPE_BEFORE:
    case NOTICE_TYPE_AFTER:
    case NOTICE_TYPE_CONTENT:
        // For these types NOTICE_CREATED means a relocation and repaint; no preferences are
        // applied.
        if (IsOneOf(reason, {NOTICE_EDIT_PANE, NOTICE_OBJECTS, NOTICE_CREATED, NOTICE_PATH_POINT, NOTICE_VUVAZU}))
            RelocateAndRedraw();
        return;
    case NOTICE_TYPE_VIEW:
        // View notices lead to a repaint only and leave the Observer where it is.
        if (IsOneOf(reason, {NOTICE_EDIT_PANE, NOTICE_CREATED, NOTICE_PATH_POINT, NOTICE_PICK, NOTICE_VUVAZU}))
            Redraw();
        return;
    default: return;
    }
}

// ---- preferences

uint16_t O_WalkWindow::RenderOptions() {
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(GetPreferences(), PREF_RENDER);
    // Without a rendering group the default option word is used, so callers get a usable word
    // either way.
    return rendering ? RenderOptionWord(*rendering) : DEFAULT_RENDER_OPTIONS;
}

// Collects in result what was applied: navigation gives 1, or 3 when the aspect changed, and
// rendering or units add 2. Navigation 1 with a rendering change makes 1 | 2 = 3. Only 0, nothing
// applied, skips the resize at the end.
void O_WalkWindow::ApplyPreferences(O_Preferences* set, int16_t force) {
    if (!set) return;
    int16_t result = 0;
    auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(set, PREF_NAVIGATION);
    if (Changed(navigation, force)) {
        result = ApplyNavigationPrefs(*navigation, observer, walkPane);
        if (lens) lens->SetLens(navigation->lens);
    }
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(set, PREF_RENDER);
    if (Changed(rendering, force)) {
        if (observer) observer->SetOptions(RenderOptionWord(*rendering));
        result = int16_t(result | 2);
    }
    if (Changed(GetPrefGroupAs<O_UnitPrefs>(set, PREF_UNITS), force)) result = int16_t(result | 2);
    // Runs even when no group had changed.
    if (observer) observer->RelocateFromRoot();
    if (result >= 1 && result <= 3 && walkPane) walkPane->OwnerResized();
}

// The menu writes into the groups directly, so this applies both without looking at their change
// marks and always resizes the pane. Unlike ApplyPreferences, it neither updates the lens pane nor
// relocates the Observer.
void O_WalkWindow::ApplyRenderFlags() {
    O_Preferences* set = GetPreferences();
    if (auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(set, PREF_NAVIGATION)) {
        ApplyNavigationPrefs(*navigation, observer, walkPane);
    }
    if (observer) observer->SetOptions(RenderOptions());
    if (walkPane) walkPane->OwnerResized();
}

// ---- path modes, placement, full screen, export

void O_WalkWindow::SetPathMode(int16_t mode) {
    // Set before the notices go out, so code that runs during them and asks for the mode sees the
    // new one.
    pathMode = mode;
    if (mode == PATH_RECORDING) {
        MenuCommand(0, NOTICE_TYPE_RECORDING, NOTICE_PATH_POINT, 1);
    } else if (mode == PATH_PLAYING) {
        // Playing is shown before the path starts. When the call returns the mode falls back to
        // stopped, and the last line of the method shows that, so playing never remains as the
        // stored mode.
        if (pathButtons) pathButtons->ShowMode(PATH_PLAYING);
        MenuCommand(0, NOTICE_TYPE_PATH_MODE, NOTICE_PATH_POINT, 0);
        pathMode = PATH_STOPPED;
    } else if (mode == PATH_STOPPED) {
        MenuCommand(0, NOTICE_TYPE_RECORDING, NOTICE_PATH_POINT, 0);
    }
    if (pathButtons) pathButtons->ShowMode(pathMode);
}

// Position goes first and then the angles, as fixed-point values. The method itself asks for no
// repaint.
void O_WalkWindow::SetObserverPlacement(const Vec3& position, const Vec3& angles) {
    if (!observer) return;
    observer->SetPositionFixed(position.x, position.y, position.z);
    observer->SetOrientationFixed(angles.x, angles.y, angles.z);
}

void O_WalkWindow::SetFullScreen(int16_t on) {
    O_Document* document = Document();
    // Checked before anything is changed, so a refused switch leaves the pane, the holder and the
    // windows as they were.
    if (!document || !walkPane || !walkPane->OwnerWindow()) return;
    if (on) {
        // The holder is taken out but not destroyed; toolHolder still points to it for the way
        // back.
        if (toolHolder) walkPane->OwnerWindow()->RemovePane(toolHolder);
        // Marks the pane as alone while it moves, so that it takes the
        // whole new window.
        walkPane->SetFullScreenWindow(walkPane->OwnerWindow());
        document->SwitchWindowKind(this, 1);
        // The switch may have put the pane into another window, so the mark is renewed with the
        // one it is in now.
        walkPane->SetFullScreenWindow(walkPane->OwnerWindow());
    } else {
        // Cleared before the switch: while the mark is set, LayoutPart returns early and would not
        // give the pane its normal place below the holder. The holder is added once the pane is in
        // its window again.
        walkPane->SetFullScreenWindow(nullptr);
        document->SwitchWindowKind(this, 0);
        if (toolHolder && walkPane->OwnerWindow()) walkPane->OwnerWindow()->AddPane(toolHolder);
    }
    walkPane->OwnerResized();
}

// Format 8 goes to the image export and format 5 to the movie export. A code in neither list, such
// as 6, gets the same answer as a missing pane.
int16_t O_WalkWindow::Export(O_FileStream* stream, int16_t format) {
    if (!walkPane) return EXPORT_UNSUPPORTED;
    if (IsImageFormat(format)) return walkPane->ExportImage(stream, format);
    if (IsMovieCode(format)) return walkPane->ExportMovie(stream, format);
    return EXPORT_UNSUPPORTED;
}
