// Button lists: layout, hit testing, items and flyouts, the mouse steps and
// the cell looks, on pixels of a shown pane.
#include "app/button_list.h"

#include "app/button_pane.h"
#include "framework_fixture.h"

namespace {

// Builds button lists, lays them out into a Rect and reads the cells back, or calls the click,
// track and release steps in the order a held mouse would give them. Lists kept in the fixture's
// vector are deleted in TearDown, while a list handed to a pane's SetButtons belongs to that pane
// and must stay out of the vector. The pixel fixture adds a shown window, so that painted cells
// can be read back from the screen. The flyout timer, the flyout opener and the open counter live
// outside the lists, so a test that depends on one sets it first.
class ButtonListTest : public FrameworkTest {
protected:
    void TearDown() override {
        // Flyouts made by NewList are in this vector too, so each is deleted here in its own right
        // and not through the button it hangs on.
        for (O_ButtonList* l : lists) DeleteButtonList(l);
        lists.clear();
        // An opener installed by one test would otherwise stay in force for the tests after it.
        SetFlyoutOpener(nullptr);
        FrameworkTest::TearDown();
    }
    // A positive column count makes a grid, a negative one makes rows that share the width of the
    // caller's rect. Glyph 1 is a spacer and glyph 2 a separator; the others used here are
    // ordinary buttons. The list is kept for TearDown, so it must not be given to a pane that will
    // own it.
    O_ButtonList* NewList(int16_t columns, std::initializer_list<int> glyphs) {
        O_ButtonList* list = new O_ButtonList;
        ResetButtonList(list, columns);
        for (int g : glyphs) AddButton(list, uint8_t(g));
        lists.push_back(list);
        return list;
    }
    std::vector<O_ButtonList*> lists;
};

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }

TEST_F(ButtonListTest, AGridOfFiveColumnsWithSevenButtonsHasTwoRows) {
    O_ButtonList* list = NewList(5, {39, 38, 37, 36, 35, 57, 85});
    Rect r = {0, 0, 0, 0};
    // Cells are 25 by 23, so five columns end at 5 * 25 = 125 and two rows at 2 * 23 = 46. The
    // rect goes in as zeros and comes back holding these bounds.
    LayoutButtons(list, &r, nullptr);
    EXPECT_EQ(list->rows, 2);
    EXPECT_EQ(r.right, 125);
    EXPECT_EQ(r.bottom, 46);
    Rect sixth;
    // Indexes count from 0: with five columns, index 5 is row 1, column 0, hence left 0 and top
    // 23.
    GetButtonRectAt(list, 5, &sixth);
    EXPECT_EQ(sixth.left, 0);
    EXPECT_EQ(sixth.top, 23);
    // An offset moves the cells but not the bounds.
    Point offset{3, 3};
    LayoutButtons(list, &r, &offset);
    GetButtonRectAt(list, 0, &sixth);
    EXPECT_EQ(sixth.left, 3);
    EXPECT_EQ(r.right, 125);
}

TEST_F(ButtonListTest, ASpacerIsHalfACellAndMovesTheRestOfItsRowLeft) {
    O_ButtonList* list = NewList(4, {39, 1, 38, 37, 36});
    Rect r = {0, 0, 0, 0};
    LayoutButtons(list, &r, nullptr);
    Rect spacer, after, nextRow;
    GetButtonRectAt(list, 1, &spacer);
    GetButtonRectAt(list, 2, &after);
    // The spacer still uses up one of the four columns, so index 4 is the first cell of the second
    // row.
    GetButtonRectAt(list, 4, &nextRow);
    EXPECT_EQ(spacer.left, 25);
    // Half of 25 is cut to 12, so the spacer runs from 25 to 37. The next cell starts at that
    // edge, which moves it 13 pixels left of its usual 50.
    EXPECT_EQ(spacer.right, 37);
    EXPECT_EQ(after.left, 37);  // 50 less half a cell
    EXPECT_EQ(nextRow.left, 0);  // the count starts again in each row
}

TEST_F(ButtonListTest, ALastSeparatorInAGridStretchesToTheCallersEdge) {
    O_ButtonList* list = NewList(3, {39, 2});
    // The right edge of 200 is an input here. Three plain columns would end at 75, but the closing
    // separator runs on to two pixels past the caller's edge, and the returned bounds follow it to
    // 202.
    Rect r = {0, 0, 200, 0};
    LayoutButtons(list, &r, nullptr);
    Rect sep;
    GetButtonRectAt(list, 1, &sep);
    EXPECT_EQ(sep.right, 202);
    EXPECT_EQ(r.right, 202);
}

