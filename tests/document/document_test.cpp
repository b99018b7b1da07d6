// The document model: what Init sets up, walk-type windows opened once,
// notices delivered to every window over a copy of the list, the unit and
// lens taken from the preferences, Rescale in double, and the entries of
// shared parts disposed of by kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window.h"
#include "document/document.h"
#include "document/preferences.h"
#include "platform/kernel.h"
#include "render/render_context.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/plane.h"

namespace {

// Notices in order of arrival, each as "title:type,reason", such as "a:6,1006". A controller
// without a title is written as "?".
std::vector<std::string> g_log;
// Takes the place of the observer's own position: the two services below write and read it, so
// tests can set where the observer is and see where Rescale put it. All observers share it.
ObserverPlacement g_placement;
int g_walkObserverCalls = 0;

void KeepPlacement(O_RenderContext*, const ObserverPlacement& p) { g_placement = p; }
void GivePlacement(O_RenderContext*, ObserverPlacement* out) { *out = g_placement; }
void CountWalkObserver(O_Commander*, O_RenderContext*) { ++g_walkObserverCalls; }

// A window controller that logs what reaches it; it may refuse rescaling
// and may close a sibling while a notice goes round.
class LogController : public O_Commander {
public:
    // Records the notice before closing anything, so a controller that closes its own window still
    // shows up in the log.
    void Notify(uintptr_t, int16_t type, int16_t reason, int16_t) override {
        g_log.push_back(std::string(Title()[0] ? Title() : "?") + ":" + std::to_string(type) + "," +
                        std::to_string(reason));
        if (closeOnNotice && document) {
            O_Window* victim = closeOnNotice;
            // Cleared first, so that a notice arriving during the close does not start it again.
            // After the call no member is touched, because the window closed may be this
            // controller's own.
            closeOnNotice = nullptr;
            document->CloseWindowEntry(victim, WN_CLOSING);
        }
    }
    // Any nonzero answer refuses the new scale, and Rescale hands that same number back to its
    // caller.
    int16_t Validate(double) override { return refuse; }
    O_Object* MakePart(O_Commander*, int16_t kind) override {
        // Each request for kind 7 makes a new object, so when two requests through the document
        // give the same pointer, the sharing was done by the document.
        if (kind != 7) return nullptr;
        auto* part = new O_Commander;
        return part;
    }
    int16_t refuse = 0;
    O_Window* closeOnNotice = nullptr;
    O_Document* document = nullptr;
};

// Supplies logging controllers where the document would open a walk window, so no real window is
// needed.
class WalkDocument : public O_Document {
public:
    O_Commander* CreateWalkWindow() override { return new LogController; }
};

// Stand-ins for window handles: CloseWindowEntry compares them only.
O_Window* FakeWindow(int i) { return reinterpret_cast<O_Window*>(uintptr_t(0x1000 + 16 * i)); }

class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        // An array and not a literal, because mkdtemp writes the finished name into it.
        char tmpl[] = "/tmp/zs_doc_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Points the preferences at a new, empty directory, so the tests see the built-in defaults
        // and not the settings of the machine they run on.
        SetWindowsDirectoryOverride(dir.c_str());
        ObserverServices s = {};
        s.setPlacement = KeepPlacement;
        s.getPlacement = GivePlacement;
        s.walkSetObserver = CountWalkObserver;
        previous = InstallObserverServices(s);
        g_log.clear();
        // These globals outlive a test and are reset each time. It has to happen before Init,
        // which already stores the starting eye point through the placement service.
        g_placement = {};
        g_walkObserverCalls = 0;
        doc = new WalkDocument;
        doc->Init(nullptr);
    }
    void TearDown() override {
        // The document is destroyed while the test's services and directory are still in place;
        // the earlier ones come back afterwards.
        doc->Destroy();
        InstallObserverServices(previous);
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Adds a controller of the kind with a stand-in window, as opening does.
    LogController* AddController(int16_t kind, const char* title, int windowNumber) {
        auto* c = new LogController;
        c->SetKind(kind);
        c->SetSupervisor(doc);
        c->SetTitle(title);
        c->document = doc;
        // The list is given the address of an O_Commander pointer, so the conversion from
        // LogController is made in a variable of its own first.
        O_Commander* asCommander = c;
        doc->windows->Append(&asCommander);
        // The document keeps two lists that must match: controllers in windows, and entries tying
        // each one to its kind and window handle. CloseWindowEntry looks a window up by that
        // handle.
        WindowEntry* e = NewWindowEntry(c, kind);
        SetWindowEntryWindow(e, FakeWindow(windowNumber));
        doc->entries->Append(&e);
        return c;
    }
    std::string dir;
    ObserverServices previous = {};
    WalkDocument* doc = nullptr;
};

