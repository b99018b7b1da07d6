// The program's controls on a pane: edit fields that keep their text, buttons
// and their groups, manual check boxes and radio buttons, the combo box, and
// the control list's routing of clicks and notifications.
#include "app/controls.h"

#include <cstring>
#include <string>

#include "core/array.h"
#include "tests/app/framework_fixture.h"

namespace {

// Puts the program's controls on a pane in a shown window and checks them both through their own
// methods and through their window handles. Adding a control to the pane creates its window;
// Detach destroys that window and Attach makes a new one, while the control object keeps the text,
// title or value. Clicks come from the simulated mouse, through the pane, or straight from
// HandleCommand, which finds the control by its window handle.
class ControlsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        frame = NewFrame();
        window = NewWindow(frame, Rect{20, 20, 320, 220}, WF_CAPTION);
        pane = NewPane();
        window->AddPane(pane);
        window->Show();
        driver::RunUntilIdle();
    }
    // The rect is set before AddControl because the window is created there. The pane keeps the
    // control from then on, so a test that destroys one itself must remove it from the pane first.
    template <typename T>
    T* Add(const Rect& r) {
        T* c = new T;
        c->Init();
        c->SetRect(r);
        pane->AddControl(c);
        return c;
    }
    TestFrame* frame = nullptr;
    O_Window* window = nullptr;
    TestPane* pane = nullptr;
};

// A button that counts its clicks.
class CountingButton : public O_PushButton {
public:
    void Clicked() override { ++clicks; }
    int clicks = 0;
};

// An edit field that records the keys offered to it.
class RecordingField : public O_EditField {
public:
    // Records the key and then lets the base decide, so the field still behaves as it normally
    // would.
    int16_t KeyDown(uint16_t key, int32_t flags) override {
        keys.push_back(key);
        return O_EditField::KeyDown(key, flags);
    }
    std::vector<uint16_t> keys;
};

TEST(ButtonIdTest, TitlesMapToTheStandardIdsExactly) {
    const struct {
        const char* title;
        int16_t id;
    } cases[] = {{"OK", 1}, {"Cancel", 2}, {"&Yes", 6}, {"&No", 7}, {"Yes", 5011}, {"ok", 5011}, {"Locate", 5011}};
    // The match includes case and the ampersand, so "&Yes" gives 6 while "Yes" and "ok" fall to
    // the default 5011. A null title gets that default too.
    for (const auto& c : cases) EXPECT_EQ(ButtonIdForTitle(c.title), c.id) << c.title;
    EXPECT_EQ(ButtonIdForTitle(nullptr), 5011);
}

TEST_F(ControlsTest, AnEditFieldKeepsItsTextAcrossDetachAndClearsItsHandle) {
    O_EditField* field = Add<O_EditField>(Rect{10, 10, 200, 30});
    HWND h = field->Window();
    ASSERT_NE(h, HWND(0));
    // The high word is WS_CHILD, WS_VISIBLE, WS_BORDER, WS_GROUP and WS_TABSTOP together. The low
    // word holds styles of the edit class and is masked off.
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & 0xFFFF0000, 0x50830000);
    SetWindowText(h, "typed");
    // The text was put into the window without the field's help, so Detach has to read it back
    // before the window goes, or "typed" would be lost.
    field->Detach();
    EXPECT_EQ(field->Window(), HWND(0));
    EXPECT_FALSE(IsWindow(h));
    field->Attach(pane);
    char text[256];
    GetWindowText(field->Window(), text, sizeof text);
    EXPECT_STREQ(text, "typed");
    EXPECT_EQ(field->TextLength(), 5);
}