TEST_F(ButtonListTest, RowModeSharesTheWidthAndGivesTheRemainderToASpacerOrTheLast) {
    O_ButtonPane* pane = new O_ButtonPane;
    pane->Init(0);
    struct Case {
        std::initializer_list<int> glyphs;
        int16_t widths[3];
    } cases[] = {{{39, 38, 37}, {33, 33, 34}}, {{1, 38, 37}, {34, 33, 33}}};
    for (const Case& c : cases) {
        // With -3, three cells share the width: 100 / 3 = 33 with 1 pixel left over. In the first
        // case the last cell gets it and becomes 34 wide, in the second the spacer at index 0
        // does.
        O_ButtonList* list = NewList(-3, c.glyphs);
        // Row mode needs an owner pane; without one the layout returns with the cells untouched.
        list->ownerPane = pane;
        Rect r = {0, 10, 100, 50};
        LayoutButtons(list, &r, nullptr);
        for (int i = 0; i < 3; ++i) {
            Rect cell;
            GetButtonRectAt(list, i, &cell);
            EXPECT_EQ(Width(cell), c.widths[i]) << i;
        }
        // The top handed in stays at 10, while the bottom of 50 is replaced by the height of the
        // single row.
        EXPECT_EQ(r.top, 10);
        EXPECT_EQ(r.bottom, 23);  // the cells start at y = 0
        // The list outlives the pane, since TearDown deletes it later, so the link is cut before
        // the pane goes and no pointer to a destroyed pane is left behind.
        list->ownerPane = nullptr;
    }
    pane->Destroy();
}

TEST_F(ButtonListTest, ASeparatorInRowModeIsAFourPixelRowAcrossTheWidth) {
    O_ButtonPane* pane = new O_ButtonPane;
    pane->Init(0);
    O_ButtonList* list = NewList(-2, {39, 2, 38, 37});
    list->ownerPane = pane;
    Rect r = {0, 0, 80, 0};
    // Button 39 is alone in its row and takes all 80 pixels. The separator fills 23 to 27, and the
    // last two buttons share the next row at 80 / 2 = 40 each, which ends at 27 + 23 = 50.
    LayoutButtons(list, &r, nullptr);
    Rect first, sep, next;
    GetButtonRectAt(list, 0, &first);
    GetButtonRectAt(list, 1, &sep);
    GetButtonRectAt(list, 2, &next);
    EXPECT_EQ(Width(first), 80);  // the row ends before the separator
    EXPECT_EQ(sep.top, 23);
    EXPECT_EQ(sep.bottom, 27);
    EXPECT_EQ(Width(sep), 80);
    EXPECT_EQ(next.top, 27);
    EXPECT_EQ(Width(next), 40);
    EXPECT_EQ(r.bottom, 50);
    list->ownerPane = nullptr;
    pane->Destroy();
}

TEST_F(ButtonListTest, RowModeWithoutAnOwnerPaneLaysNothingOut) {
    O_ButtonList* list = NewList(-3, {39});
    Rect r = {0, 0, 90, 0};
    LayoutButtons(list, &r, nullptr);
    Rect cell;
    GetButtonRectAt(list, 0, &cell);
    // The cell still has its zero rect and the caller's right edge of 90 has not been changed.
    EXPECT_EQ(cell.right, 0);
    EXPECT_EQ(r.right, 90);
}

TEST_F(ButtonListTest, HitTestingIncludesEdgesAndSkipsMarksAndNegativePoints) {
    O_ButtonList* list = NewList(3, {39, 1, 38});
    Rect r = {0, 0, 0, 0};
    LayoutButtons(list, &r, nullptr);
    // The cells lie at x 0 to 25, 25 to 37 (the spacer) and 37 to 62, all 23 high. The bottom edge
    // counts, so (40, 23) hits index 2, while (38, 24) is one pixel too low. The spacer has a rect
    // but still answers -1.
    struct Case {
        Point p;
        int16_t index;
    } cases[] = {{{0, 0}, 0},   {{25, 10}, 0},  // a shared edge: the first item wins
                 {{30, 10}, -1},                 // the spacer
                 {{40, 23}, 2}, {{38, 24}, -1}, {{-1, 5}, -1}, {{5, -1}, -1}};
    for (const Case& c : cases) EXPECT_EQ(HitTestButtons(list, c.p), c.index) << c.p.x << "," << c.p.y;
}

