// The design document's Walk menu (its entries, enabling by the active
// window, the lens and rendering presets, the strip's path buttons, the sky
// colour) and the Walk View's own uninstalled "Walk" menu.
#include "walk/walk_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/document_menus.h"
#include "platform/commdlg.h"
#include "raster/device_ports.h"
#include "tests/walk/walk_window_fixture.h"
#include "walk/walk_view_menu.h"
#include "world/object3d.h"

using namespace walk_window_fixture;

namespace {

// Filled by the postCommand hook and kept at namespace scope so that the lambda needs no capture.
// It outlives a single test, so SetUp empties it.
std::vector<int32_t> g_posted;

class WalkMenuTest : public WalkWindowTest {
protected:
    void SetUp() override {
        WalkWindowTest::SetUp();
        // Starts from the default table so that just the posting of commands is replaced; the
        // table that was installed before is kept for TearDown.
        DocumentMenuServices s = DefaultDocumentMenuServices();
        s.postCommand = [](int32_t code) { g_posted.push_back(code); };
        previousMenus = InstallDocumentMenuServices(s);
        g_posted.clear();
        // The menu is built from the frame and document of the base fixture, so the base SetUp has
        // to run first.
        menu = static_cast<O_WalkMenu*>(MakeWalkMenu(frame, doc));
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        // The menu and the extra commanders go before the base TearDown, as they were made on top
        // of its frame and document.
        menu->Destroy();
        for (O_Commander* c : others) c->Destroy();
        // Drops the dialog handler, since one test installs a lambda that holds a reference to a
        // local counter and must not be called after that test ends.
        AnswerCommonDialogs(nullptr);
        InstallDocumentMenuServices(previousMenus);
        WalkWindowTest::TearDown();
    }
    // Makes a controller of the kind the document's active window.
    void Activate(int16_t kind) {
        // The document gets a bare pointer to a commander that has nothing but a kind; the list
        // keeps it alive until TearDown destroys it.
        O_Commander* c = new O_Commander;
        c->SetKind(kind);
        others.push_back(c);
        doc->active = c;
    }
    bool Enabled(int16_t p) const { return GetMenuItemFlags(menu->Item(p)) & MENU_ITEM_ENABLED; }
    bool Checked(int16_t p) const { return menu->IsItemChecked(p) != 0; }

    DocumentMenuServices previousMenus{};
    O_WalkMenu* menu = nullptr;
    std::vector<O_Commander*> others;
};

TEST_F(WalkMenuTest, TheEntriesAndTheirKeys) {
    EXPECT_STREQ(menu->title, "Walk");
    // Mnemonics are zero-based indexes into the text: 3 in "Walk" is the k, which agrees with the
    // menu letter K.
    EXPECT_EQ(menu->TitleMnemonic(), 3);
    EXPECT_EQ(menu->menuLetter, 'K');
    EXPECT_EQ(menu->sortKey, 3);
    // Stops the test on a wrong count, because the loop below asks for each position up to 14.
    ASSERT_EQ(menu->ItemCount(), 14);
    const char* texts[] = {"Level Observer", nullptr, "Wide Angle", "Standard",  "Telephoto", nullptr, "Normal",
                           "Wireframe",      nullptr, "Stop",       "Play",      "Record",    nullptr, "Sky Color..."};
    const uint16_t letters[] = {'L', 0, 'W', 'S', 'T', 0, 'N', 'F', 0, 'O', 'P', 'R', 0, 'K'};
    // Menu positions start at 1 and the arrays at 0, hence p - 1. A null text stands for a
    // separator, which has no text or letter to compare.
    for (int16_t p = 1; p <= 14; ++p) {
        const MenuItem* e = menu->Item(p);
        if (!texts[p - 1]) {
            EXPECT_NE(e->separator, 0) << p;
            continue;
        }
        EXPECT_STREQ(GetMenuItemText(e), texts[p - 1]);
        EXPECT_EQ(GetMenuItemLetter(e), letters[p - 1]) << p;
    }
    EXPECT_EQ(GetMenuItemShortcut(menu->Item(WALK_MENU_LEVEL)), uint32_t('L'));
    EXPECT_EQ(ShortcutLabel(GetMenuItemShortcut(menu->Item(WALK_MENU_LEVEL))), "Ctrl+L");
    // Index 4 in "Wireframe" is the f, 2 in "Stop" the o and 1 in "Sky Color..." the k, matching
    // the letters F, O and K above. They differ from the first letters W and S, which Wide Angle
    // and Standard use.
    EXPECT_EQ(GetMenuItemMnemonic(menu->Item(WALK_MENU_WIREFRAME)), 4);
    EXPECT_EQ(GetMenuItemMnemonic(menu->Item(WALK_MENU_STOP)), 2);
    EXPECT_EQ(GetMenuItemMnemonic(menu->Item(WALK_MENU_SKY)), 1);
}

TEST_F(WalkMenuTest, EnablingFollowsTheActiveWindow) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    struct Case {
        int16_t kind;
        bool level, path;
    };
    // Level is on for the document, design and walk windows, while the path entries need the Walk
    // View itself. The remaining kinds switch both off.
    for (Case c : {Case{COMMANDER_KIND_DOCUMENT, true, false}, Case{COMMANDER_KIND_DESIGN_VIEW, true, false},
                   Case{COMMANDER_KIND_WALK_VIEW, true, true}, Case{COMMANDER_KIND_SURFACE_EDITOR, false, false},
                   Case{COMMANDER_KIND_GALLERY, false, false}, Case{COMMANDER_KIND_LIGHTING, false, false}}) {
        // The walk and document cases use the real objects; for the others a bare commander of
        // that kind is enough, as the menu's context is compared with the kind.
        if (c.kind == COMMANDER_KIND_WALK_VIEW) doc->active = walk;
        else if (c.kind == COMMANDER_KIND_DOCUMENT) doc->active = doc;
        else Activate(c.kind);
        menu->RefreshItems();
        EXPECT_EQ(menu->context, c.kind);
        EXPECT_EQ(Enabled(WALK_MENU_LEVEL), c.level) << c.kind;
        for (int16_t p : {WALK_MENU_STOP, WALK_MENU_PLAY, WALK_MENU_RECORD}) EXPECT_EQ(Enabled(p), c.path) << c.kind;
        // Lens, rendering and sky entries stay enabled in each of the six cases, even where Level
        // and the path entries are off.
        for (int16_t p : {WALK_MENU_WIDE_ANGLE, WALK_MENU_STANDARD, WALK_MENU_TELEPHOTO, WALK_MENU_NORMAL,
                          WALK_MENU_WIREFRAME, WALK_MENU_SKY})
            EXPECT_TRUE(Enabled(p)) << c.kind << " " << p;
    }
}