// A detached field's handle is 0, so destroying the control later leaves a
// window that reused the number alone.
TEST_F(ControlsTest, DestroyingADetachedFieldLeavesOtherWindowsAlone) {
    O_EditField* field = Add<O_EditField>(Rect{10, 10, 200, 30});
    O_PushButton* button = Add<O_PushButton>(Rect{10, 40, 70, 68});
    field->Detach();
    button->Detach();
    HWND other = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, pane->Handle(), 0, 0, nullptr);
    // Removed before it is destroyed, so that the pane keeps no pointer to a control that is gone.
    pane->RemoveControl(field);
    pane->RemoveControl(button);
    field->Destroy();
    button->Destroy();
    EXPECT_TRUE(IsWindow(other));
}

TEST_F(ControlsTest, GetTextReadsAtMost255CharactersFromALongerWindowText) {
    O_EditField* field = Add<O_EditField>(Rect{10, 10, 200, 30});
    field->SetText("ab");
    std::string longText(400, 'q');
    // Sets the long text directly on the window, past the field's own SetText.
    SetWindowText(field->Window(), longText.c_str());
    char out[512];
    // GetText is given no buffer size, so the caller must offer room for 255 characters and the
    // ending zero.
    field->GetText(out);
    EXPECT_EQ(std::strlen(out), 255u);
    EXPECT_EQ(std::string(out), std::string(255, 'q'));
}

TEST_F(ControlsTest, EditFieldKeysAndTheCommitOnLeaving) {
    RecordingField* field = Add<RecordingField>(Rect{10, 10, 200, 30});
    const struct {
        uint16_t key;
        int32_t flags;
        int16_t taken;
    } cases[] = {{9, 0, 1}, {13, 0, 1}, {43, 0, 1}, {'a', 0, 0}, {13, 0x04, 0}, {43, 0x12, 0}, {43, 0x08, 1}};
    // A result of 1 means that the field took the key. The flags can change the answer: 13 is
    // refused with 0x04, and 43 is refused with 0x12 but still taken with 0x08.
    for (const auto& c : cases) EXPECT_EQ(field->KeyDown(c.key, c.flags), c.taken) << c.key << " " << c.flags;
    field->keys.clear();
    EXPECT_EQ(field->HandleCommand(field->Window(), EN_KILLFOCUS), intptr_t(field->Window()));
    EXPECT_EQ(field->HandleCommand(HWND(1234), EN_KILLFOCUS), 0);
    field->Enable(0);
    // Losing the focus offered COMMIT_KEY and disabling offered DISABLE_KEY, both through KeyDown.
    // The notice with the foreign handle added none, which is why the count is 2.
    ASSERT_EQ(field->keys.size(), 2u);
    EXPECT_EQ(field->keys[0], COMMIT_KEY);
    EXPECT_EQ(field->keys[1], DISABLE_KEY);
    EXPECT_FALSE(IsWindowEnabled(field->Window()));
}

TEST_F(ControlsTest, TakeFocusSelectsTheWholeText) {
    O_EditField* field = Add<O_EditField>(Rect{10, 10, 200, 30});
    field->SetText("hello");
    field->TakeFocus();
    EXPECT_EQ(GetFocus(), field->Window());
    // EM_GETSEL packs the start of the selection in the low word and its end in the high word, so
    // 0 and 5 cover all of "hello".
    DWORD sel = DWORD(SendMessage(field->Window(), EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), 5);
}

