// The Design View as a person uses it, headless: the program starts with a
// new design document in its Design View; mouse, key and command messages
// draw a room, a box, a polygon and a regular polygon into prisms, select by
// click and band, move the box into the room, rotate it and resize it about
// a placed pivot, and switch to the Front and Right views. The screens are
// compared with pictures a person has looked at (tests/fixtures).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "core/array.h"
#include "core/placement.h"
#include "design/change_view_menu.h"
#include "design/design_drawing.h"
#include "design/design_document.h"
#include "design/design_frame.h"
#include "design/design_object.h"
#include "design/design_pane_observer.h"
#include "design/design_export.h"
#include "design/document_layer.h"
#include "design/library_hooks.h"
#include "design/glyph_bitmaps.h"
#include "design/view_makers.h"
#include "document/doc_window.h"
#include "document/document.h"
#include "platform/headless.h"
#include "platform/window_driver.h"
#include "render/gdi_backend.h"
#include "walk/design_observer.h"
#include "walk/design_view_observer.h"
#include "walk/walk_window.h"
#include "tests/design/program_fixture.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DesignViewScript : public ProgramTest {
protected:
    O_DesignFrame* Frame() const {
        if (!DocumentList || DocumentList->Count() == 0) return nullptr;
        O_DocWindow* window = *DocumentList->At<O_DocWindow*>(0);
        O_Document* document = window ? window->Model() : nullptr;
        return document ? dynamic_cast<O_DesignFrame*>(document->FindWindowOfKind(COMMANDER_KIND_DESIGN_VIEW)) : nullptr;
    }
    O_DesignPane* Pane() const { return Frame() ? Frame()->DesignPane() : nullptr; }
    // The desktop point of a view-plane world point.
    POINT At(int h, int v) const {
        O_DesignPane* pane = Pane();
        const Point p = pane->WorldToPixel(h * FIXED_ONE, v * FIXED_ONE, 1);
        POINT q{p.x, p.y};
        ClientToScreen(pane->Handle(), &q);
        return q;
    }
    void Tool(int16_t glyph) { Frame()->KeyCommand(glyph, 0, 1); }
    // Presses a second apart, so that none makes a double click.
    void Drag(POINT a, POINT b, int vk = 0) {
        driver::StepClock(1000);
        if (vk) driver::KeyDown(vk);
        driver::MouseMove(a.x, a.y);
        driver::MouseDown(a.x, a.y);
        driver::MouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
        driver::MouseMove(b.x, b.y);
        driver::MouseUp(b.x, b.y);
        if (vk) driver::KeyUp(vk);
    }
    void Click(POINT a, int vk = 0) {
        driver::StepClock(1000);
        if (vk) driver::KeyDown(vk);
        driver::MouseMove(a.x, a.y);
        driver::Click(a.x, a.y);
        if (vk) driver::KeyUp(vk);
    }
    // Saves the screen and compares it with the fixture of the name.
    void Shot(const char* name) {
        const std::string shot = testing::TempDir() + std::to_string(getpid()) + "_" + name + ".bmp";
        ASSERT_TRUE(driver::SaveScreen(shot.c_str()));
        const std::vector<char> got = Bytes(shot), want = Bytes(std::string(ZS_FIXTURES) + "/" + name + ".bmp");
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(got == want) << "the screen differs from tests/fixtures/" << name << ".bmp; see " << shot;
    }
    O_DesignObject* Child(O_Object3D* parent, int32_t i) const {
        return parent && i < parent->ChildCount() ? static_cast<O_DesignObject*>(parent->Child(i)) : nullptr;
    }
    // A room drawn with the rectangle tool, and a box lower than its walls
    // drawn beside it (the rectangle tool still chosen).
    void DrawRoom() {
        Tool(TOOL_RECTANGLE);
        Drag(At(-250, 170), At(-40, 10));
    }
    void DrawBoxBesideTheRoom() {
        Frame()->SetDepthRange(10 * FIXED_ONE, 40 * FIXED_ONE, 3);
        Drag(At(-220, -60), At(-170, -110));
    }
    bool Selected(O_DesignObject* o) const {
        O_Array* s = Pane()->Selection();
        return s && s->Find(&o) >= 0 && o->GetHitKind() == HIT_BODY;
    }
};