TEST_F(WalkMenuTest, LensAndPresetMarksFollowThePreferences) {
    auto* nav = Group<O_NavigationPrefs>(PREF_NAVIGATION);
    auto* render = Group<O_RenderPrefs>(PREF_RENDER);
    struct Case {
        int16_t lens;
        int32_t style;
        std::vector<bool> marks;  // wide, standard, tele, normal, wireframe
    };
    // The second and third cases hold values without an entry of their own: lens 50 marks none of
    // the three lenses, and style 2 marks neither Normal nor Wireframe.
    for (const Case& c : {Case{35, 3, {false, true, false, true, false}}, Case{50, 10, {false, false, false, false, true}},
                          Case{135, 2, {false, false, true, false, false}}}) {
        nav->lens = c.lens;
        render->style = c.style;
        menu->RefreshItems();
        std::vector<bool> marks;
        for (int16_t p : {WALK_MENU_WIDE_ANGLE, WALK_MENU_STANDARD, WALK_MENU_TELEPHOTO, WALK_MENU_NORMAL,
                          WALK_MENU_WIREFRAME})
            marks.push_back(Checked(p));
        EXPECT_EQ(marks, c.marks) << c.lens;
    }
}

// The mark in the test's name is the changed state of the preference group, not the tick in the
// menu. After a lens command it reads 0, after a preset it still reads 1.
TEST_F(WalkMenuTest, ALensClearsItsMarkAfterTheNoticeAPresetKeepsIt) {
    auto* nav = Group<O_NavigationPrefs>(PREF_NAVIGATION);
    auto* render = Group<O_RenderPrefs>(PREF_RENDER);
    ASSERT_NE(OpenWalk(), nullptr);
    // Opening the window may leave notices behind, so the list is emptied to let the comparison
    // demand exactly one.
    doc->notices.clear();
    menu->DoCommand(WALK_MENU_TELEPHOTO, 0);
    EXPECT_EQ(nav->lens, 135);
    EXPECT_EQ(nav->GetChanged(), 0);
    EXPECT_EQ(doc->notices, (std::vector<Notice>{{0, 7, 1014, 0}}));
    // No RefreshItems comes between the command and these checks, so DoCommand itself has to move
    // the tick from one lens to the other.
    EXPECT_TRUE(Checked(WALK_MENU_TELEPHOTO));
    EXPECT_FALSE(Checked(WALK_MENU_STANDARD));
    // The Walk View applied the new lens while the mark was set.
    EXPECT_EQ(doc->Observer()->zoomNumerator, 135);

    doc->notices.clear();
    menu->DoCommand(WALK_MENU_WIREFRAME, 0);
    EXPECT_EQ(render->style, 10);
    // A preset writes two preferences together: Wireframe gives style 10 with seeThrough 0, Normal
    // gives style 3 with seeThrough 7.
    EXPECT_EQ(render->seeThrough, 0);
    EXPECT_EQ(render->GetChanged(), 1);
    EXPECT_EQ(doc->notices, (std::vector<Notice>{{0, 7, 1028, 0}}));
    EXPECT_TRUE(Checked(WALK_MENU_WIREFRAME));
    menu->DoCommand(WALK_MENU_NORMAL, 0);
    EXPECT_EQ(render->style, 3);
    EXPECT_EQ(render->seeThrough, 7);
    EXPECT_FALSE(Checked(WALK_MENU_WIREFRAME));

    // Level is posted as a command through the hook. As the list was emptied in SetUp, the
    // comparison also proves that the lens and preset commands before it posted nothing.
    menu->DoCommand(WALK_MENU_LEVEL, 0);
    EXPECT_EQ(g_posted, (std::vector<int32_t>{COMMAND_LEVEL}));
}