TEST_F(ButtonListTest, ChangesMarkItemsDirtyAndTheStateOnlyWhenItDiffers) {
    O_ButtonList* list = NewList(2, {39});
    ButtonItem* item = list->ItemAt(0);
    // Cleared by hand, so that the flag afterwards shows only what the next call did.
    item->dirty = 0;
    // The state is 0 already, so this call must not ask for a repaint.
    SetButtonState(item, 0);
    EXPECT_EQ(item->dirty, 0);
    SetButtonStateAt(list, 0, 2);
    EXPECT_EQ(item->dirty, 1);
    EXPECT_EQ(GetButtonStateAt(list, 0), 2);
    static const char help[] = "Draws";
    // The value is an integer wide enough for a pointer, and here it carries the address of a help
    // text. The text is static, so the address stays good for as long as the list holds it.
    SetButtonValueAt(list, 0, uintptr_t(help));
    EXPECT_EQ(GetButtonValueAt(list, 0), uintptr_t(help));
    // Outside the list: nothing, and zeros back.
    SetButtonGlyphAt(list, 5, 40);
    EXPECT_EQ(GetButtonGlyphAt(list, 5), 0);
    EXPECT_EQ(list->Remove(0), ARRAY_OK);
    EXPECT_EQ(list->Count(), 0);
    // The list is empty by now, so index 0 is out of range and is refused with an error code.
    EXPECT_EQ(list->Remove(0), ARRAY_BAD_INDEX);
}

TEST_F(ButtonListTest, CellSizeChangesOnlyWithTheFlag) {
    O_ButtonList* list = NewList(2, {});
    EXPECT_EQ(list->cellHeight, 23);
    list->cellWidth = 7;
    list->SetCellSize(1);
    EXPECT_EQ(list->cellWidth, 7);
    // A zero flag writes both sizes, so the 7 goes back to 25 and the height of 23 that a reset
    // list starts with becomes 18. The nonzero flag above left the 7 in place.
    list->SetCellSize(0);
    EXPECT_EQ(list->cellWidth, 25);
    EXPECT_EQ(list->cellHeight, 18);
}

TEST_F(ButtonListTest, AFlyoutShowsItsLastSelectedEntryOrItsFirst) {
    O_ButtonList* flyout = NewList(1, {35, 36, 37});
    static const char help[] = "three";
    SetButtonValueAt(flyout, 1, uintptr_t(help));
    O_ButtonList* list = NewList(1, {50});
    // No flyout entry is selected yet, so the button trades its own glyph 50 for that of the first
    // entry, 35.
    SetButtonFlyoutAt(list, 0, flyout);
    EXPECT_EQ(GetButtonGlyphAt(list, 0), 35);
    // Entry 1 is selected before entry 0 on purpose: the last selected entry is the one with the
    // highest index, not the one selected most recently.
    SetButtonStateAt(flyout, 1, 1);
    SetButtonStateAt(flyout, 0, 1);
    // Attaching the flyout again makes the button take up the new selection, its value as well as
    // its glyph.
    SetButtonFlyoutAt(list, 0, flyout);
    EXPECT_EQ(GetButtonGlyphAt(list, 0), 36);
    EXPECT_EQ(GetButtonValueAt(list, 0), uintptr_t(help));
}

TEST_F(ButtonListTest, CyclingWrapsAfterTheLastEntry) {
    O_ButtonList* flyout = NewList(1, {35, 36});
    O_ButtonList* list = NewList(1, {50});
    SetButtonFlyoutAt(list, 0, flyout);
    ButtonItem* item = list->ItemAt(0);
    // The choice goes from 0 to 1, and the second call takes it to (1 + 1) modulo 2 = 0.
    CycleFlyoutChoice(item);
    EXPECT_EQ(item->flyoutChoice, 1);
    EXPECT_EQ(item->glyph, 36);
    CycleFlyoutChoice(item);
    EXPECT_EQ(item->flyoutChoice, 0);
    EXPECT_EQ(item->glyph, 35);
    // The flyout's own states follow the choice: the entry left behind is deselected, so one entry
    // stays selected.
    EXPECT_EQ(GetButtonStateAt(flyout, 0), 1);
    EXPECT_EQ(GetButtonStateAt(flyout, 1), 0);
}

