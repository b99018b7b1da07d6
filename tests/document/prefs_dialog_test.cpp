// The preferences dialog on a document's set: its controls and their order,
// what OK, Cancel and Get Defaults do to the set, WIN.INI and the document.
#include "document/prefs_dialog.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "app/commander.h"
#include "app/controls.h"
#include "document/preferences.h"
#include "document/preferences_file.h"
#include "platform/kernel.h"
#include "raster/drawable.h"
#include "tests/app/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

// A document that owns a set and records what the dialog asks of it.
class PrefsDocument : public O_Commander {
public:
    O_Preferences* GetPreferences() override { return set; }
    void ApplyPreferences(O_Preferences* prefs, int16_t force) override {
        applied.push_back(force);
        // The mark is copied during the call, so the test sees what a document would see at that
        // moment, whatever happens to the set later.
        appliedNavChanged = prefs->navigation->GetChanged();
    }
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t) override {
        // The fourth argument is not recorded, so the tests make no statement about it.
        casts.push_back({int(sender), type, reason});
    }
    void StoreWindowPlacement(O_Preferences*) override { ++placements; }
    // The fixture creates and deletes this set; Destroy on the document does not free it.
    O_Preferences* set = nullptr;
    std::vector<int16_t> applied;
    int16_t appliedNavChanged = 0;
    std::vector<std::array<int, 3>> casts;
    int placements = 0;
};

class PrefsDialogTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        char tmpl[] = "/tmp/zs_prefsdlg_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // WIN.INI entries and the defaults file land in this temporary folder, so the tests
        // neither read nor change the user's own settings.
        SetWindowsDirectoryOverride((dir + "/win").c_str());
        char buf[1024];
        GetWindowsDirectory(buf, sizeof buf);
        frame = NewFrame();
        SetCurrentDocument(frame);
        document = new PrefsDocument;
        document->Init(nullptr);
        document->set = NewPreferences();
        ASSERT_TRUE(document->set);
    }
    void TearDown() override {
        // The script refers to local variables of Run, which are gone by now, so it is removed
        // before windows and objects are torn down.
        driver::SetScript(nullptr);
        // The set is reached through the document, so it has to go first.
        DeletePreferences(document->set);
        document->Destroy();
        FrameworkTest::TearDown();
        SetWindowsDirectoryOverride(nullptr);
        fs::remove_all(dir);
    }
    // Runs the dialog; each step runs at one wait of its modal loop.
    int16_t Run(std::vector<std::function<void(O_PrefsDialog*)>> steps) {
        size_t next = 0;
        // Gives false once the steps have run out or when the active window holds no preferences
        // dialog, and true after running one step. The captured locals stay valid because
        // EditPreferences returns only when the modal loop has ended.
        driver::SetScript([&] {
            if (next >= steps.size()) return false;
            O_Window* w = WindowOf(GetActiveWindow());
            auto* dialog = w ? dynamic_cast<O_PrefsDialog*>(w->PaneAt(Point{0, 0})) : nullptr;
            if (!dialog) return false;
            // The index moves on before the step's body runs, so a step that causes another wait
            // cannot start itself again.
            steps[next++](dialog);
            return true;
        });
        return EditPreferences(document);
    }
    static O_Button* Find(O_PrefsDialog* d, const char* title) {
        for (int32_t i = 0; i < d->Controls()->Count(); ++i)
            if (O_Button* b = dynamic_cast<O_Button*>(d->Controls()->ControlAt(i))) {
                char t[64];
                b->GetTitle(t);
                if (std::strcmp(t, title) == 0) return b;
            }
        // This marks the test as failed but does not stop it, so callers must check for null
        // before they use the result.
        ADD_FAILURE() << "no control " << title;
        return nullptr;
    }
    static void Press(O_PrefsDialog* d, const char* title) {
        O_Button* b = Find(d, title);
        if (!b) return;
        RECT r;
        GetWindowRect(b->Window(), &r);
        // Clicks the middle of the button's window, so the press takes the same way as a user's
        // click: edges at 100 and 180 give x = 140.
        driver::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void Set(O_PrefsDialog* d, const char* title, int16_t on) {
        // Sets the value directly, without a click. Nothing switches off the other radio button,
        // so tests that choose Centimeter also clear Inch.
        if (O_Button* b = Find(d, title)) b->SetValue(on);
    }
    std::string dir;
    TestFrame* frame = nullptr;
    PrefsDocument* document = nullptr;
};

