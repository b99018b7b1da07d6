/*
 * Builds and runs the model of one open document: its world, Observer, preferences and textures,
 * and the walk-type windows that look at them. Two lists carry the shared state: the controllers
 * that receive notices, and the entries that tie a controller or shared part to its kind and
 * window. A notice acts on the world root first and then goes to the controllers. Preference
 * changes reach the lens, then the unit, then the windows, and a unit change can be refused on the
 * way. Observer calls pass through a replaceable function table, which must be installed before a
 * document is initialised if its Observer is to come from it.
 */
#include "document/document.h"

#include <cmath>
#include <cstring>

#include "app/frame.h"
#include "app/queries.h"
#include "app/window.h"
#include "core/length_units.h"
#include "document/preferences.h"
#include "document/preferences_file.h"
#include "document/undo.h"
#include "platform/pool.h"
#include "app/pane.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "render/render_context.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/texture_library.h"
#include "world/world.h"

// ---- the Observer's services --------------------------------------------------

namespace {

void NoOwner(O_RenderContext*, O_Object*) {}

void PlainSetPlacement(O_RenderContext* observer, const ObserverPlacement& p) {
    observer->SetPositionFixed(p.position.x, p.position.y, p.position.z);
    observer->SetAnglesExact(p.orientation.x, p.orientation.y, p.orientation.z);
}

void PlainGetPlacement(O_RenderContext* observer, ObserverPlacement* out) {
    // The plain context holds whole units, so the 16.16 result has no fraction: position 3 reads
    // back as 196608.
    out->position = Vec3{Fixed(observer->position[0]) * FIXED_ONE, Fixed(observer->position[1]) * FIXED_ONE,
                         Fixed(observer->position[2]) * FIXED_ONE};
    // Only the low byte of each angle counts, so angles wrap at a full turn: 300 reads back as 44,
    // and a quarter turn, 64, becomes 64 << 16.
    out->orientation = Vec3{Fixed(observer->roll & 0xFF) << 16, Fixed(observer->pitch & 0xFF) << 16,
                            Fixed(observer->heading & 0xFF) << 16};
}

void NoRecording(O_RenderContext*, int16_t, int16_t) {}
// The answer 1 is what StartWalkPath takes as failure, so with the default table it stops before
// the notice and before playPath.
int16_t NoPath(O_RenderContext*, int32_t) { return 1; }
void NoPlay(O_RenderContext*) {}
void NoWalkObserver(O_Commander*, O_RenderContext*) {}
void NoWalkPlacement(O_Commander*, const ObserverPlacement&) {}
O_RenderContext* PlainObserver(O_Document*) { return new O_RenderContext; }

const ObserverServices PLAIN_OBSERVER = {NoOwner,        PlainSetPlacement, PlainGetPlacement,
                                         NoRecording,    NoPath,            NoPlay,
                                         NoWalkObserver, NoWalkPlacement,   PlainObserver};
ObserverServices g_observer = PLAIN_OBSERVER;

template <class F>
void Take(F& slot, F given, F fallback) {
    slot = given ? given : fallback;
}

// Kinds for which the document makes the controller itself. CloseWindowEntry relies on this test
// before it casts an entry's object to a controller.
bool IsWalkKind(int16_t kind) { return kind == COMMANDER_KIND_WALK_VIEW || kind == COMMANDER_KIND_GALLERY; }

// Refuses NaN, infinity, zero and negative sizes. ApplyUnits divides one unit size by another, so
// both must pass here first.
bool UsableScale(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

// A null member selects the plain default, not the function installed before, so a partly filled
// table resets the rest. The returned table has no null members, and installing it again restores
// the earlier state exactly.
ObserverServices InstallObserverServices(const ObserverServices& s) {
    ObserverServices old = g_observer;
    Take(g_observer.setOwner, s.setOwner, PLAIN_OBSERVER.setOwner);
    Take(g_observer.setPlacement, s.setPlacement, PLAIN_OBSERVER.setPlacement);
    Take(g_observer.getPlacement, s.getPlacement, PLAIN_OBSERVER.getPlacement);
    Take(g_observer.setRecording, s.setRecording, PLAIN_OBSERVER.setRecording);
    Take(g_observer.goToPathPoint, s.goToPathPoint, PLAIN_OBSERVER.goToPathPoint);
    Take(g_observer.playPath, s.playPath, PLAIN_OBSERVER.playPath);
    Take(g_observer.walkSetObserver, s.walkSetObserver, PLAIN_OBSERVER.walkSetObserver);
    Take(g_observer.walkSetPlacement, s.walkSetPlacement, PLAIN_OBSERVER.walkSetPlacement);
    Take(g_observer.makeObserver, s.makeObserver, PLAIN_OBSERVER.makeObserver);
    return old;
}

// ---- lists ----------------------------------------------------------------------

O_Commander* O_Document::WindowAt(int32_t i) const {
    // At gives the address of the slot, hence the second dereference. Before Init has made the
    // list the answer is null.
    O_Commander** c = windows ? windows->At<O_Commander*>(i) : nullptr;
    return c ? *c : nullptr;
}

WindowEntry* O_Document::EntryAt(int32_t i) const {
    WindowEntry** e = entries ? entries->At<WindowEntry*>(i) : nullptr;
    return e ? *e : nullptr;
}

int32_t O_Document::EntryIndexOfWindow(const O_Window* window) const {
    // A null window matches nothing: OpenWindow can enter a controller that has no window, and
    // such an entry must not be found by a null argument.
    for (int32_t i = 0; i < EntryCount(); ++i)
        if (window && EntryAt(i)->window == window) return i;
    return -1;
}

int32_t O_Document::EntryIndexOfObject(const O_Object* object) const {
    for (int32_t i = 0; i < EntryCount(); ++i)
        if (EntryAt(i)->object == object) return i;
    return -1;
}

void O_Document::RemoveEntryAt(int32_t index) {
    // The pointer is fetched before the slot goes, because after Delete the same index names the
    // next entry or none.
    WindowEntry* entry = EntryAt(index);
    entries->Delete(index);
    DeleteWindowEntry(entry);
}

bool O_Document::IsListedWindow(const O_Commander* controller) const {
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (WindowAt(i) == controller) return true;
    return false;
}

O_Commander* O_Document::FindWindowOfKind(int16_t kind) const {
    // The search runs to the end on purpose, so that of several controllers of one kind the one
    // opened last is found.
    O_Commander* found = nullptr;
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (WindowAt(i)->GetKind() == kind) found = WindowAt(i);
    return found;
}

// ---- life -----------------------------------------------------------------------

void O_Document::Init(O_Object* ownerWindow) {
    O_Commander::Init(ownerWindow);
    modified = 0;
    // Preferences come before the world because the root's sky colour is taken from them a few
    // lines below.
    prefs = NewPreferences();
    if (prefs) DefaultsFile(prefs, DEFAULTS_READ);
    world = CreateWorld();
    // root stays null when the world cannot be made or its Init fails. The other methods therefore
    // test root before they use it.
    if (world && world->Init(this) == 0) root = world->root;
    auto* model = GetPrefGroupAs<O_ModelPrefs>(prefs, PREF_MODEL);
    if (root && model) root->SetColor(model->sky, 0xFFFF, 1);
    windows = NewArray(0, sizeof(O_Commander*), 4);
    entries = NewArray(0, sizeof(WindowEntry*), 4);
    // A shared list is used as it stands; Destroy compares against the same pointer and leaves it
    // alone.
    if (sharedTextures) {
        textures = sharedTextures;
    } else {
        textures = NewTextureList();
        if (textures) textures->SetExtra(this);
    }
    active = this;
    fullScreen = 0;
    SetKind(COMMANDER_KIND_DOCUMENT);
    // The Observer is initialised with the world, so the world has to exist by now. MakePart does
    // not enter it in the entries; this field is what keeps it.
    observer = static_cast<O_RenderContext*>(MakePart(this, PART_OBSERVER));
    if (!Binding()) SetBinding(NewViewBinding());
    // The binding copies the pointers as they are at this moment, so root and observer must both
    // be set before this call.
    BindView(this);
    // The document becomes the end of its own chain of command. Code that passes a call on to the
    // supervisor must allow for getting the same object back.
    SetSupervisor(this);
    ApplyPreferences(prefs, 1);
    // No window is open yet, so this notice only runs ReactToNotice, which sets the unit, the
    // Observer's placement and lens, and the lights from the preferences.
    Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
}

void O_Document::DestroyWindows() {
    // Each controller leaves the list before it is destroyed, so a notice sent during its Destroy
    // is no longer delivered to it. The count is read afresh on every turn because Destroy may
    // change the list. The entries are left for the caller to remove.
    while (WindowCount() > 0) {
        O_Commander* c = WindowAt(WindowCount() - 1);
        windows->Delete(WindowCount() - 1);
        c->Destroy();
    }
}

void O_Document::Destroy() {
    // A kept undo group points into this document's world.
    DiscardUndoFor(this);
    // Windows go before the world and the Observer, since their bindings hold bare pointers to the
    // root and the Observer.
    DestroyWindows();
    while (EntryCount() > 0) RemoveEntryAt(EntryCount() - 1);
    DestroyArray(windows);
    DestroyArray(entries);
    if (world) world->Delete();
    world = nullptr;
    root = nullptr;
    if (observer) observer->Destroy();
    observer = nullptr;
    DeletePreferences(prefs);
    prefs = nullptr;
    // A list the document made itself is its own to free.
    if (textures && textures != sharedTextures && textures->ownerDocument == this) {
        textures->Free();
    }
    textures = nullptr;
    O_Commander::Destroy();
}

O_Object* O_Document::MakePart(O_Commander* requester, int16_t partKind) {
    // A part already entered under this kind is shared: the second window that asks gets the first
    // one's object, whoever the requester is.
    for (int32_t i = 0; i < EntryCount(); ++i)
        if (EntryAt(i)->kind == partKind) return EntryAt(i)->object;
    if (partKind == PART_OBSERVER) {
        // Every request makes another Observer, since none is ever entered. The caller has to keep
        // the pointer and destroy the object.
        O_RenderContext* made = CreateObserver();
        if (!made) return nullptr;
        made->Init(world);
        g_observer.setOwner(made, this);
        return made;
    }
    // The document asking itself would come straight back here.
    if (!requester || requester == this) return nullptr;
    O_Object* part = requester->MakePart(requester, partKind);
    if (!part) return nullptr;
    WindowEntry* entry = NewWindowEntry(part, partKind);
    if (entry && (!entries || entries->Append(&entry) < 0)) PoolFree(entry);  // the part stays the requester's
    return part;
}

// ---- windows --------------------------------------------------------------------

O_Window* O_Document::FrameWindow(int16_t windowKind) {
    if (windowKind == COMMANDER_KIND_DOCUMENT) return nullptr;
    Rect s;
    GetScreenRectClamped(&s);
    int32_t w = s.right - s.left, h = s.bottom - s.top;
    // The window covers the middle two thirds of the screen each way: on a 1200 by 900 screen at
    // 0,0 it runs from 200,150 to 1000,750.
    Rect r = {int16_t(s.left + w / 6), int16_t(s.top + h / 6), int16_t(s.left + 5 * w / 6),
              int16_t(s.top + 5 * h / 6)};
    bool gallery = windowKind == COMMANDER_KIND_GALLERY;
    WindowSize minimum = gallery ? WindowSize{100, 250} : WindowSize{50, 50};
    uint16_t flags = windowKind == COMMANDER_KIND_WALK_VIEW ? WF_PALETTE_PLAIN
                     : gallery                               ? uint16_t(0x0407)
                                                             : uint16_t(0x0807);
    O_Window* window = new O_Window;
    if (!window) return nullptr;
    window->Init(r, IsWalkKind(windowKind) ? "Gallery" : Title(), minimum,
                 WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX}, WindowSize{430, 430}, flags,
                 gallery ? CLOSE_HIDE : CLOSE_DESTROY);
    // The owner need not be a document frame; without one the window is made but not put into a
    // frame's list.
    if (auto* frame = dynamic_cast<O_DocFrame*>(owner)) frame->AddWindow(window);
    return window;
}

void O_Document::BindView(O_Commander* controller) {
    ViewBinding* b = controller ? controller->Binding() : nullptr;
    if (!b) return;
    b->slots[VIEW_BINDING_ROOT] = reinterpret_cast<uintptr_t>(root);
    b->slots[VIEW_BINDING_OBSERVER] = reinterpret_cast<uintptr_t>(observer);
}

void O_Document::OpenWindow(WindowRequest request, int16_t windowKind) {
    if (!IsWalkKind(windowKind)) return;  // the design document opens the others
    // One window per kind: a second request raises the open one and gives it the current Observer
    // again instead of making another controller.
    if (O_Commander* open = FindWindowOfKind(windowKind)) {
        if (O_Window* w = open->WindowFor(windowKind)) w->BringToFront();
        g_observer.walkSetObserver(open, observer);
        return;
    }
    O_Commander* c = CreateWalkWindow();
    if (!c) return;
    // Observer, binding, supervisor and kind are all in place before Init, so the controller can
    // use them while it builds its window. BindView follows Init and fills the binding with this
    // document's root and Observer.
    g_observer.walkSetObserver(c, observer);
    c->SetBinding(NewViewBinding());
    c->SetSupervisor(this);
    c->SetKind(windowKind);
    c->Init(owner);
    BindView(c);
    c->SetActiveKind(ACTIVE_OPENED);
    WindowEntry* entry = NewWindowEntry(c, windowKind);
    O_Window* w = c->WindowFor(windowKind);
    if (w) w->MoveTo(request.rect);
    // The entry is appended first and the controller second, so a failure at either step can be
    // undone without leaving the controller in one list only.
    if (!entry || !entries || !windows || entries->Append(&entry) < 0) {
        PoolFree(entry);
        c->Destroy();
        return;
    }
    SetWindowEntryWindow(entry, w);
    if (windows->Append(&c) < 0) {
        // The entry was appended just above, so it is the last one and can be removed by count.
        entries->Delete(entries->Count() - 1);
        PoolFree(entry);
        c->Destroy();
        return;
    }
    // Only the new controller is told, by a direct Notify. A Broadcast would reset the unit, the
    // Observer and the lights of a document already in use.
    c->Notify(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
    if (!w) return;
    if (auto* frame = dynamic_cast<O_DocFrame*>(owner)) frame->WindowNotify(w, WN_ACTIVATED);
    // A gallery window is left unshown here; whoever asked for it has to show it.
    if (windowKind != COMMANDER_KIND_GALLERY) w->Show();
}

int16_t O_Document::CloseWindowEntry(O_Window* window, int16_t event) {
    int32_t index = EntryIndexOfWindow(window);
    // A window with no entry gets the document's kind, the same answer as when the last window has
    // closed.
    if (index < 0) return COMMANDER_KIND_DOCUMENT;
    WindowEntry* entry = EntryAt(index);
    int16_t entryKind = entry->kind;
    if (!IsWalkKind(entryKind)) return -1;
    auto* controller = static_cast<O_Commander*>(entry->object);
    if (event == WN_ACTIVATED || event == WN_HIDDEN) {
        // The controller is told whether the one it replaces was of its own kind, so this must run
        // before active is changed. A repeated activation does nothing.
        if (controller != active) {
            controller->SetActiveKind(active && active->GetKind() == controller->GetKind() ? ACTIVE_SAME_KIND
                                                                                              : ACTIVE_OTHER_KIND);
            active = controller;
        }
        return entryKind;
    }
    if (event != WN_CLOSING) return entryKind;
    // Off the list first, then destroyed, so that nested notices skip it.
    for (int32_t i = 0; i < WindowCount(); ++i) {
        if (WindowAt(i) == controller) {
            windows->Delete(i);
            break;
        }
    }
    controller->Destroy();
    // active may name the controller just destroyed, so it falls back to the document, which
    // outlives its windows.
    active = this;
    // The entry is looked up again by its object, because Destroy may have shifted the indexes.
    // Only the pointer's value is compared; the destroyed object is not read.
    RemoveEntryAt(EntryIndexOfObject(controller));
    return WindowCount() > 0 ? entryKind : COMMANDER_KIND_DOCUMENT;
}

void O_Document::SetTitle(const char* text) {
    O_Commander::SetTitle(text);
    // The windows get Title() as the base class has stored it, not the raw argument.
    for (int32_t i = 0; i < WindowCount(); ++i) WindowAt(i)->SetTitle(Title());
}

// A document without a world or root answers 0, that is, not empty.
int16_t O_Document::IsEmpty() { return world && root && root->ChildCount() == 0 ? 1 : 0; }

O_World* O_Document::CreateWorld() { return new O_World; }

O_RenderContext* O_Document::CreateObserver() { return g_observer.makeObserver(this); }

// ---- the Observer -----------------------------------------------------------------

void O_Document::SetObserverPlacement(ObserverPlacement placement) {
    if (observer) g_observer.setPlacement(observer, placement);
}

void O_Document::GetObserverPlacement(ObserverPlacement* out) const {
    *out = ObserverPlacement{};
    if (observer) g_observer.getPlacement(observer, out);
}

void O_Document::MoveObserver(ObserverPlacement placement) {
    SetObserverPlacement(placement);
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (IsWalkKind(WindowAt(i)->GetKind())) g_observer.walkSetPlacement(WindowAt(i), placement);
}

void O_Document::SetObserverLens(int16_t lens, int16_t filmWidth) {
    if (observer) observer->SetZoom(lens, filmWidth);
}

void O_Document::SetWalkPathMode(int16_t mode) {
    // Any nonzero mode asks for the path to be cleared as well; mode 0 stops recording and leaves
    // the path as it is.
    if (observer) g_observer.setRecording(observer, mode, mode != 0 ? 1 : 0);
}

void O_Document::StartWalkPath() {
    if (!observer) return;
    // Recording is switched off first, so that the playback is not itself recorded.
    g_observer.setRecording(observer, 0, 0);
    if (g_observer.goToPathPoint(observer, 0) != 0) return;
    if (O_Commander* up = Supervisor()) up->Broadcast(0, NOTICE_TYPE_VIEW, NOTICE_PATH_POINT, 0);
    g_observer.playPath(observer);
}

int32_t O_Document::CountObjects(bool all) const { return root ? root->CountObjects(all) : 0; }

// ---- notices ------------------------------------------------------------------------

void O_Document::ReactToNotice(int16_t type, int16_t reason) {
    if (!root) return;
    if (type == NOTICE_TYPE_DOCUMENT && reason == NOTICE_LOADED) {
        // A loaded file that brought its own unit keeps it. One without is taken to be in inches,
        // 0.0254 m, and the geometry is not rescaled.
        if (root->GetUnit()) return;
        O_Unit* inch = new O_Unit;
        if (!inch) return;
        inch->Init();
        inch->SetScale(0.0254);
        root->SetUnit(inch);
        // The local hold is given up at once; the code relies on the root keeping what it needs
        // from SetUnit.
        inch->Delete();
    } else if (type == NOTICE_TYPE_DOCUMENT && reason == NOTICE_NEW_DOCUMENT) {
        auto* units = GetPrefGroupAs<O_UnitPrefs>(prefs, PREF_UNITS);
        auto* design = GetPrefGroupAs<O_DesignPrefs>(prefs, PREF_DESIGN);
        auto* nav = GetPrefGroupAs<O_NavigationPrefs>(prefs, PREF_NAVIGATION);
        auto* model = GetPrefGroupAs<O_ModelPrefs>(prefs, PREF_MODEL);
        if (units && UsableScale(units->metresPerUnit)) {
            O_Unit* unit = new O_Unit;
            if (unit) {
                unit->Init();
                unit->SetScale(units->metresPerUnit);
                // A new document has its unit replaced outright, without Rescale: this sets what a
                // unit means and converts no geometry.
                root->DropUnit();
                root->SetUnit(unit);
                unit->Delete();
            }
        }
        // Only the Observer is placed. Walk windows are not told, unlike with MoveObserver.
        if (design) SetObserverPlacement(ObserverPlacement{design->eye, Vec3{0, 0, 0}});
        if (nav) SetObserverLens(nav->lens, nav->filmWidth);
        if (model && model->lights) {
            // The old list is dropped first, so the preference lights replace the existing ones
            // instead of being copied into their list.
            root->SetLights(nullptr);
            if (O_LightList* list = root->EnsureLights()) model->lights->CopyTo(list);
        }
    } else if (type == NOTICE_TYPE_AFTER && reason == NOTICE_LOADED) {
        // Leaves the root with neither lights nor unit. If a document NOTICE_LOADED follows with
        // no unit set in between, the inch is put in.
        root->SetLights(nullptr);
        root->DropUnit();
    }
}

void O_Document::Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) {
    // The document's own reaction comes first, so the windows already see the new unit, lights and
    // Observer when they are notified.
    ReactToNotice(type, reason);
    int32_t n = WindowCount();
    if (n == 0) return;
    // Receivers may open and close windows, and notices nest: deliver to the
    // windows there were when the notice came, skipping any that went since.
    O_Array* snapshot = NewArray(0, sizeof(O_Commander*), 4);
    // Without memory for the copy the windows miss the notice, though the document has already
    // reacted to it.
    if (!snapshot || windows->CopyTo(snapshot) != 0) {
        if (snapshot) snapshot->Destroy();
        return;
    }
    for (int32_t i = 0; i < snapshot->Count(); ++i) {
        O_Commander* c = *snapshot->At<O_Commander*>(i);
        if (IsListedWindow(c)) c->Notify(sender, type, reason, extra);
    }
    snapshot->Destroy();
}

// ---- preferences ------------------------------------------------------------------------

int16_t O_Document::Validate(double factor) {
    ObserverPlacement p;
    GetObserverPlacement(&p);
    // Scaled in double from the 16.16 values, so that neither tiny nor large
    // factors lose the Observer; a result beyond 16.16 is refused.
    double scaled[3] = {p.position.x * factor, p.position.y * factor, p.position.z * factor};
    // The comparison is written as a negated <= so that NaN is refused too. The limit is just
    // under 32768 units: an Observer at 20000 units with factor 2.54 would land at 50800, so the
    // answer is 1 and nothing has changed.
    for (double v : scaled)
        if (!std::isfinite(factor) || !(std::fabs(v) <= double(INT32_MAX))) return 1;
    // The first window that refuses ends the rescale with its own code. The Observer moves only
    // after all have accepted.
    for (int32_t i = 0; i < WindowCount(); ++i)
        if (int16_t r = WindowAt(i)->Validate(factor)) return r;
    p.position = Vec3{Fixed(std::lround(scaled[0])), Fixed(std::lround(scaled[1])), Fixed(std::lround(scaled[2]))};
    MoveObserver(p);
    return 0;
}

namespace {
// The unit code whose size this is; the given code when none matches.
uint16_t UnitCodeForScale(double scale, uint16_t fallback) {
    // The comparison is exact: a size even slightly off a unit's value keeps the fallback code.
    // The lowest matching code wins.
    for (int16_t code = 0; code <= 12; ++code)
        if (UnitToMetres(code) == scale) return uint16_t(code);
    return fallback;
}
}  // namespace

void O_Document::ApplyUnits(O_Preferences* set, int16_t force) {
    auto* units = GetPrefGroupAs<O_UnitPrefs>(set, PREF_UNITS);
    if (!units || !root || (units->GetChanged() == PREF_UNCHANGED && !force)) return;
    double metres = units->metresPerUnit;
    if (!UsableScale(metres)) return;  // never divide the geometry by it
    O_Unit* current = root->GetUnit();
    // The same size means nothing to do, even when forced. This also keeps a repeated call from
    // scaling the geometry twice.
    if (current && current->GetScale() == metres) return;
    if (current && UsableScale(current->GetScale())) {
        double old = current->GetScale();
        // The factor is old size over new size, so places in metres stay put: from 0.0254 to 0.01
        // it is 2.54, and an Observer at 10 units moves to 25.4, still 0.254 m. A root with no
        // usable unit skips this and just takes the new one.
        if (Rescale(old / metres) != 0) {
            // Refused: the set must say what the geometry is in, or the
            // document would be saved and ruled in a unit it is not in.
            units->metresPerUnit = old;
            units->unitCode = UnitCodeForScale(old, units->unitCode);
            return;
        }
    }
    O_Unit* unit = new O_Unit;
    if (!unit) return;
    unit->Init();
    unit->SetScale(metres);
    root->SetUnit(unit);
    unit->Delete();
}

void O_Document::ApplyPreferences(O_Preferences* set, int16_t force) {
    if (!set) return;
    auto* nav = GetPrefGroupAs<O_NavigationPrefs>(set, PREF_NAVIGATION);
    // The lens is set only if it differs from the Observer's present one, even under force.
    if (nav && observer && (nav->GetChanged() != PREF_UNCHANGED || force) &&
        (nav->lens != observer->zoomNumerator || nav->filmWidth != observer->zoomDenominator))
        observer->SetZoom(nav->lens, nav->filmWidth);
    // Units come before the windows because a refused rescale writes the old unit back into the
    // set; the windows then receive the corrected values.
    ApplyUnits(set, force);
    for (int32_t i = 0; i < WindowCount(); ++i) WindowAt(i)->ApplyPreferences(set, force);
}

// ---- full screen ------------------------------------------------------------------------

O_Offscreen* O_Document::SwitchWindowKind(O_Commander* controller, int16_t flag) {
    fullScreen = uint8_t(flag);
    int16_t windowKind = controller->GetKind();
    char text[256];
    controller->GetTitle(text);
    WindowEntry* entry = nullptr;
    for (int32_t i = 0; i < EntryCount() && !entry; ++i)
        if (EntryAt(i)->kind == windowKind) entry = EntryAt(i);
    O_Window* old = entry ? entry->window : nullptr;
    O_Array* panes = NewArray(0, sizeof(O_Pane*), 4);
    if (!old || !panes) {
        if (panes) panes->Destroy();
        return nullptr;
    }
    if (flag) {
        // A maximised window is restored before its client area is saved below, so savedRect holds
        // the normal size. The flag lets the way back maximise it again.
        wasMaximised = IsZoomed(old->Handle()) ? 1 : 0;
        if (wasMaximised) SendMessage(old->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    // Panes are taken from the end and inserted at the front, which keeps their order: A, B, C
    // come off as C, B, A and are listed as A, B, C. Once they are out, destroying the old window
    // no longer involves them.
    while (old->PaneCount() > 0) {
        O_Pane* pane = old->PaneAtIndex(old->PaneCount() - 1);
        old->RemovePane(pane);
        panes->Insert(0, &pane);
    }
    O_Window* fresh = new O_Window;
    O_Offscreen* device = nullptr;
    if (fresh && flag) {
        old->GetScreenClientRect(&savedRect);
        device = MainDevice();
        Rect b = {0, 0, 0, 0};
        if (device) device->GetBounds(&b);
        Rect r = {int16_t(b.left - 1), int16_t(b.top - 1), int16_t(b.right - 1), int16_t(b.bottom - 1)};
        fresh->Init(r, text, WindowSize{0, 0}, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX}, WindowSize{0, 0},
                    0x0220, CLOSE_DESTROY);
        SendMessage(fresh->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    } else if (fresh) {
        fresh->Init(savedRect, text, WindowSize{50, 50}, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX},
                    WindowSize{430, 430}, 0x0807, CLOSE_DESTROY);
        fresh->MoveTo(savedRect);  // the saved place is in screen coordinates
    }
    if (!fresh) {
        // The entry still names the old window at this point, so putting the panes back in order
        // restores the view.
        for (int32_t i = 0; i < panes->Count(); ++i) old->AddPane(*panes->At<O_Pane*>(i));
        panes->Destroy();
        return nullptr;
    }
    if (auto* frame = dynamic_cast<O_DocFrame*>(owner)) frame->AddWindow(fresh);
    // The old window's closing notice comes at once: by then the entry names
    // the new window, so the controller is kept.
    entry->window = fresh;
    old->Destroy();
    for (int32_t i = 0; i < panes->Count(); ++i) fresh->AddPane(*panes->At<O_Pane*>(i));
    panes->Destroy();
    controller->SetTitle(text);
    fresh->Show();
    // Only the way back from full screen maximises, and it comes after Show, when the window
    // already has its saved place to return to.
    if (!flag && wasMaximised) SendMessage(fresh->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return device;
}