// An empty flyout would be read past its end and cycled modulo zero; a
// choice left beyond a list that shrank would index past it.
TEST_F(ButtonListTest, AnEmptyOrShrunkenFlyoutIsReadSafely) {
    O_ButtonList* empty = NewList(1, {});
    O_ButtonList* list = NewList(1, {50});
    ButtonItem* item = list->ItemAt(0);
    // Attaching an empty list is refused: the item keeps a null flyout and its own glyph.
    SetButtonFlyout(item, empty);
    EXPECT_EQ(item->flyout, nullptr);
    EXPECT_EQ(item->glyph, 50);
    item->flyout = empty;  // attached by hand, then emptied
    CycleFlyoutChoice(item);
    EXPECT_EQ(item->glyph, 50);
    // A result of 0 means that no entry was picked, so the caller has no change to act on.
    EXPECT_EQ(OpenFlyout(item, 1, 0), 0);

    O_ButtonList* flyout = NewList(1, {35, 36, 37});
    SetButtonFlyout(item, flyout);
    item->flyoutChoice = 2;
    // Removing from the high end first keeps index 1 valid for the second call. One entry is left,
    // while the stored choice is still 2.
    flyout->Remove(2);
    flyout->Remove(1);
    CycleFlyoutChoice(item);  // counts as choice 0, then wraps to 0
    EXPECT_EQ(item->flyoutChoice, 0);
    EXPECT_EQ(item->glyph, 35);
}

// Chosen, Release and Repeat as a derived strip sees them.
class RecordingList : public O_ButtonList {
public:
    // None of the three overrides calls the base, so the log holds just the calls the list makes
    // to its hooks, in their order.
    void Chosen(int16_t index, int32_t flags) override { log.push_back("chosen " + std::to_string(index)); }
    // The item under the mouse comes first, then the pressed one, and -1 stands for no item. Thus
    // "release -1 0" is a press on item 0 that was let go outside every button.
    void Release(int16_t under, int16_t pressed, int32_t) override {
        log.push_back("release " + std::to_string(under) + " " + std::to_string(pressed));
    }
    void Repeat(int16_t previous, int32_t) override { log.push_back("repeat " + std::to_string(previous)); }
    std::vector<std::string> log;
};

// A global, because the opener is a plain function with no object to count in. A test that reads
// it has to set it to 0 first.
int OpenCount = 0;
// Takes the place of the real pop-up: it changes the glyph and returns 1 for a changed choice,
// after which the tracking step calls Chosen.
int16_t FakeOpen(ButtonItem* item, int16_t, int16_t) {
    ++OpenCount;
    item->glyph = 36;
    return 1;
}

TEST_F(ButtonListTest, AClickTogglesAndCallsChosenAndAMissDoesNothing) {
    // Built by hand because NewList makes a plain O_ButtonList, but still put in the vector for
    // TearDown.
    RecordingList* list = new RecordingList;
    ResetButtonList(list, 2);
    AddButton(list, 39);
    lists.push_back(list);
    // A value other than the idle -1, so that the reset can be seen. The click resets the timer
    // even though it misses every button.
    FlyoutTimer = 5;
    ClickButton(list, -1, -1, 0, 8);
    EXPECT_EQ(FlyoutTimer, -1);
    EXPECT_TRUE(list->log.empty());
    ClickButton(list, 0, 0, 0, 8);
    EXPECT_EQ(GetButtonStateAt(list, 0), 1);
    ClickButton(list, 0, 0, 0, 8);
    EXPECT_EQ(GetButtonStateAt(list, 0), 0);
    // Chosen is called when the click switches the item off as well as on, and the miss before
    // them added no line.
    EXPECT_EQ(list->log, (std::vector<std::string>{"chosen 0", "chosen 0"}));
    ReleaseButton(list, -1, 0, 0, 8);
    EXPECT_EQ(list->log.back(), "release -1 0");
}

