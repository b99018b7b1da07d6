// The colour picker: the request it makes of the colour dialog, OK and
// Cancel, the task's windows around it, and no dialog without a device.
#include <gtest/gtest.h>

#include "app/drawing.h"
#include "platform/commdlg.h"
#include "raster/device_ports.h"
#include "tests/app/framework_fixture.h"

namespace {

// Runs PickColor against an answer function that takes the place of the system's colour dialog and
// can read or change the CHOOSECOLOR it is given. The tests compare the 16-bit channels going in
// with the 8-bit ones the dialog sees and with what comes back. A device list has to exist for the
// dialog to be asked at all, so the fixture builds one.
class ColourPicker : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        BuildDeviceList();
    }
    void TearDown() override {
        AnswerCommonDialogs(nullptr);
        // One test has already destroyed the list by this point, so a second call must do no harm.
        DestroyDeviceList();
        FrameworkTest::TearDown();
    }
};

TEST_F(ColourPicker, OkGivesTheChosenBytesInTheHighHalfOfEachChannel) {
    TestFrame* f = NewFrame();
    CHOOSECOLOR seen{};
    COLORREF customs[16] = {};
    bool frameEnabledDuring = true;
    AnswerCommonDialogs([&](const char* kind, void* data) -> BOOL {
        EXPECT_STREQ(kind, "color");
        auto* cc = static_cast<CHOOSECOLOR*>(data);
        seen = *cc;
        // Copied while the dialog runs, because the pointer leads to the caller's storage.
        for (int i = 0; i < 16; ++i) customs[i] = cc->lpCustColors[i];
        frameEnabledDuring = IsWindowEnabled(f->FrameWindow());
        cc->rgbResult = RGB(0x12, 0x34, 0x56);
        return TRUE;
    });
    // The channel 0x00FF tells cutting from rounding: its high byte is 0, where rounding would
    // give 1.
    Colour c{0xABCD, 0x00FF, 0x8001};
    EXPECT_NE(PickColor("Sky Colour", &c), 0);
    // The byte 0x12 moves to the high half and the low half is zero; it is not repeated as 0x1212.
    EXPECT_EQ(c.red, 0x1200);
    EXPECT_EQ(c.green, 0x3400);
    EXPECT_EQ(c.blue, 0x5600);
    EXPECT_EQ(seen.rgbResult, RGB(0xAB, 0x00, 0x80)) << "the high bytes start the dialog";
    EXPECT_EQ(seen.Flags, CC_RGBINIT | CC_FULLOPEN);
    EXPECT_EQ(seen.hwndOwner, f->FrameWindow());
    for (COLORREF custom : customs) EXPECT_EQ(custom, RGB(255, 255, 255));
    EXPECT_FALSE(frameEnabledDuring) << "the task's windows wait while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(f->FrameWindow()));

    // The initial colour is made of the high bytes; an unchanged colour
    // comes back without its low bytes.
    AnswerCommonDialogs([&](const char*, void* data) -> BOOL {
        seen = *static_cast<CHOOSECOLOR*>(data);
        return TRUE;
    });
    Colour same{0xABCD, 0x00FF, 0x8001};
    EXPECT_NE(PickColor("", &same), 0);
    EXPECT_EQ(seen.rgbResult, RGB(0xAB, 0x00, 0x80));
    EXPECT_EQ(same.red, 0xAB00);
    EXPECT_EQ(same.green, 0x0000);
    EXPECT_EQ(same.blue, 0x8000);
}

TEST_F(ColourPicker, CancelLeavesTheColour) {
    AnswerCommonDialogs([](const char*, void*) -> BOOL { return FALSE; });
    Colour c{1, 2, 3};
    EXPECT_EQ(PickColor("", &c), 0);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.green, 2);
    EXPECT_EQ(c.blue, 3);
}

TEST_F(ColourPicker, WithoutAScreenDeviceNoDialogIsShown) {
    DestroyDeviceList();
    bool asked = false;
    AnswerCommonDialogs([&](const char*, void*) -> BOOL {
        asked = true;
        return TRUE;
    });
    Colour c{1, 2, 3};
    EXPECT_EQ(PickColor("", &c), 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(c.red, 1);
}

}  // namespace
