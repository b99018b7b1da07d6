// List panes: rows laid out and scrolled, selection by mouse and keys,
// dragging rows to another place, and the name list's long press, commands
// and framed look, on a shown pane.
#include "app/list_pane.h"

#include "app/commander.h"
#include "framework_fixture.h"

namespace {

std::vector<std::string>* Log = nullptr;

// A row that paints a black bar at its left and records its clicks.
class TestRow : public O_NamedListItem {
public:
    void Draw() override {
        Rect r = {0, 0, 500, 0};
        RowRect(&r);
        SetForeColor(Colour{0, 0, 0});
        SetFillPattern(FILL_SOLID);
        PaintRect(Rect{2, int16_t(r.top + 2), 6, int16_t(r.bottom - 2)});
        SetForeColor(Colour{0xFFFF, 0, 0});  // left behind for the inversion
    }
    void Click(Point p, int32_t flags) override {
        if (Log) Log->push_back(std::string("click ") + name);
    }
    void Destroy() override {
        if (Log) Log->push_back(std::string("gone ") + name);
        O_NamedListItem::Destroy();
    }
};

class RenamingList : public O_NameListPane {
public:
    void Rename(Point p, int32_t) override {
        renames.push_back(p);
    }
    std::vector<Point> renames;
};

class LayoutCommander : public O_Commander {
public:
    void Layout(int16_t part, Rect* rect, int16_t) override {
        parts.push_back(part);
        *rect = Rect{0, 0, 150, 130};
    }
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t) override {
        casts.push_back({type, reason});
    }
    std::vector<int16_t> parts;
    std::vector<std::pair<int16_t, int16_t>> casts;
};

class ListPaneTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Log = &log;
    }
    void TearDown() override {
        Log = nullptr;
        FrameworkTest::TearDown();
    }
    // The pane with n rows "0", "1", ... in a shown window whose client area
    // is 200 x 130.
    template <class P = O_ListPane>
    P* Show(int n) {
        P* pane = new P;
        pane->Init(0);
        for (int i = 0; i < n; ++i) {
            TestRow* row = new TestRow;
            row->SetName(std::to_string(i).c_str());
            pane->AddItem(row);
        }
        TestFrame* f = NewFrame();
        window = NewWindow(f, Rect{20, 20, 220, 150}, WF_PALETTE_PLAIN);
        window->AddPane(pane);
        window->Show();
        pane->Update(UPDATE_PAINT);
        return pane;
    }
    COLORREF At(O_Pane* pane, int x, int y) {
        POINT p{int16_t(x), int16_t(y)};
        ClientToScreen(pane->Handle(), &p);
        return driver::Pixel(p.x, p.y) & 0xFFFFFF;
    }
    std::vector<std::string> log;
    O_Window* window = nullptr;
};

constexpr int32_t CTRL = MOUSE_CTRL, SHIFT = MOUSE_SHIFT;

TEST_F(ListPaneTest, ANewListSelectsIndexZeroAndAnEmptyOneIgnoresSelection) {
    O_ListPane* pane = new O_ListPane;
    pane->Init(0);
    EXPECT_EQ(pane->selectedIndex, 0);
    EXPECT_EQ(pane->SelectedItem(), nullptr);
    EXPECT_EQ(pane->Select(3), 0);
    EXPECT_EQ(pane->DeleteSelected(), 0);
    EXPECT_TRUE(pane->vBar != nullptr);  // whatever flags were given
    pane->MouseDown(Point{5, 5}, 0);
    pane->Destroy();
}

TEST_F(ListPaneTest, APaneOf130PixelsShowsTenRowsAndScrollsFifteenWithTwentyFive) {
    O_ListPane* pane = Show(25);
    ASSERT_EQ(pane->visible.bottom - pane->visible.top, 130);
    pane->ComputeScrollRange();
    EXPECT_EQ(pane->vMinimum, 0);
    EXPECT_EQ(pane->vMaximum, 15);
    pane->BeginDraw();
    pane->LayoutItems(20, UPDATE_PAINT);  // moved back by the excess
    EXPECT_EQ(pane->firstRow, 15);
    EXPECT_EQ(pane->lastRow, 24);
    EXPECT_EQ(pane->ItemAt(15)->position, 13);
    EXPECT_EQ(pane->ItemAt(24)->position, 130);
    // Scrolling: last = h / 13 + f + 0.5 rounded down, 10 + 3 here.
    pane->LayoutItems(3, UPDATE_SCROLL);
    EXPECT_EQ(pane->firstRow, 3);
    EXPECT_EQ(pane->lastRow, 13);
    EXPECT_EQ(pane->ItemAt(14)->position, ROW_HIDDEN);  // left the view towards the end
    pane->EndDraw();
}