TEST_F(ButtonListTest, TrackingIsRadioAndAFlyoutOpensAfterMoreThanThirtyTicks) {
    RecordingList* list = new RecordingList;
    ResetButtonList(list, 3);
    AddButton(list, 39);
    AddButton(list, 50);
    AddButton(list, 38);
    lists.push_back(list);
    O_ButtonList* flyout = NewList(1, {35, 36});
    SetButtonFlyoutAt(list, 1, flyout);
    SetFlyoutOpener(FakeOpen);
    OpenCount = 0;

    // Selected beforehand, to show that tracking onto item 0 takes the selection away from item 2.
    SetButtonStateAt(list, 2, 1);
    // The arguments after the list are the item under the mouse, the previous one and the pressed
    // one. The previous item is -1 on the first step, and it is what Repeat receives.
    TrackButtons(list, 0, -1, 0, MOUSE_BUTTON, 8);
    EXPECT_EQ(GetButtonStateAt(list, 0), 1);
    EXPECT_EQ(GetButtonStateAt(list, 2), 0);
    EXPECT_EQ(list->log.back(), "repeat -1");

    // A hundred ticks pass before the mouse reaches the flyout button. They must not count towards
    // its delay, which starts with the next call.
    driver::StepClock(16 * 100);
    TrackButtons(list, 1, 0, 1, MOUSE_BUTTON, 8);  // the timer starts
    EXPECT_EQ(GetButtonStateAt(list, 0), 0);
    EXPECT_EQ(GetButtonStateAt(list, 1), 1);
    // Each tick is 16 units of the clock. Exactly 30 ticks is still too early; the single tick
    // added below makes 31 and opens the flyout.
    driver::StepClock(16 * 30);
    TrackButtons(list, 1, 1, 1, MOUSE_BUTTON, 8);
    EXPECT_EQ(OpenCount, 0);
    driver::StepClock(16);
    TrackButtons(list, 1, 1, 1, MOUSE_BUTTON, 8);
    EXPECT_EQ(OpenCount, 1);
    EXPECT_EQ(list->log.back(), "chosen 1");

    // A change of button restarts the timer.
    TrackButtons(list, 1, 1, 1, MOUSE_BUTTON, 8);
    driver::StepClock(16 * 20);
    TrackButtons(list, 0, 1, 1, MOUSE_BUTTON, 8);
    TrackButtons(list, 1, 0, 1, MOUSE_BUTTON, 8);
    // The mouse has spent 20 + 20 = 40 ticks in all, but only 20 since it came back from item 0,
    // so the flyout must not open a second time.
    driver::StepClock(16 * 20);
    TrackButtons(list, 1, 1, 1, MOUSE_BUTTON, 8);
    EXPECT_EQ(OpenCount, 1);
}

TEST_F(ButtonListTest, SelectingExclusivelyDeselectsOnlyTheFirstSelectedItem) {
    O_ButtonList* list = NewList(3, {39, 38, 37});
    SetButtonStateAt(list, 0, 1);
    SetButtonStateAt(list, 1, 1);
    // The search for an old selection stops at the first one it finds, item 0, and item 1 stays
    // selected beside item 2. A caller that needs a single selected item must start with no more
    // than one.
    SelectButtonExclusive(list, 2);
    EXPECT_EQ(GetButtonStateAt(list, 0), 0);
    EXPECT_EQ(GetButtonStateAt(list, 1), 1);
    EXPECT_EQ(GetButtonStateAt(list, 2), 1);
}

// ---- Pixels -------------------------------------------------------------------------------------

class ButtonPixelsTest : public ButtonListTest {
protected:
    // A button pane showing the list in a shown window at (20, 20).
    O_ButtonPane* ShowList(O_ButtonList* list) {
        TestFrame* f = NewFrame();
        window = NewWindow(f, Rect{20, 20, 220, 140}, WF_PALETTE_PLAIN);
        O_ButtonPane* pane = new O_ButtonPane;
        pane->Init(0);
        pane->SetAnchor(nullptr, ALIGN_BOUNDS);
        // The pane owns the list from here on, so a list made by NewList would be deleted twice.
        pane->SetButtons(list);
        window->AddPane(pane);
        window->Show();
        pane->Update(UPDATE_PAINT);
        return pane;
    }
    // The point is given in the pane's client coordinates and converted, because the driver reads
    // screen pixels. The mask keeps the three colour bytes, so the result compares equal to an RGB
    // value.
    COLORREF At(O_ButtonPane* pane, int x, int y) {
        POINT p{int16_t(x), int16_t(y)};
        ClientToScreen(pane->Handle(), &p);
        return driver::Pixel(p.x, p.y) & 0xFFFFFF;
    }
    O_Window* window = nullptr;
};

