// A document on a headless desktop whose Walk View is an O_WalkWindow, with
// the walk layer's services installed for the test and put back after it.
// The document records the notices offered to it and answers the palette
// window with a window of the test's.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/window_switch_menu.h"
#include "design/view_makers.h"
#include "document/document.h"
#include "document/preferences.h"
#include "platform/kernel.h"
#include "render/pick.h"
#include "tests/app/framework_fixture.h"
#include "walk/observer.h"
#include "walk/walk_pane.h"
#include "walk/walk_path_buttons.h"
#include "walk/walk_tool_strip.h"
#include "walk/walk_window.h"

namespace walk_window_fixture {

struct Notice {
    uintptr_t sender;
    int16_t type, reason, extra;
    bool operator==(const Notice&) const = default;
};

class WalkTestDocument : public O_Document {
public:
    O_Commander* CreateWalkWindow() override { return MakeCommanderOfKind(COMMANDER_KIND_WALK_VIEW); }
    O_Window* WindowFor(int16_t kind) override {
        if (kind == PALETTE_WINDOW_ID) return palette;
        return O_Document::WindowFor(kind);
    }
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override {
        notices.push_back({sender, type, reason, extra});
        O_Document::Broadcast(sender, type, reason, extra);
    }
    O_Window* palette = nullptr;
    std::vector<Notice> notices;
};

// The walk layer's start-up installs, undone at the end of the test.
class WalkServicesInstalled {
public:
    WalkServicesInstalled()
        : maker(InstallCommanderMaker(MAKER_WALK_VIEW, nullptr)),
          menuMaker(InstallWalkMenuMaker(nullptr)),
          observer(InstallObserverServices({})),
          host(InstallObserverHostServices({})),
          pane(InstallWalkPaneServices({})),
          strip(InstallWalkStripServices({})),
          pathMode(SetWindowPathMode),
          pick(InstallPickServices({})),
          opener(InstallWalkEditorOpener(nullptr)) {
        InstallWalkWindowMaker();
    }
    ~WalkServicesInstalled() {
        InstallCommanderMaker(MAKER_WALK_VIEW, maker);
        InstallWalkMenuMaker(menuMaker);
        InstallObserverServices(observer);
        InstallObserverHostServices(host);
        InstallWalkPaneServices(pane);
        InstallWalkStripServices(strip);
        SetWindowPathMode = pathMode;
        InstallPickServices(pick);
        InstallWalkEditorOpener(opener);
    }

private:
    CommanderMaker maker;
    WalkMenuMaker menuMaker;
    ObserverServices observer;
    ObserverHostServices host;
    WalkPaneServices pane;
    WalkStripServices strip;
    PathModeSetter pathMode;
    PickServices pick;
    WalkEditorOpener opener;
};

class WalkWindowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        char tmpl[] = "/tmp/zs_walkwin_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetWindowsDirectoryOverride(dir.c_str());
        services = new WalkServicesInstalled;
        BeforeFrame();
        frame = NewFrame();
        doc = new WalkTestDocument;
        doc->Init(frame);
    }
    void TearDown() override {
        doc->Destroy();
        delete services;
        SetWindowsDirectoryOverride(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
        FrameworkTest::TearDown();
    }
    // Services the frame takes when it is made.
    virtual void BeforeFrame() {}
    // Opens the Walk View at the screen rectangle and lets it settle.
    O_WalkWindow* OpenWalk(Rect at = {40, 40, 360, 280}) {
        doc->OpenWindow(WindowRequest{at, 0, FIXED_ONE, nullptr}, COMMANDER_KIND_WALK_VIEW);
        driver::RunUntilIdle();
        return dynamic_cast<O_WalkWindow*>(doc->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW));
    }
    O_Observer* Observer() const { return dynamic_cast<O_Observer*>(doc->Observer()); }
    template <class T>
    T* Group(int16_t n) const {
        return GetPrefGroupAs<T>(doc->GetPreferences(), n);
    }

    std::string dir;
    WalkServicesInstalled* services = nullptr;
    TestFrame* frame = nullptr;
    WalkTestDocument* doc = nullptr;
};

}  // namespace walk_window_fixture