TEST_F(DocumentTest, InitTakesItsSettingsFromThePreferences) {
    EXPECT_EQ(doc->GetKind(), COMMANDER_KIND_DOCUMENT);
    // With no window open the document itself counts as the active one.
    EXPECT_EQ(doc->GetActiveWindow(), doc);
    EXPECT_EQ(doc->Supervisor(), doc);
    EXPECT_EQ(doc->GetModified(), 0);
    ASSERT_NE(doc->GetPreferences(), nullptr);
    ASSERT_NE(doc->Root(), nullptr);
    ASSERT_NE(doc->Root()->GetUnit(), nullptr);
    // Metres in one inch, so lengths in the new document are in inches.
    EXPECT_DOUBLE_EQ(doc->Root()->GetUnit()->GetScale(), 0.0254);
    EXPECT_EQ(doc->Observer()->zoomNumerator, 35);
    EXPECT_EQ(doc->Observer()->zoomDenominator, 36);
    // 66 inches, about 1.68 metres. The height is in the document's unit, as 16.16 fixed point.
    EXPECT_EQ(g_placement.position.z, 66 * FIXED_ONE);  // the eye point of inches
    ASSERT_NE(doc->Root()->GetLights(), nullptr);
    EXPECT_EQ(doc->Root()->GetLights()->Count(), 4);
    EXPECT_EQ(doc->IsEmpty(), 1);
    EXPECT_EQ(doc->Binding()->slots[VIEW_BINDING_ROOT], reinterpret_cast<uintptr_t>(doc->Root()));
    EXPECT_EQ(doc->Binding()->slots[VIEW_BINDING_OBSERVER], reinterpret_cast<uintptr_t>(doc->Observer()));
    // A plain document is its own supervisor: this must come back.
    doc->NotifyWindows(nullptr, NOTIFY_OBJECT_GOING);
}

TEST_F(DocumentTest, WalkViewOpensOnceAndHearsTheNewDocumentNoticeOnce) {
    WindowRequest request = {{10, 10, 200, 200}, 0, FIXED_ONE, nullptr};
    doc->OpenWindow(request, COMMANDER_KIND_WALK_VIEW);
    ASSERT_EQ(doc->WindowCount(), 1);
    O_Commander* walk = doc->WindowAt(0);
    EXPECT_EQ(walk->GetKind(), COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(walk->Supervisor(), doc);
    EXPECT_EQ(walk->StateCode(), ACTIVE_OPENED);
    EXPECT_EQ(walk->Binding()->slots[VIEW_BINDING_OBSERVER], reinterpret_cast<uintptr_t>(doc->Observer()));
    EXPECT_EQ(g_log, std::vector<std::string>{"?:1,1028"});
    // The second request finds the walk window already there: no controller is added and no notice
    // sent, but the observer is handed over again, which makes two calls.
    doc->OpenWindow(request, COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(doc->WindowCount(), 1);
    EXPECT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_walkObserverCalls, 2);
    doc->OpenWindow(request, COMMANDER_KIND_DESIGN_VIEW);  // not the base document's to open
    EXPECT_EQ(doc->WindowCount(), 1);
}

TEST_F(DocumentTest, FindWindowOfKindAnswersTheLaterController) {
    AddController(COMMANDER_KIND_WALK_VIEW, "a", 1);
    LogController* b = AddController(COMMANDER_KIND_WALK_VIEW, "b", 2);
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW), b);
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_LIGHTING), nullptr);
}