TEST_F(ListPaneTest, SelectionIsDrawnInvertedWhateverColourTheRowLeft) {
    O_ListPane* pane = Show(5);
    pane->BeginDraw();
    pane->SelectAndRedraw(1);
    EXPECT_EQ(At(pane, 100, 19), 0u);                   // row 1 (13 .. 26) inverted white
    EXPECT_EQ(At(pane, 4, 19), 0xFFFFFFu);             // its bar inverted black
    EXPECT_EQ(At(pane, 100, 6), 0xFFFFFFu);            // row 0 plain
    EXPECT_EQ(At(pane, 4, 6), 0u);
    EXPECT_EQ(pane->ItemAt(0)->IsSelected(), 0);
    EXPECT_EQ(DrawingPane, pane);  // the caller's scope stays open
    pane->EndDraw();
    pane->SelectAndRedraw(2);       // outside a scope it opens and ends its own
    EXPECT_EQ(DrawingPane, nullptr);
    EXPECT_EQ(At(pane, 100, 32), 0u);
}

TEST_F(ListPaneTest, CtrlArrowsMoveTheSelectionAndPlainArrowsAreNotTaken) {
    O_ListPane* pane = Show(5);
    pane->Select(4);
    struct Case {
        uint16_t key;
        int32_t mods;
        int16_t taken, selected;
    } cases[] = {
        {0x28, CTRL, 0, 4},          // Down on the last row
        {0x26, 0, 0, 4},             // no Ctrl
        {0x26, CTRL, 1, 3},
        {0x26, CTRL | SHIFT, 1, 0},
        {0x26, CTRL, 0, 0},
        {0x28, CTRL | SHIFT, 1, 4},
        {0x41, CTRL, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pane->KeyDown(c.key, c.mods), c.taken) << c.key << " " << c.mods;
        EXPECT_EQ(pane->selectedIndex, c.selected);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"click 3", "click 0", "click 4"}));
}

TEST_F(ListPaneTest, AClickSelectsTheRowUnderItAndADoubleClickCallsTheItem) {
    O_ListPane* pane = Show(5);
    pane->BeginDraw();
    pane->MouseDown(Point{50, 30}, 0);
    EXPECT_EQ(pane->selectedIndex, 2);
    EXPECT_TRUE(log.empty());
    pane->MouseDown(Point{50, 129}, MOUSE_DOUBLE);  // below the rows: the last
    EXPECT_EQ(pane->selectedIndex, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"click 4"}));
    EXPECT_EQ(pane->ItemAt(2)->IsSelected(), 0);
    EXPECT_EQ(pane->ItemAt(4)->IsSelected(), 1);
    pane->EndDraw();
}

TEST_F(ListPaneTest, HoldingTheMouseBelowTheListScrollsItRowByRow) {
    O_ListPane* pane = Show(25);
    pane->BeginDraw();
    pane->MouseDown(Point{50, 5}, MOUSE_BUTTON);
    pane->MouseMove(Point{50, 140}, MOUSE_BUTTON, 0);
    // Scrolled rows run to h / 13 + f + 0.5: 1 .. 11, the last below the edge.
    EXPECT_EQ(pane->VScrollPos(), 1);
    EXPECT_EQ(pane->selectedIndex, 11);
    pane->MouseMove(Point{50, 140}, MOUSE_BUTTON, 0);
    EXPECT_EQ(pane->VScrollPos(), 2);
    EXPECT_EQ(pane->selectedIndex, 12);
    pane->MouseMove(Point{50, -5}, MOUSE_BUTTON, 0);
    EXPECT_EQ(pane->VScrollPos(), 1);
    EXPECT_EQ(pane->selectedIndex, 1);
    pane->EndDraw();
    // The scrolled view shows rows 1 .. 10, each with its bar.
    EXPECT_EQ(pane->firstRow, 1);
    EXPECT_EQ(At(pane, 4, 6), 0xFFFFFFu);  // row 1, selected, inverted
    EXPECT_EQ(At(pane, 4, 19), 0u);
}