TEST_F(DesignViewScript, SelectMoveRotateResizeDrawAndTurnTheView) {
    O_DesignObject *room = nullptr, *box = nullptr, *polygon = nullptr, *regular = nullptr;
    Vec3 boxBefore{};
    Run({
        [&] {
            ASSERT_NE(Pane(), nullptr);
            Command("VTOP");
        },
        // A room, and a box lower than the room's walls beside it.
        [&] { DrawRoom(); },
        [&] {
            room = Child(Pane()->worldRoot, 0);
            DrawBoxBesideTheRoom();
        },
        [&] {
            box = Child(Pane()->worldRoot, 1);
            // A polygon by clicks, closed on its first point.
            Tool(TOOL_POLYGON);
            for (POINT p : {At(40, 150), At(190, 170), At(230, 60), At(110, 30), At(40, 150)}) Click(p);
        },
        [&] {
            polygon = Child(Pane()->worldRoot, 2);
            Tool(TOOL_REGULAR_POLYGON);
            Drag(At(150, -110), At(200, -110));
        },
        [&] {
            regular = Child(Pane()->worldRoot, 3);
            ASSERT_NE(regular, nullptr);
            EXPECT_TRUE(Selected(regular));
            // Select by click, then by band round the two polygons.
            Tool(TOOL_SELECT);
            Click(At(-195, -85));
        },
        [&] {
            EXPECT_TRUE(Selected(box));
            Drag(At(20, 200), At(250, -180));
        },
        [&] {
            EXPECT_TRUE(Selected(polygon));
            EXPECT_TRUE(Selected(regular));
            EXPECT_FALSE(Selected(box));
            // The box into the room.
            Click(At(-195, -85));
            boxBefore = box->worldPlacement->GetPosition();
        },
        [&] { Drag(At(-195, -85), At(-145, 90)); },
        [&] {
            EXPECT_EQ(box->FirstSolidAncestor(), room);
            EXPECT_EQ(box->worldPlacement->GetPosition().x, boxBefore.x + 50 * FIXED_ONE);
            // A turn by 45 degrees about the box's middle.
            Tool(TOOL_ROTATE);
            Drag(At(-145, 90), At(-85, 150));
        },
        [&] {
            EXPECT_NE(box->localPlacement->GetRotation().z, 0);
            // A pivot placed with Ctrl at the box's middle, then twice as wide.
            Tool(TOOL_RESIZE);
            Click(At(-145, 90), VK_CONTROL);
        },
        [&] { Drag(At(-125, 90), At(-105, 90)); },
        [&] {
            EXPECT_EQ(box->FirstSolidAncestor(), room);
            // The Observer dragged down the view, then turned with Ctrl to
            // look to the right.
            Tool(TOOL_SELECT);
            Drag(At(0, 0), At(0, -120));
        },
        [&] {
            EXPECT_EQ(Frame()->CurrentTool(), TOOL_SELECT);
            Drag(At(0, -120), At(80, -120), VK_CONTROL);
        },
        [&] {
            ObserverPlacement at{};
            Frame()->Document()->GetObserverPlacement(&at);
            EXPECT_EQ(at.position.y, -120 * FIXED_ONE);
            EXPECT_EQ(at.position.z, 66 * FIXED_ONE);
            Shot("design_view_edited");
            Command("VFRN");
        },
        [&] {
            EXPECT_EQ(Pane()->view->ViewCode(), VIEW_FRONT);
            Shot("design_view_front");
            Command("VRIT");
        },
        [&] {
            EXPECT_EQ(Pane()->view->ViewCode(), VIEW_RIGHT);
            Shot("design_view_right");
        },
    });
}

// The Change View menu is in the menu bar while the Design View is active,
// and its entries turn the view.
TEST_F(DesignViewScript, TheChangeViewMenuTurnsTheView) {
    auto choose = [&](int16_t position) {
        O_ChangeViewMenu* menu = Pane()->changeViewMenu;
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->built, 0) << "the menu is in the bar";
        PostMessage(FrameWindowHandle(), WM_COMMAND, menu->CommandId(position), 0);
    };
    Run({
        [&] {
            ASSERT_NE(Pane(), nullptr);
            EXPECT_EQ(Pane()->view->ViewCode(), VIEW_TOP);
            choose(3);
        },
        [&] {
            EXPECT_EQ(Pane()->view->ViewCode(), VIEW_FRONT);
            choose(CHANGE_VIEW_OPPOSITE);
        },
        [&] {
            EXPECT_EQ(Pane()->view->ViewCode(), VIEW_BACK);
            choose(CHANGE_VIEW_LEFT);
        },
        [&] { EXPECT_EQ(Pane()->view->ViewCode(), VIEW_LEFT); },
    });
}

// Edit > Undo takes back the last edit as one step, and a second Undo
// makes it again: a drawn box, then its move into a room.
TEST_F(DesignViewScript, UndoTakesBackTheLastEditAndRedoesIt) {
    O_DesignObject *room = nullptr, *box = nullptr;
    Vec3 before{};
    Run({
        [&] {
            ASSERT_NE(Pane(), nullptr);
            DrawRoom();
        },
        [&] {
            room = Child(Pane()->worldRoot, 0);
            DrawBoxBesideTheRoom();
        },
        [&] {
            box = Child(Pane()->worldRoot, 1);
            ASSERT_NE(box, nullptr);
            Command("UNDO");
        },
        [&] {
            // The drawn box is gone, and comes back.
            EXPECT_EQ(Pane()->worldRoot->ChildCount(), 1);
            EXPECT_FALSE(Selected(box));
            Command("UNDO");
        },
        [&] {
            EXPECT_EQ(Pane()->worldRoot->ChildCount(), 2);
            EXPECT_EQ(Child(Pane()->worldRoot, 1), box);
            Tool(TOOL_SELECT);
            Click(At(-195, -85));
            before = box->worldPlacement->GetPosition();
        },
        [&] { Drag(At(-195, -85), At(-145, 90)); },
        [&] {
            ASSERT_EQ(box->FirstSolidAncestor(), room);
            Command("UNDO");
        },
        [&] {
            // Out of the room and back where it was, still selected.
            EXPECT_NE(box->FirstSolidAncestor(), room);
            EXPECT_EQ(box->worldPlacement->GetPosition().x, before.x);
            EXPECT_EQ(box->worldPlacement->GetPosition().y, before.y);
            EXPECT_TRUE(Selected(box));
            Command("UNDO");
        },
        [&] {
            EXPECT_EQ(box->FirstSolidAncestor(), room);
            EXPECT_EQ(box->worldPlacement->GetPosition().x, before.x + 50 * FIXED_ONE);
            EXPECT_TRUE(Selected(box));
        },
    });
}

}  // namespace