// A receiver closing another window in the middle of delivery must neither
// crash the loop nor make the closed controller hear the notice.
TEST_F(DocumentTest, NoticesGoToTheWindowsThereWereSkippingThoseThatWent) {
    LogController* a = AddController(COMMANDER_KIND_WALK_VIEW, "a", 1);
    AddController(COMMANDER_KIND_GALLERY, "b", 2);
    AddController(COMMANDER_KIND_WALK_VIEW, "c", 3);
    // Window b sits between a and c, so a closes it while the notice is under way and before b's
    // turn.
    a->closeOnNotice = FakeWindow(2);
    doc->Broadcast(0, 6, 1006, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:6,1006", "c:6,1006"}));
    EXPECT_EQ(doc->WindowCount(), 2);
    // The controller and its entry have to go together, or the two lists would no longer match.
    EXPECT_EQ(doc->EntryCount(), 2);
    // A receiver closing its own window must not make the next one miss it.
    AddController(COMMANDER_KIND_WALK_VIEW, "d", 4);
    a->closeOnNotice = FakeWindow(1);
    g_log.clear();
    doc->Broadcast(0, 6, 1006, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:6,1006", "c:6,1006", "d:6,1006"}));
    // Windows c and d remain; d was added in between and a has closed itself.
    EXPECT_EQ(doc->WindowCount(), 2);
}

TEST_F(DocumentTest, CloseWindowEntryFollowsActivationAndClosing) {
    LogController* a = AddController(COMMANDER_KIND_WALK_VIEW, "a", 1);
    LogController* b = AddController(COMMANDER_KIND_WALK_VIEW, "b", 2);
    AddController(COMMANDER_KIND_DESIGN_VIEW, "d", 3);
    // A handle found in no entry answers with the document's kind, while a design view, which is
    // known but not of the walk type, answers -1.
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(9), WN_ACTIVATED), COMMANDER_KIND_DOCUMENT);
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(3), WN_ACTIVATED), -1);
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(1), WN_ACTIVATED), COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(a->StateCode(), ACTIVE_OTHER_KIND);  // after the document itself
    EXPECT_EQ(doc->GetActiveWindow(), a);
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(2), WN_HIDDEN), COMMANDER_KIND_WALK_VIEW);
    // Hiding b while a, also a walk view, is the active window gives it the state for the same
    // kind.
    EXPECT_EQ(b->StateCode(), ACTIVE_SAME_KIND);
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(2), WN_SHOWN), COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(1), WN_CLOSING), COMMANDER_KIND_WALK_VIEW);
    // Closing the active window hands that role back to the document, so no pointer to the closed
    // controller is left there.
    EXPECT_EQ(doc->GetActiveWindow(), doc);
    // Closing the last walk-type window while a design view remains.
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(2), WN_CLOSING), COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(doc->WindowCount(), 1);
}

TEST_F(DocumentTest, ClosingTheLastWindowAnswersTheDocumentKind) {
    AddController(COMMANDER_KIND_GALLERY, "g", 1);
    // With nothing left open the answer is the document's kind and not the kind of the window that
    // closed. The test above gets the walk kind because a design view is still there.
    EXPECT_EQ(doc->CloseWindowEntry(FakeWindow(1), WN_CLOSING), COMMANDER_KIND_DOCUMENT);
    EXPECT_EQ(doc->WindowCount(), 0);
    EXPECT_EQ(doc->EntryCount(), 0);
    EXPECT_EQ(doc->GetActiveWindow(), doc);
}

TEST_F(DocumentTest, LoadedNoticeOnlyFillsAMissingUnit) {
    O_Unit* feet = new O_Unit;
    feet->Init();
    feet->SetScale(0.3048);
    doc->Root()->DropUnit();
    doc->Root()->SetUnit(feet);
    // The root already has a unit, so the one in feet is kept although the preferences say inches.
    doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_LOADED, 0);
    EXPECT_DOUBLE_EQ(doc->Root()->GetUnit()->GetScale(), 0.3048);
    doc->Broadcast(0, NOTICE_TYPE_AFTER, NOTICE_LOADED, 0);
    // This notice type makes the root give up its unit and lights, and so prepares the missing
    // unit that the next broadcast fills from the preferences.
    EXPECT_EQ(doc->Root()->GetUnit(), nullptr);
    EXPECT_EQ(doc->Root()->GetLights(), nullptr);
    doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_LOADED, 0);
    EXPECT_DOUBLE_EQ(doc->Root()->GetUnit()->GetScale(), 0.0254);
    // The root no longer has this unit, but it is still the test's to delete.
    feet->Delete();
}