TEST_F(ListPaneTest, DraggingARowMovesItWhereItIsReleased) {
    O_DragListPane* pane = Show<O_DragListPane>(5);
    pane->SetDragEnabled(1);
    pane->BeginDraw();
    pane->MouseDown(Point{50, 30}, MOUSE_BUTTON);  // row 2
    pane->TrackDrag(Point{50, 40}, MOUSE_BUTTON);
    EXPECT_EQ(pane->dragging, 1);
    pane->TrackDrag(Point{50, 58}, MOUSE_BUTTON);
    EXPECT_EQ(pane->dragFrame.top, 54);
    pane->MouseUp(Point{50, 58}, 0);  // over row 4
    pane->EndDraw();
    EXPECT_EQ(static_cast<TestRow*>(pane->ItemAt(4))->name, std::string("2"));
    EXPECT_EQ(static_cast<TestRow*>(pane->ItemAt(2))->name, std::string("3"));
    EXPECT_EQ(pane->selectedIndex, 4);
    EXPECT_EQ(pane->dragging, 0);
    EXPECT_EQ(log.front(), "click 2");

    // Released over its own row: nothing moves.
    pane->BeginDraw();
    pane->MouseDown(Point{50, 5}, MOUSE_BUTTON);
    pane->TrackDrag(Point{60, 6}, MOUSE_BUTTON);
    pane->MouseUp(Point{60, 6}, 0);
    pane->EndDraw();
    EXPECT_EQ(static_cast<TestRow*>(pane->ItemAt(0))->name, std::string("0"));
    EXPECT_EQ(pane->selectedIndex, 0);
}

TEST_F(ListPaneTest, WithoutDraggingEnabledARowStaysPut) {
    O_DragListPane* pane = Show<O_DragListPane>(5);
    pane->BeginDraw();
    pane->MouseDown(Point{50, 30}, MOUSE_BUTTON);
    pane->TrackDrag(Point{50, 58}, MOUSE_BUTTON);
    EXPECT_EQ(pane->dragging, 0);
    pane->MouseUp(Point{50, 58}, 0);
    pane->EndDraw();
    EXPECT_EQ(static_cast<TestRow*>(pane->ItemAt(2))->name, std::string("2"));
}

TEST_F(ListPaneTest, ALongPressOnANameListRenamesOnceAndAnEarlyMoveDrags) {
    RenamingList* pane = Show<RenamingList>(5);
    pane->BeginDraw();
    pane->MouseDown(Point{50, 30}, MOUSE_BUTTON);
    driver::StepClock(16 * 15);
    pane->MouseMove(Point{50, 30}, MOUSE_BUTTON, 1);
    EXPECT_TRUE(pane->renames.empty());
    driver::StepClock(16);
    pane->MouseMove(Point{50, 30}, MOUSE_BUTTON, 1);
    pane->MouseMove(Point{50, 30}, MOUSE_BUTTON, 1);
    ASSERT_EQ(pane->renames.size(), 1u);
    EXPECT_EQ(pane->renames[0].x, 55);
    pane->MouseUp(Point{50, 30}, 0);

    pane->MouseDown(Point{50, 30}, MOUSE_BUTTON);
    pane->MouseMove(Point{50, 45}, MOUSE_BUTTON, 1);
    driver::StepClock(16 * 20);
    pane->MouseMove(Point{50, 45}, MOUSE_BUTTON, 1);
    EXPECT_EQ(pane->dragging, 1);
    EXPECT_EQ(pane->renames.size(), 1u);
    pane->MouseUp(Point{50, 45}, 0);
    pane->EndDraw();
}