constexpr COLORREF GREY_C0 = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF GREY_B0 = RGB(0xB0, 0xB0, 0xB0);
constexpr COLORREF GREY_80 = RGB(0x80, 0x80, 0x80);
constexpr COLORREF WHITE_FF = RGB(0xFF, 0xFF, 0xFF);

TEST_F(ButtonPixelsTest, ABevelledGridShowsRaisedAndPressedCellsWithTheirGlyphs) {
    O_ButtonList* list = new O_ButtonList;
    ResetButtonList(list, 5);
    // The first five glyphs fill row one. In row two the spacer takes 0 to 12, glyph 57 takes 12
    // to 37 and glyph 101, at index 7, takes 37 to 62.
    for (int g : {39, 38, 37, 36, 35, 1, 57, 101}) AddButton(list, uint8_t(g));
    // The flyout comes from NewList, unlike the list that shows it, because the pane deletes only
    // its own list and TearDown has to delete this one.
    O_ButtonList* flyout = NewList(1, {35, 36});
    SetButtonFlyoutAt(list, 7, flyout);
    SetButtonStateAt(list, 1, 1);
    O_ButtonPane* pane = ShowList(list);  // the pane owns the list
    ASSERT_TRUE(pane->Handle());

    // Cell 0 (0, 0, 25, 23), raised: the frame round (-1, -1, 25, 23), light
    // top and left edges, dark right and bottom ones, the face.
    EXPECT_EQ(At(pane, 24, 10), 0u);
    EXPECT_EQ(At(pane, 10, 22), 0u);
    EXPECT_EQ(At(pane, 10, 0), WHITE_FF);
    EXPECT_EQ(At(pane, 0, 10), WHITE_FF);
    EXPECT_EQ(At(pane, 23, 10), GREY_80);
    EXPECT_EQ(At(pane, 10, 21), GREY_80);
    EXPECT_EQ(At(pane, 2, 2), GREY_C0);
    // Cell 1 (25, 0, 50, 23), pressed: dark top and left, its face.
    EXPECT_EQ(At(pane, 25, 10), GREY_80);
    EXPECT_EQ(At(pane, 30, 0), GREY_80);
    EXPECT_EQ(At(pane, 27, 2), GREY_B0);
    // The spacer of the second row is a flat pressed cell (0, 23, 12, 46).
    EXPECT_EQ(At(pane, 5, 30), GREY_B0);
    // The glyph of cell 0 has ink, black on the face.
    int ink = 0, face = 0;
    // The scan stays inside the bevel and the black frame, which would otherwise be counted as
    // ink.
    for (int y = 2; y < 21; ++y)
        for (int x = 2; x < 23; ++x) {
            COLORREF c = At(pane, x, y);
            ink += c == 0;
            face += c == GREY_C0;
        }
    EXPECT_GT(ink, 10);
    EXPECT_GT(face, 100);
    // The flyout mark of the last cell (37, 23, 62, 46), tall (t = 1): the
    // stroke k at x = 62 - (k + 3) runs from y = 41 - k up to 41 + k, its end
    // left out, so the k = 0 stroke paints nothing.
    EXPECT_EQ(At(pane, 59, 41), GREY_C0);
    // Stroke k = 1 lies at x = 62 - 4 = 58 and covers y = 40 and 41. Stroke k = 2 lies at x = 57
    // and covers 39 to 42.
    EXPECT_EQ(At(pane, 58, 40), 0u);
    EXPECT_EQ(At(pane, 58, 41), 0u);
    EXPECT_EQ(At(pane, 58, 42), GREY_C0);
    EXPECT_EQ(At(pane, 57, 39), 0u);
    EXPECT_EQ(At(pane, 57, 42), 0u);
    EXPECT_EQ(At(pane, 57, 43), GREY_C0);
}