TEST_F(WalkMenuTest, PathEntriesPressAndReleaseTheStripButtons) {
    // Without a Walk View: Stop alone is checked.
    menu->DoCommand(WALK_MENU_RECORD, 0);
    EXPECT_TRUE(Checked(WALK_MENU_STOP));
    EXPECT_FALSE(Checked(WALK_MENU_RECORD));

    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_WalkToolStrip* strip = walk->ToolHolder()->Strip();
    O_Observer* o = Observer();
    // The same command that fell back to Stop above now presses the strip's button, which starts
    // the observer's recording and moves the tick.
    menu->DoCommand(WALK_MENU_RECORD, 0);
    EXPECT_EQ(o->recording, 1);
    EXPECT_EQ(GetButtonStateAt(strip, STRIP_RECORD), 1);
    EXPECT_TRUE(Checked(WALK_MENU_RECORD));
    EXPECT_FALSE(Checked(WALK_MENU_STOP));
    // One move while recording leaves one point, and stopping must keep it.
    o->Move(10, 0, 0, 0, 0, 0);
    menu->DoCommand(WALK_MENU_STOP, 0);
    EXPECT_EQ(o->recording, 0);
    EXPECT_EQ(o->PathCount(), 1);
    EXPECT_TRUE(Checked(WALK_MENU_STOP));
    // The marks are the strip's only while the Walk View is active.
    doc->active = walk;
    // The buttons are set directly, behind the menu's back, so that the ticks can change only if
    // RefreshItems reads the strip.
    SetButtonStateAt(strip, STRIP_STOP, 0);
    SetButtonStateAt(strip, STRIP_PLAY, 1);
    menu->RefreshItems();
    EXPECT_TRUE(Checked(WALK_MENU_PLAY));
    EXPECT_FALSE(Checked(WALK_MENU_STOP));
    doc->active = doc;
    // With the document active the strip is not read: Play was released here, yet its tick stays
    // from the previous refresh.
    SetButtonStateAt(strip, STRIP_PLAY, 0);
    menu->RefreshItems();
    EXPECT_TRUE(Checked(WALK_MENU_PLAY));
}