TEST_F(ListPaneTest, DeletingFromANameListKeepsARowSelectedWhileRowsRemain) {
    O_NameListPane* pane = Show<O_NameListPane>(2);
    pane->Select(0);
    EXPECT_EQ(pane->DeleteSelected(), 1);
    EXPECT_EQ(pane->selectedIndex, 0);
    EXPECT_EQ(static_cast<TestRow*>(pane->SelectedItem())->name, std::string("1"));
    EXPECT_EQ(pane->DeleteSelected(), 1);
    EXPECT_EQ(pane->SelectedItem(), nullptr);
    EXPECT_EQ(pane->DeleteSelected(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"gone 0", "gone 1"}));

    // The plain list moves back to -1 after the first row.
    O_ListPane* plain = new O_ListPane;
    plain->Init(0);
    plain->AddItem(new TestRow);
    plain->AddItem(new TestRow);
    plain->Select(0);
    EXPECT_EQ(plain->DeleteSelected(), 1);
    EXPECT_EQ(plain->selectedIndex, -1);
    plain->Destroy();
}

// Attached or sent a command before it had an owner, the name list would
// call through a null commander.
TEST_F(ListPaneTest, ANameListWithoutAnOwnerKeepsItsRectangleAndTakesNoCommands) {
    O_NameListPane* pane = Show<O_NameListPane>(3);  // attached with no owner
    EXPECT_EQ(pane->frame.right - pane->frame.left, 200);
    EXPECT_EQ(pane->HandleEvent(LIST_COMMAND_NEW, 0), 0);

    LayoutCommander* owner = new LayoutCommander;
    owner->Init(nullptr);
    pane->SetOwner(owner);
    EXPECT_EQ(pane->HandleEvent(LIST_COMMAND_NEW, 0), 1);
    EXPECT_EQ(pane->HandleEvent(LIST_COMMAND_DELETE, 0), 1);
    EXPECT_EQ(pane->HandleEvent(MakeTag("XXXX"), 0), 0);
    pane->Relayout(0);
    EXPECT_EQ(owner->parts, (std::vector<int16_t>{9}));
    EXPECT_EQ(pane->frame.right, 150);
    EXPECT_EQ(owner->casts, (std::vector<std::pair<int16_t, int16_t>>{{3, 1003}, {4, 1003}}));
    pane->SetOwner(nullptr);
    owner->Destroy();
}

TEST_F(ListPaneTest, AnAttachedListStaysItsUsers) {
    O_Array* list = NewArray(0, sizeof(O_ListItem*), 16);
    for (const char* n : {"a", "b"}) {
        TestRow* row = new TestRow;
        row->SetName(n);
        list->Append(&row);
    }
    O_NameListPane* pane = new O_NameListPane;
    pane->Init(0);
    pane->AttachList(list);
    EXPECT_EQ(pane->ItemCount(), 2);
    EXPECT_EQ(pane->ItemAt(0)->IsSelected(), 1);
    EXPECT_EQ(pane->ItemAt(1)->Owner(), pane);
    pane->Destroy();
    EXPECT_TRUE(log.empty());
    for (int32_t i = 0; i < list->Count(); ++i) (*static_cast<O_ListItem**>(list->ElementAt(i)))->Delete();
    DestroyArray(list);
}

TEST_F(ListPaneTest, TheNameListIsGreyFramedAndShadowed) {
    O_NameListPane* pane = Show<O_NameListPane>(4);
    pane->Select(1);
    pane->visible.right = 150;  // room for the frame beyond the rectangle
    pane->drawingDepth = 8;
    pane->BeginDraw();
    pane->Draw(UPDATE_PAINT, 0, 0);
    pane->EndDraw();
    const COLORREF grey = RGB(0xBA, 0xBA, 0xBA);
    EXPECT_EQ(At(pane, 100, 6), grey);   // rows draw on the grey
    EXPECT_EQ(At(pane, 4, 6), 0u);
    EXPECT_EQ(At(pane, 100, 19), 0u);    // the selected one erased, then inverted
    EXPECT_EQ(At(pane, 100, 80), grey);
    EXPECT_EQ(At(pane, 157, 60), 0u);        // the frame's right edge at right + 7
    EXPECT_EQ(At(pane, 158, 60), 0u);        // the shadow one pixel to its right
    EXPECT_EQ(At(pane, 159, 60), grey);
    EXPECT_EQ(At(pane, 100, 130 - 1), 0u);  // the frame ends at the bottom; the shadow lies below the pane
}

}  // namespace