TEST_F(ControlsTest, ARadioGroupChecksTheClickedMemberAndOnlyTheFirstStartsTheGroup) {
    O_Array* group = NewArray(0, sizeof(O_Button*), 4);
    O_RadioButton* radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = new O_RadioButton;
        radios[i]->Init();
        radios[i]->SetRect(Rect{10, int16_t(10 + 20 * i), 150, int16_t(28 + 20 * i)});
        // Joining comes before AddControl, so the group and tab stop styles are settled when the
        // window is created.
        radios[i]->JoinGroup(group);
        pane->AddControl(radios[i]);
    }
    EXPECT_EQ(radios[0]->Style() & (WS_GROUP | WS_TABSTOP), WS_GROUP | WS_TABSTOP);
    EXPECT_EQ(radios[1]->Style() & (WS_GROUP | WS_TABSTOP), 0u);
    EXPECT_EQ(radios[2]->Style() & 0x0F, BS_RADIOBUTTON);
    // A real click on the third reaches the pane as BN_CLICKED.
    Rect r;
    window->GetScreenClientRect(&r);
    // The third button spans y = 10 + 40 = 50 to 68, so a click at 60 lands inside it.
    driver::Click(r.left + 20, r.top + 60);
    driver::RunUntilIdle();
    EXPECT_EQ(radios[0]->GetValue(), 0);
    EXPECT_EQ(radios[1]->GetValue(), 0);
    EXPECT_EQ(radios[2]->GetValue(), 1);
    // The last member to leave destroys the list.
    const uint64_t blocks = PoolUsedBlocks();
    for (O_RadioButton* b : radios) {
        pane->RemoveControl(b);
        b->Destroy();
    }
    // The drop has to be at least four blocks, more than one for each of the three buttons, so the
    // group's list must be gone as well.
    EXPECT_LT(PoolUsedBlocks(), blocks - 3);
}

// Check boxes are manual: the window's own click does not toggle them, the
// program does, once per click.
TEST_F(ControlsTest, ACheckBoxClickTogglesItsValueOnce) {
    O_CheckBox* box = Add<O_CheckBox>(Rect{10, 10, 150, 30});
    box->SetTitle("Grid");
    // With BS_AUTOCHECKBOX the system would toggle the box too, and each click would end where it
    // began.
    EXPECT_EQ(box->Style() & 0x0F, BS_CHECKBOX);
    Rect r;
    window->GetScreenClientRect(&r);
    driver::Click(r.left + 15, r.top + 20);
    driver::RunUntilIdle();
    EXPECT_EQ(box->GetValue(), 1);
    driver::Click(r.left + 15, r.top + 20);
    driver::RunUntilIdle();
    EXPECT_EQ(box->GetValue(), 0);
}

TEST_F(ControlsTest, AButtonDetachedKeepsTitleAndValue) {
    O_CheckBox* box = Add<O_CheckBox>(Rect{10, 10, 150, 30});
    box->SetTitle("B&&W");
    box->SetValue(1);
    box->Detach();
    EXPECT_EQ(box->IsReady(), 0);
    box->Attach(pane);
    char title[64];
    GetWindowText(box->Window(), title, sizeof title);
    EXPECT_STREQ(title, "B&&W");
    // The stored value is refreshed from the window only by GetValue.
    EXPECT_EQ(SendMessage(box->Window(), BM_GETCHECK, 0, 0), 0);
    // StoredValue has to be read first, because GetValue takes the new window's unchecked state
    // and replaces the stored 1.
    EXPECT_EQ(box->StoredValue(), 1);
    EXPECT_EQ(box->GetValue(), 0);
}

class CountingCombo : public O_ComboBox {
public:
    // Runs as the combo box gets its window, so the three strings are there once Add returns.
    void FillList() override {
        AddString("Top");
        AddString("Front");
        AddString("Right");
    }
};

TEST_F(ControlsTest, AComboBoxSelectionIsOneBased) {
    CountingCombo* combo = Add<CountingCombo>(Rect{10, 10, 150, 100});
    // The style is made of CBS_DROPDOWNLIST (3), CBS_HASSTRINGS (0x200), WS_VSCROLL (0x200000),
    // and WS_GROUP with WS_TABSTOP (0x30000).
    EXPECT_EQ(combo->Style(), 0x230203u);
    // The window counts from 0 and answers -1 for no selection; adding 1 makes that 0, so 0 means
    // none here and 3 stands for window index 2, "Right".
    EXPECT_EQ(combo->GetSelection(), 0);  // CB_GETCURSEL -1
    combo->SetSelection(1);
    EXPECT_EQ(SendMessage(combo->Window(), CB_GETCURSEL, 0, 0), 0);
    combo->SetSelection(3);
    EXPECT_EQ(combo->GetValue(), 3);
    char text[32];
    combo->GetCurrentText(text, sizeof text);
    EXPECT_STREQ(text, "Right");
    EXPECT_EQ(combo->IsDroppedDown(), 0);
}