TEST_F(ButtonPixelsTest, DrawBevelEdgesFollowTheColourTable) {
    O_ButtonList* list = new O_ButtonList;
    ResetButtonList(list, 1);
    AddButton(list, GLYPH_BLANK);
    O_ButtonPane* pane = ShowList(list);
    // DrawBevel takes no pane, so the pane has to be made the drawing target around the call.
    pane->BeginDraw();
    DrawBevel(Rect{3, 3, 20, 20}, RaisedBevel);
    pane->EndDraw();
    // The corner points settle which edge owns each corner: the top edge keeps (18, 3) light, and
    // the bottom edge has both (18, 18) and (3, 18) dark.
    struct Case {
        int x, y;
        COLORREF colour;
    } cases[] = {{2, 2, 0},         {19, 19, 0},        {2, 10, 0},          // the frame round (2, 2, 20, 20)
                 {3, 3, WHITE_FF},  {18, 3, WHITE_FF},                       // top edge, l .. r - 2
                 {18, 4, GREY_80},  {18, 17, GREY_80},                       // right edge
                 {18, 18, GREY_80}, {3, 18, GREY_80},                        // bottom edge
                 {3, 17, WHITE_FF}, {3, 4, WHITE_FF},                        // left edge
                 {4, 4, GREY_C0},   {17, 17, GREY_C0}};                      // face (4, 4, 18, 18)
    for (const Case& c : cases) EXPECT_EQ(At(pane, c.x, c.y), c.colour) << c.x << "," << c.y;
}

}  // namespace

namespace {

// The flyout pops up as a pane of its own; the held mouse picks an entry
// there and the release ends it.
TEST_F(ButtonPixelsTest, AnOpenedFlyoutTakesTheEntryPickedInItsPopUp) {
    O_ButtonList* flyout = NewList(1, {35, 36, 37});
    static const char help[] = "hexagon";
    SetButtonValueAt(flyout, 1, uintptr_t(help));
    O_ButtonList* list = new O_ButtonList;
    ResetButtonList(list, 2);
    AddButton(list, 50);
    AddButton(list, 39);
    SetButtonFlyoutAt(list, 0, flyout);
    O_ButtonPane* pane = ShowList(list);
    ButtonItem* item = list->ItemAt(0);

    // The flyout's cells lie at (3, 3) .. (28, 26) and (3, 26) .. (28, 49)
    // inside the bevel.
    POINT at{0, 0};
    HWND popUp = 0;
    int steps = 0;
    // OpenFlyout returns only with the choice made, so the script has to be in place before it and
    // queues the mouse input during that call.
    driver::SetScript([&] {
        ++steps;
        // Only the first call acts. Later ones return false, as there is no more input to give.
        if (steps == 1) {
            popUp = FindWindow(nullptr, "Pop Up");
            if (!popUp) return false;
            POINT p{15, 10};  // on the first entry
            ClientToScreen(ChildWindowFromPoint(popUp, p) ? ChildWindowFromPoint(popUp, p) : popUp, &p);
            at = p;
            // Queued at once: the pop-up's tracking reads them while the
            // button is held.
            driver::MouseDown(at.x, at.y);
            // From y = 10 the move of 27 leads to 37, which is inside the second cell's 26 to 49.
            driver::MouseMove(at.x, at.y + 27);  // held on to the second
            driver::MouseUp(at.x, at.y + 27);
            return true;
        }
        return false;
    });
    pane->BeginDraw();
    int16_t changed = OpenFlyout(item, 1, 0);
    pane->EndDraw();
    // The script refers to local variables of this test, so it is removed before they go out of
    // scope.
    driver::SetScript(nullptr);
    ASSERT_NE(popUp, HWND(0));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(item->glyph, 36);
    EXPECT_EQ(item->flyoutChoice, 1);
    EXPECT_EQ(item->value, uintptr_t(help));
    // The flyout outlives the pop-up and TearDown deletes it later, so it must not keep a pointer
    // to the closed pane.
    EXPECT_EQ(flyout->ownerPane, nullptr);  // taken back from the pop-up
    EXPECT_EQ(GetButtonStateAt(flyout, 0), 0);  // radio: one entry ends selected
    EXPECT_EQ(GetButtonStateAt(flyout, 1), 1);
    EXPECT_EQ(GetButtonStateAt(flyout, 2), 0);
    EXPECT_EQ(FindWindow(nullptr, "Pop Up"), HWND(0));
}

}  // namespace