TEST_F(PrefsDialogTest, TheControlsComeInTabOrderWithTheirTexts) {
    std::vector<std::string> titles;
    std::string caption;
    // Everything is collected while the dialog is open, since its controls exist only during Run.
    // The press on Cancel at the end closes it and lets Run return.
    Run({[&](O_PrefsDialog* d) {
        char text[256];
        GetWindowText(d->OwnerWindow()->Handle(), text, sizeof text);
        caption = text;
        for (int32_t i = 0; i < d->Controls()->Count(); ++i) {
            O_Control* c = d->Controls()->ControlAt(i);
            if (O_Button* b = dynamic_cast<O_Button*>(c)) b->GetTitle(text);
            else if (O_StaticText* s = dynamic_cast<O_StaticText*>(c)) std::strcpy(text, s->Text());
            titles.push_back(text);
        }
        Press(d, "Cancel");
    }});
    EXPECT_EQ(caption, "SarnothPreferences");
    // In a Windows caption && stands for one visible ampersand; a single one would mark a shortcut
    // letter. GetTitle returns the text with both.
    EXPECT_EQ(titles, (std::vector<std::string>{"Save as Default", "Units", "Centimeter", "Inch", "Dithering",
                                                "Snap to Grid", "Flash Graphics", "B&&W Print Mode", "Get Defaults",
                                                "Cancel", "OK"}));
}

TEST_F(PrefsDialogTest, CancelAfterChangesLeavesTheSetAndWinIniAlone) {
    O_Preferences* set = document->set;
    set->units->unitCode = 1;
    set->navigation->flags = 0x0B;  // the set copy normalises the velocity grid (4) away
    // Deletes the entry, so the check at the end can tell that Cancel wrote nothing.
    WriteProfileString("Zabe Sarnoth", "Flash", nullptr);
    EXPECT_EQ(Run({[](O_PrefsDialog* d) {
                       Set(d, "Snap to Grid", 0);
                       Set(d, "Centimeter", 1);
                       Set(d, "Inch", 0);
                       Press(d, "Cancel");
                   }}),
              PREFS_CANCEL);
    EXPECT_EQ(set->units->unitCode, 1);
    EXPECT_EQ(set->navigation->flags, 0x0B);
    EXPECT_NE(set->edit->flags & EDIT_SNAP_TO_GRID, 0);
    EXPECT_TRUE(document->applied.empty());
    // GetProfileInt returns an unsigned number, so the default of -1 comes back as UINT(-1) when
    // the entry is absent.
    EXPECT_EQ(GetProfileInt("Zabe Sarnoth", "Flash", -1), UINT(-1));
}

TEST_F(PrefsDialogTest, OkWithoutChangesStillClearsCollisionsAndWritesTheFlashEntry) {
    O_Preferences* set = document->set;
    set->navigation->flags = 0x0B;  // the set copy normalises the velocity grid (4) away
    EXPECT_EQ(Run({[](O_PrefsDialog* d) { Press(d, "OK"); }}), PREFS_OK);
    // 0x0B is 11; without the collision bit 8 it is 3. No control was touched, so OK alone causes
    // this.
    EXPECT_EQ(set->navigation->flags, 0x03);
    // One entry means that the document was asked to apply the set exactly once, with force 0.
    EXPECT_EQ(document->applied, (std::vector<int16_t>{0}));
    EXPECT_EQ(document->appliedNavChanged, 1);
    ASSERT_EQ(document->casts.size(), 1u);
    EXPECT_EQ(document->casts[0], (std::array<int, 3>{0, 6, 1032}));
    EXPECT_NE(GetProfileInt("Zabe Sarnoth", "Flash", -1), UINT(-1));
    // Save as Default was not ticked, so the window layout is not stored.
    EXPECT_EQ(document->placements, 0);
}