TEST_F(WalkMenuTest, TheSkyColourIsSetOnlyWhenTheDialogIsConfirmed) {
    auto* model = Group<O_ModelPrefs>(PREF_MODEL);
    Colour before = model->sky;
    BuildDeviceList();  // a screen to pick for
    int dialogs = 0;
    // Answering FALSE plays a cancelled dialog. The counter proves that the dialog was opened, so
    // the missing notice is due to the answer.
    AnswerCommonDialogs([&dialogs](const char* kind, void*) -> BOOL {
        ++dialogs;
        return FALSE;
    });
    doc->notices.clear();
    menu->DoCommand(WALK_MENU_SKY, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(doc->notices.empty());
    EXPECT_EQ(model->sky.red, before.red);

    AnswerCommonDialogs([](const char* kind, void* data) -> BOOL {
        if (std::string(kind) != "color") return FALSE;
        // The dialog returns 8 bits a channel and the model keeps 16, with the byte in the upper
        // half: 0x12 becomes 0x1200.
        static_cast<CHOOSECOLOR*>(data)->rgbResult = RGB(0x12, 0x34, 0x56);
        return TRUE;
    });
    // Resets the changed state so that the 1 read after the command can come only from the
    // command.
    model->SetChanged(PREF_UNCHANGED);
    menu->DoCommand(WALK_MENU_SKY, 0);
    EXPECT_EQ(doc->notices, (std::vector<Notice>{{0, 5, 1015, 0}}));
    EXPECT_EQ(model->GetChanged(), 1);
    EXPECT_EQ(model->sky.red, 0x1200);
    EXPECT_EQ(model->sky.green, 0x3400);
    EXPECT_EQ(model->sky.blue, 0x5600);
    // A confirmed colour must reach the document's root object as well as the preferences; two of
    // its colours are sampled, on different channels.
    EXPECT_EQ(doc->Root()->colour0.green, 0x3400);
    EXPECT_EQ(doc->Root()->colour2.blue, 0x5600);
    DestroyDeviceList();
}

TEST_F(WalkMenuTest, TheUninstalledWalkMenuTogglesThePaneAndTheSpeeds) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    // This menu is built by hand and belongs to the test, which destroys it at the end.
    O_WalkViewMenu* view = new O_WalkViewMenu;
    ASSERT_EQ(view->Build(frame, walk), 0);
    ASSERT_EQ(view->ItemCount(), 14);
    auto* nav = Group<O_NavigationPrefs>(PREF_NAVIGATION);
    auto* render = Group<O_RenderPrefs>(PREF_RENDER);
    O_WalkPane* pane = walk->WalkPane();
    // Starts with the option set, so the first command clears it and the second sets it again. The
    // pane wants repeats while the option is clear.
    nav->flags = WALK_BUTTON_DOWN;
    view->DoCommand(VIEW_MENU_BUTTON_DOWN, 0);
    EXPECT_EQ(nav->flags, 0);
    EXPECT_EQ(pane->WantsRepeat(), 1);  // walks with no button held
    view->DoCommand(VIEW_MENU_BUTTON_DOWN, 0);
    EXPECT_EQ(pane->WantsRepeat(), 0);
    view->DoCommand(VIEW_MENU_CROSS_HAIR, 0);
    EXPECT_EQ(pane->TestOptionFlags(WALK_CROSS_HAIR), WALK_CROSS_HAIR);
    struct Speed {
        int16_t position;
        int32_t style, seeThrough;
    };
    // Faster and Normal share style 3 and differ only in seeThrough, 4 against 7, so both values
    // have to be compared.
    for (Speed s : {Speed{VIEW_MENU_FASTER, 3, 4}, Speed{VIEW_MENU_FASTEST, 2, 0}, Speed{VIEW_MENU_NORMAL, 3, 7}}) {
        view->DoCommand(s.position, 0);
        EXPECT_EQ(render->style, s.style);
        EXPECT_EQ(render->seeThrough, s.seeThrough);
        view->RefreshItems();
        EXPECT_NE(view->IsItemChecked(s.position), 0);
    }
    // The ratio is put into the preferences with its switch off; the command must carry it over to
    // the pane.
    nav->aspect[0] = 4;
    nav->aspect[1] = 3;
    nav->aspectSwitch = 0;
    view->DoCommand(VIEW_MENU_ASPECT, 0);
    EXPECT_EQ(pane->aspect[0], 4);
    view->DoCommand(VIEW_MENU_RECORD, 0);
    EXPECT_EQ(walk->PathMode(), PATH_RECORDING);
    view->RefreshItems();
    EXPECT_NE(view->IsItemChecked(VIEW_MENU_RECORD), 0);
    EXPECT_TRUE(GetMenuItemFlags(view->Item(VIEW_MENU_PLAY)) & MENU_ITEM_ENABLED);
    // The same entry opens the full screen window and closes it again, leaving the pointer null.
    view->DoCommand(VIEW_MENU_FULL_SCREEN, 0);
    EXPECT_NE(pane->fullScreenWindow, nullptr);
    view->DoCommand(VIEW_MENU_FULL_SCREEN, 0);
    EXPECT_EQ(pane->fullScreenWindow, nullptr);
    // In the gallery window the path entries are off.
    walk->SetKind(COMMANDER_KIND_GALLERY);
    view->RefreshItems();
    EXPECT_FALSE(GetMenuItemFlags(view->Item(VIEW_MENU_PLAY)) & MENU_ITEM_ENABLED);
    // Gives the window its own kind back before the fixture closes it.
    walk->SetKind(COMMANDER_KIND_WALK_VIEW);
    view->Destroy();
}

}  // namespace
