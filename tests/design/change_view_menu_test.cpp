// The Design View's "Change View" menu: its entries, the codes they post
// and the check on the view shown.
#include "tests/design/design_pane_fixture.h"

#include "design/change_view_menu.h"

using namespace design_pane_test;

namespace {

using ChangeViewMenuTest = DesignPaneTest;

TEST_F(ChangeViewMenuTest, TheEntriesPostTheViewCodes) {
    O_ChangeViewMenu* menu = pane->changeViewMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->title, "Change View");
    const struct {
        const char* text;
        uint32_t code;
    } rows[] = {{"Top", MakeTag("VTOP")},   {"Bottom", MakeTag("VBOT")}, {"Front", MakeTag("VFRN")},
                {"Back", MakeTag("VBAK")},  {"Right", MakeTag("VRIT")},  {"Left", MakeTag("VLFT")},
                {"Opposite", MakeTag("VOPP")}};
    ASSERT_EQ(menu->ItemCount(), 7);
    // Menu items count from 1 and the rows from 0, hence the i - 1 below.
    for (int16_t i = 1; i <= 7; ++i) {
        EXPECT_STREQ(menu->Item(i)->text, rows[i - 1].text) << i;
        EXPECT_EQ(ChangeViewCode(i), rows[i - 1].code) << i;
        // Each code is one the pane answers.
        EXPECT_EQ(pane->HandleEvent(int32_t(ChangeViewCode(i)), 0), 1) << i;
    }
    // Numbers on either side of the seven entries have no code and give 0.
    EXPECT_EQ(ChangeViewCode(0), 0u);
    EXPECT_EQ(ChangeViewCode(8), 0u);
}

TEST_F(ChangeViewMenuTest, TheViewShownIsChecked) {
    O_ChangeViewMenu* menu = pane->changeViewMenu;
    ASSERT_NE(menu, nullptr);
    for (int16_t view = VIEW_TOP; view <= VIEW_LEFT; ++view) {
        pane->view->SetViewCode(view);
        // Changing the view's code comes first, because RefreshItems sets the marks from the view
        // shown at that moment.
        menu->RefreshItems();
        // The view codes match the item numbers, so VIEW_TOP checks item 1. The other items are
        // tested too, which catches a mark left over from the view before.
        for (int16_t i = 1; i <= 7; ++i) EXPECT_EQ(menu->IsItemChecked(i) != 0, i == view) << view << " " << i;
    }
}

}  // namespace