TEST_F(PrefsDialogTest, TheUnitChangesOnlyBetweenInchAndCentimeter) {
    struct Case {
        uint16_t before;
        uint16_t after;
    } cases[] = {{2, 2}, {1, 6}};
    // With unit code 2 the choice of Centimeter is ignored and both code and size stay. Code 1
    // changes to 6, and its size becomes 0.01.
    for (const Case& c : cases) {
        document->set->units->unitCode = c.before;
        // The same odd size is used for both cases, so 0.01 afterwards shows that the size is
        // updated together with the code.
        document->set->units->metresPerUnit = 0.3048;
        Run({[](O_PrefsDialog* d) {
            Set(d, "Centimeter", 1);
            Set(d, "Inch", 0);
            Press(d, "OK");
        }});
        EXPECT_EQ(document->set->units->unitCode, c.after);
        EXPECT_DOUBLE_EQ(document->set->units->metresPerUnit, c.after == 6 ? 0.01 : 0.3048);
    }
}

TEST_F(PrefsDialogTest, BlackAndWhiteSetsFaceStyleTwoAndOutlineAndTurnsTexturesOff) {
    O_Preferences* working = nullptr;
    int32_t faceStyle = 0, style = 0;
    uint8_t outline = 0;
    Run({[&](O_PrefsDialog* d) {
        Set(d, "B&&W Print Mode", 1);
        working = d->working;
        // Store carries the controls into the working set without OK, so the result can be read
        // here while the dialog still exists, and the document's set plays no part.
        d->page->Store(working);
        faceStyle = working->render->faceStyle;
        outline = working->render->outline;
        style = working->render->style;
        Press(d, "Cancel");
    }});
    EXPECT_EQ(faceStyle, 2);
    EXPECT_EQ(outline, 1);
    EXPECT_NE(style & 0x08, 0);
}

TEST_F(PrefsDialogTest, GetDefaultsReloadsTheControlsAndCancelKeepsTheSet) {
    document->set->units->unitCode = 1;
    // Stays -1 if the second step never runs, and the comparison below then fails.
    int16_t inchAfter = -1;
    // Two steps are needed: the click is handled between them, so the second sees the controls
    // after they were reloaded.
    Run({[](O_PrefsDialog* d) { Press(d, "Get Defaults"); },
         [&](O_PrefsDialog* d) {
             inchAfter = Find(d, "Inch")->GetValue();
             Press(d, "Cancel");
         }});
    O_Preferences* defaults = NewPreferences();
    // The expected state comes from a fresh set, as no defaults file was saved in this test's
    // folder.
    EXPECT_EQ(inchAfter, defaults->units->unitCode == 1 ? 1 : 0);
    DeletePreferences(defaults);
    EXPECT_EQ(document->set->units->unitCode, 1);
}

// Rebuilding the pages destroyed the old control list with the box still in
// it, then put the freed box into the new list.
TEST_F(PrefsDialogTest, RebuildingThePagesKeepsTheSaveAsDefaultBox) {
    std::string title;
    HWND window = 0;
    Run({[&](O_PrefsDialog* d) {
        // Builds the pages a second time while the dialog is open, as the box must pass from the
        // old control list to the new one.
        BuildPrefsPages(d);
        char text[64] = {};
        d->saveAsDefault->GetTitle(text);
        title = text;
        // A handle that is not zero shows that the box still has its window after the rebuild.
        window = d->saveAsDefault->Window();
        Set(d, "Save as Default", 1);
        Press(d, "OK");
    }});
    EXPECT_EQ(title, "Save as Default");
    EXPECT_NE(window, HWND(0));
    EXPECT_EQ(document->placements, 1);  // the ticked box also stored the layout
}

}  // namespace