// The factor is applied in double to the 16.16 position: tiny factors keep
// their value and results beyond 16.16 are refused.
TEST_F(DocumentTest, RescaleKeepsSmallFactorsAndRefusesOverflow) {
    struct Case {
        double factor;
        Fixed from, to;
        int16_t result;
    };
    // Results are rounded to the nearest step of 1/65536: 1000 times 1e-6 is 65.536 steps and
    // becomes 66, and 0.3 is 19660.8 steps and becomes 19661. In the refused rows from and to are
    // equal, because a refusal must leave the position untouched.
    const Case cases[] = {
        {1.5, 2 * FIXED_ONE, 3 * FIXED_ONE, 0},
        {1e-6, 1000 * FIXED_ONE, 66, 0},             // 0.001: 16.16 would make the factor 0
        {0.3, FIXED_ONE, 19661, 0},                   // 16.16 would lose a part of it
        {40000.0, FIXED_ONE, FIXED_ONE, 1},           // 40000.0 is beyond 16.16
        {std::nan(""), FIXED_ONE, FIXED_ONE, 1},
    };
    for (const Case& c : cases) {
        g_placement.position = Vec3{0, 0, c.from};
        EXPECT_EQ(doc->Rescale(c.factor), c.result) << c.factor;
        EXPECT_EQ(g_placement.position.z, c.to) << c.factor;
    }
    LogController* w = AddController(COMMANDER_KIND_WALK_VIEW, "w", 1);
    // Stands for a window that cannot take the new size. Its own number comes back from Rescale,
    // and the observer must not have moved by then.
    w->refuse = 3;
    g_placement.position = Vec3{0, 0, FIXED_ONE};
    EXPECT_EQ(doc->Rescale(2.0), 3);
    EXPECT_EQ(g_placement.position.z, FIXED_ONE);
}

TEST_F(DocumentTest, UnitChangesRescaleUnlessAWindowRefuses) {
    auto* units = GetPrefGroupAs<O_UnitPrefs>(doc->GetPreferences(), PREF_UNITS);
    // Forced with the same scale: nothing moves.
    g_placement.position = Vec3{0, 0, 10 * FIXED_ONE};
    // The second argument forces the preferences through even when nothing is marked as changed.
    // The scale is the same, so the factor is 1.
    doc->ApplyPreferences(doc->GetPreferences(), 1);
    EXPECT_EQ(g_placement.position.z, 10 * FIXED_ONE);

    units->unitCode = 2;
    units->metresPerUnit = 0.3048;
    units->SetChanged(1);
    LogController* w = AddController(COMMANDER_KIND_WALK_VIEW, "w", 1);
    w->refuse = 1;
    doc->ApplyPreferences(doc->GetPreferences(), 0);
    // The refusal holds back the unit as a whole: the root stays in inches and the preference
    // group is set back to match, so the two do not disagree.
    EXPECT_DOUBLE_EQ(doc->Root()->GetUnit()->GetScale(), 0.0254);
    // The set says again what the geometry is in.
    EXPECT_EQ(units->unitCode, 1);
    EXPECT_DOUBLE_EQ(units->metresPerUnit, 0.0254);

    w->refuse = 0;
    units->unitCode = 2;
    units->metresPerUnit = 0.3048;
    // Not forced and not marked as changed again by the test, yet this attempt goes through now
    // that the window agrees.
    doc->ApplyPreferences(doc->GetPreferences(), 0);
    EXPECT_DOUBLE_EQ(doc->Root()->GetUnit()->GetScale(), 0.3048);
    // The position keeps its real length: 10 inches are 0.254 metres, or about 0.8333 feet, which
    // is 54613 in 16.16.
    EXPECT_EQ(g_placement.position.z, Fixed(std::lround(10.0 * FIXED_ONE * 0.0254 / 0.3048)));

    // A size that would divide by zero is never applied.
    units->metresPerUnit = 0.0;
    // Forced, so the size is refused for its value and not because the group counts as unchanged.
    // The unit in feet stays.
    doc->ApplyPreferences(doc->GetPreferences(), 1);
    EXPECT_DOUBLE_EQ(doc->Root()->GetUnit()->GetScale(), 0.3048);
}