// A default push button shares style bits with a drop-down list (mask 3):
// only a real combo box may be asked whether it is dropped down.
TEST_F(ControlsTest, OnlyAComboBoxCountsAsDroppedDown) {
    O_PushButton* def = Add<O_PushButton>(Rect{10, 10, 70, 38});
    def->SetDefault(1);
    O_ComboBox* combo = Add<O_ComboBox>(Rect{10, 50, 150, 150});
    combo->AddString("One");
    EXPECT_EQ(pane->Controls()->FindDroppedDown(), nullptr);
    SendMessage(combo->Window(), CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(combo->IsDroppedDown(), 1);
    EXPECT_EQ(pane->Controls()->FindDroppedDown(), combo);
    SendMessage(combo->Window(), CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ControlsTest, TheListRoutesClicksAndNotificationsToTheRightControl) {
    O_ControlList* list = NewControlList();
    O_Control* plain = new O_Control;
    plain->Init();
    CountingButton* button = new CountingButton;
    button->Init();
    button->SetRect(Rect{10, 10, 70, 38});
    // The plain control has no window and sits ahead of the button, so the routing has to pass
    // over it to find the right one.
    list->Add(plain);
    list->Add(button);
    // Adding the same control again is ignored, so the count stays at 2 and the click below is
    // delivered once.
    list->Add(button);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(button->Window(), HWND(0));  // no owner yet: nothing attached
    list->AttachAll(pane);
    ASSERT_NE(button->Window(), HWND(0));
    EXPECT_EQ(list->HandleCommand(button->Window(), BN_CLICKED), intptr_t(button->Window()));
    EXPECT_EQ(button->clicks, 1);
    // A handle that belongs to no control in the list gives 0, which tells the caller that the
    // notification was not handled.
    EXPECT_EQ(list->HandleCommand(HWND(4321), BN_CLICKED), 0);
    EXPECT_EQ(list->MouseDown(Point{15, 15}, 0), 0);  // windowed controls take no clicks here
    list->DetachAll();
    EXPECT_EQ(button->Window(), HWND(0));
    list->Destroy();
}

TEST_F(ControlsTest, StaticTextAndIconDrawIntoThePane) {
    O_StaticText* text = Add<O_StaticText>(Rect{50, 10, 250, 60});
    text->SetText("Hello there");
    O_IconControl* icon = Add<O_IconControl>(Rect{10, 10, 42, 42});
    icon->Load(int16_t(IDI_ASTERISK));
    ASSERT_NE(icon->Icon(), HICON(0));
    pane->Update(UPDATE_PAINT);
    pane->EndDraw();
    driver::RunUntilIdle();
    Rect r;
    window->GetScreenClientRect(&r);
    int dark = 0, iconPixels = 0;
    for (int y = r.top + 10; y < r.top + 42; ++y)
        for (int x = r.left + 10; x < r.left + 250; ++x) {
            COLORREF c = driver::Pixel(x, y);
            // Text starts at x = 50, to the right of the icon, so dark icon pixels are not counted
            // as text.
            if (x >= r.left + 50 && GetRValue(c) < 64 && GetGValue(c) < 64) ++dark;
            // The pixel at (5, 5) lies outside both controls and gives the background to compare
            // with.
            if (x < r.left + 42 && c != driver::Pixel(r.left + 5, r.top + 5)) ++iconPixels;
        }
    EXPECT_GT(dark, 20);
    EXPECT_GT(iconPixels, 20);
}

}  // namespace