TEST_F(DocumentTest, PartsAreSharedExceptTheObserver) {
    LogController* w = AddController(COMMANDER_KIND_WALK_VIEW, "w", 1);
    O_Object* part = doc->MakePart(w, 7);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(doc->MakePart(w, 7), part);
    // One entry for the window and one for the shared part; the second request added none.
    EXPECT_EQ(doc->EntryCount(), 2);
    O_Object* o1 = doc->MakePart(w, PART_OBSERVER);
    O_Object* o2 = doc->MakePart(w, PART_OBSERVER);
    EXPECT_NE(o1, o2);
    EXPECT_EQ(doc->EntryCount(), 2);
    // Observers are made anew for each request and get no entry, so whoever asked for one has to
    // destroy it.
    o1->Destroy();
    o2->Destroy();
    EXPECT_EQ(doc->MakePart(doc, 9), nullptr);  // the document does not ask itself
}

int g_detached = 0, g_lists = 0, g_toolSets = 0, g_destroyed = 0;
// Counts calls to Destroy and then lets the base class do the work, so the object is really gone
// after one call.
class CountedPart : public O_Object {
public:
    void Destroy() override {
        ++g_destroyed;
        O_Object::Destroy();
    }
};

TEST(WindowEntries, DisposedOfByKind) {
    WindowEntryServices s = {[](O_Object*) { ++g_detached; },
                             [](O_Object* o) {
                                 // The list service destroys the object itself, which is why the
                                 // list kinds in the table also show one destruction.
                                 ++g_lists;
                                 o->Destroy();
                             },
                             [](O_Object*) { ++g_toolSets; }};
    WindowEntryServices old = InstallWindowEntryServices(s);
    struct Case {
        int16_t kind;
        int detached, lists, toolSets, destroyed;
    };
    // Kinds 2 and 5 are detached and then destroyed; 6, 25 and 30 are just destroyed; 10, 22 and
    // 58 go to the list service; 14 goes to the tool set service, which here leaves the object
    // alive. For 1, 26 and 67 the object is not touched at all.
    const Case cases[] = {{2, 1, 0, 0, 1},  {5, 1, 0, 0, 1},  {6, 0, 0, 0, 1},  {25, 0, 0, 0, 1},
                          {30, 0, 0, 0, 1}, {10, 0, 1, 0, 1}, {22, 0, 1, 0, 1}, {58, 0, 1, 0, 1},
                          {14, 0, 0, 1, 0}, {1, 0, 0, 0, 0},  {26, 0, 0, 0, 0}, {67, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        g_detached = g_lists = g_toolSets = g_destroyed = 0;
        CountedPart* part = new CountedPart;
        DeleteWindowEntry(NewWindowEntry(part, c.kind));
        EXPECT_EQ(g_detached, c.detached) << c.kind;
        EXPECT_EQ(g_lists, c.lists) << c.kind;
        EXPECT_EQ(g_toolSets, c.toolSets) << c.kind;
        EXPECT_EQ(g_destroyed, c.destroyed) << c.kind;
        // Parts that the entry left alive still belong to the test, and a second Destroy on the
        // others would hit freed memory.
        if (!c.destroyed) part->Destroy();
    }
    InstallWindowEntryServices(old);
}

}  // namespace

namespace {

int g_plays = 0;
// What goToPathPoint answers: 0 when the point was reached, nonzero when there is no path to walk.
int16_t g_pathAnswer = 1;

TEST_F(DocumentTest, StartWalkPathTellsEveryWindowOnlyWhenThereIsAPath) {
    ObserverServices s = {};
    s.setPlacement = KeepPlacement;
    s.getPlacement = GivePlacement;
    s.goToPathPoint = [](O_RenderContext*, int32_t) { return g_pathAnswer; };
    s.playPath = [](O_RenderContext*) { ++g_plays; };
    // Replaces the table from SetUp. The result is not needed, since previous still holds the
    // table from before the test and TearDown puts that one back.
    InstallObserverServices(s);
    AddController(COMMANDER_KIND_WALK_VIEW, "a", 1);
    AddController(COMMANDER_KIND_GALLERY, "b", 2);
    g_plays = 0;
    g_pathAnswer = 1;
    doc->StartWalkPath();
    EXPECT_TRUE(g_log.empty());
    // Without a path nothing may happen: neither a notice nor playback.
    EXPECT_EQ(g_plays, 0);
    g_pathAnswer = 0;
    doc->StartWalkPath();
    // The gallery hears it as well as the walk view, so the notice is not limited to windows of
    // the walk kind.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:5,1015", "b:5,1015"}));
    EXPECT_EQ(g_plays, 1);
}

}  // namespace
