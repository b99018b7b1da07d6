// A design document in a document frame on the headless desktop, with test
// controllers registered as the makers of the Design View (64), the editors
// (65, 66, 68) and the Walk View (67). The frame passes window events to the
// document as the document windows do and keeps the view windows it is
// given; the controllers take their windows from the document as the editor
// frames do and record what reaches them.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "design/design_document.h"
#include "design/ortho_view.h"
#include "design/view_makers.h"
#include "platform/kernel.h"
#include "tests/app/framework_fixture.h"

namespace design_windows {

// The frame of a design document: window events go to the document.
class DesignFrame : public O_DocFrame {
public:
    O_Window* GetDesignWindow() override { return designWindow; }
    O_Window* GetWalkWindow() override { return walkWindow; }
    O_Window* ActiveGallery() override { return galleryWindow; }
    // The event is recorded before the checks, so events also holds what arrived while passEvents
    // was off or no document was set.
    void WindowNotify(O_Window* window, int16_t event) override {
        events.push_back(event);
        if (document && passEvents) document->CloseWindowEntry(window, event);
    }
    // Borrowed: SetUp sets it last and TearDown clears it before the document is destroyed.
    O_DesignDocument* document = nullptr;
    bool passEvents = true;
    O_Window* designWindow = nullptr;
    O_Window* walkWindow = nullptr;
    O_Window* galleryWindow = nullptr;
    std::vector<int16_t> events;
};

class TestView;
// Init adds a controller and Destroy takes it out, so a pointer is valid for as long as it is
// listed. The list owns nothing.
inline std::vector<TestView*> g_views;       // live controllers, in making order
inline std::vector<std::string> g_log;       // what reached them
inline int g_panesDestroyed = 0;
// WindowFor reads this on every call, so while it is set the controllers already open answer null
// too.
inline bool g_windowless = false;            // the next controllers ask for no window
// Set in Init. Open clears it before each request, so that a controller from an earlier opening is
// not taken for a new one.
inline TestView* g_lastMade = nullptr;

// A pane that counts its destruction.
class CountedPane : public TestPane {
public:
    void Destroy() override {
        ++g_panesDestroyed;
        TestPane::Destroy();
    }
};

// A window controller as the editor frames are: its window is the one its
// document answers for its kind, and it fills it with a pane when built.
class TestView : public O_Commander {
public:
    void Init(O_Object* owner) override {
        O_Commander::Init(owner);
        // Slot 5 of the binding is taken as an OrthoView without a check. With no binding, or
        // nothing in the slot, the index stays -1 and the code 0, the same values TEST_CALLS gives
        // for a commander that is no TestView.
        auto* view = Binding() ? reinterpret_cast<OrthoView*>(Binding()->slots[5]) : nullptr;
        if (view) {
            viewIndex = view->Index();
            viewCode = view->ViewCode();
        }
        g_views.push_back(this);
        g_lastMade = this;
    }
    void Destroy() override {
        g_views.erase(std::remove(g_views.begin(), g_views.end(), this), g_views.end());
        g_log.push_back("destroy " + std::to_string(kind));
        O_Commander::Destroy();
    }
    void SetActiveKind(int16_t code) override {
        O_Commander::SetActiveKind(code);
        codes.push_back(code);
        // WindowFor is called as much for its side effect as for its answer: it stores the window
        // that AddPane uses below. Other codes are passed on and recorded, and build nothing.
        if (code == ACTIVE_OPENED && WindowFor(kind) && !g_windowless) {
            pane = new CountedPane;
            if (!pane) return;
            pane->Init(0);
            window->AddPane(pane);
            // The pane's owner tells whether the window took it. A refused pane is destroyed here,
            // which also raises g_panesDestroyed.
            if (pane->owner != window) {  // no room in the window's list
                pane->Destroy();
                pane = nullptr;
            }
        }
    }
    // Once entered, its window is the one its entry names (full screen
    // replaces it); before, the one the document answers.
    O_Window* WindowFor(int16_t k) override {
        if (g_windowless) return nullptr;
        auto* document = dynamic_cast<O_Document*>(Supervisor());
        // An entry whose window is still null does not match, so its controller falls through to
        // the question below.
        for (int32_t i = 0; document && i < document->EntryCount(); ++i)
            if (document->EntryAt(i)->object == this && document->EntryAt(i)->window)
                return window = document->EntryAt(i)->window;
        // The document is asked only while no window is stored; once one is, k no longer matters.
        if (!window && document) window = document->WindowFor(k);
        return window;
    }
    int16_t IsEditing(void* object) override { return object == edited ? 1 : 0; }
    void Notify(uintptr_t, int16_t type, int16_t reason, int16_t) override {
        // Packs both numbers into one: type 3 with reason 25 gives 30025. The two can be told
        // apart while reason is between 0 and 9999.
        notices.push_back(type * 10000 + reason);
    }
    void ApplyPreferences(O_Preferences*, int16_t force) override { applied.push_back(force); }
    void SetTitle(const char* text) override {
        ++titles;
        O_Commander::SetTitle(text);
    }

    O_Window* window = nullptr;
    CountedPane* pane = nullptr;
    void* edited = nullptr;
    // Set together with edited through TEST_CALLS, but read back separately: IsEditing compares
    // edited, the last call in the table answers side.
    void* side = nullptr;
    int16_t sideMode = -1;
    int16_t viewIndex = -1;
    int16_t viewCode = 0;
    double zoom = 0;
    int depthRulerRefreshes = 0;
    int titles = 0;
    std::vector<int16_t> codes;
    std::vector<int32_t> notices;
    std::vector<int16_t> applied;
};

inline O_Commander* MakeTestView() { return new TestView; }  // null when the pool says no

inline TestView* AsView(O_Commander* c) { return dynamic_cast<TestView*>(c); }

// The entries are matched to ViewControllerCalls by position, so their order must follow that
// struct. The getters and setters accept any commander and answer a neutral value or do nothing;
// the entries that log or count need a TestView.
inline const ViewControllerCalls TEST_CALLS = {
    [](O_Commander* c) -> int16_t { return AsView(c) ? AsView(c)->viewIndex : int16_t(-1); },
    [](O_Commander* c) -> int16_t { return AsView(c) ? AsView(c)->viewCode : int16_t(0); },
    [](O_Commander* c) -> double { return AsView(c) ? AsView(c)->zoom : 1.0; },
    [](O_Commander* c, double z) {
        if (AsView(c)) AsView(c)->zoom = z;
    },
    [](O_Commander* c, int16_t value, int16_t reason, O_Object3D*) {
        g_log.push_back("notice " + std::to_string(AsView(c)->viewIndex) + " " + std::to_string(value) + " " +
                        std::to_string(reason));
    },
    [](O_Commander* c, O_Array*) { g_log.push_back("features " + std::to_string(AsView(c)->viewIndex)); },
    [](O_Commander* c, O_Array*, O_Object3D*) {
        g_log.push_back("selection " + std::to_string(AsView(c)->viewIndex));
    },
    [](O_Commander* c) { ++AsView(c)->depthRulerRefreshes; },
    [](O_Commander* c, int16_t, void* object) {
        if (AsView(c)) AsView(c)->edited = AsView(c)->side = object;
    },
    [](O_Commander* c, int16_t mode) {
        if (AsView(c)) AsView(c)->sideMode = mode;
    },
    [](O_Commander* c) -> void* { return AsView(c) ? AsView(c)->side : nullptr; },
};

// Three kinds have a field; windows of other kinds are not kept. A second window of the same kind
// replaces the first.
inline void KeepTestViewWindow(O_DocFrame* f, int16_t kind, O_Window* w) {
    auto* frame = dynamic_cast<DesignFrame*>(f);
    if (!frame) return;
    if (kind == COMMANDER_KIND_DESIGN_VIEW) frame->designWindow = w;
    if (kind == COMMANDER_KIND_WALK_VIEW) frame->walkWindow = w;
    if (kind == COMMANDER_KIND_GALLERY) frame->galleryWindow = w;
}

inline void ForgetTestViewWindow(O_DocFrame* f, O_Window* w) {
    auto* frame = dynamic_cast<DesignFrame*>(f);
    if (!frame) return;
    for (O_Window** field : {&frame->designWindow, &frame->walkWindow, &frame->galleryWindow})
        if (*field == w) *field = nullptr;
}

inline std::vector<int16_t> g_galleries;

class DesignWindowsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        char tmpl[] = "/tmp/zs_designwin_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetWindowsDirectoryOverride(dir.c_str());
        g_views.clear();
        g_log.clear();
        g_galleries.clear();
        g_panesDestroyed = 0;
        g_windowless = false;
        // The makers and call tables go in before the document is made, so that a controller of
        // these kinds it opens is a TestView.
        for (int16_t kind : {MAKER_DESIGN_VIEW, MAKER_SURFACE_EDITOR, MAKER_SLICE_EDITOR, MAKER_WALK_VIEW,
                             MAKER_LIGHTING_EDITOR})
            InstallCommanderMaker(kind, MakeTestView);
        oldCalls = InstallViewControllerCalls(TEST_CALLS);
        oldFrameCalls = InstallDocWindowCalls(
            DocWindowCalls{KeepTestViewWindow, ForgetTestViewWindow, [](int16_t g) { g_galleries.push_back(g); }});
        frame = new DesignFrame;
        ASSERT_EQ(frame->Init(0, 0, FRAME_CREATE_WINDOW), 1);
        frames.push_back(frame);
        doc = new O_DesignDocument;
        doc->Init(frame);
        doc->SetOwnerWindow(frame);
        // Set last: events raised while the frame and document are being set up are recorded but
        // not passed on.
        frame->document = doc;
    }
    void TearDown() override {
        // doc is null when an assertion ended SetUp early. The frame lets go of it first, so
        // window events raised during Destroy do not reach a document that is being taken down.
        if (doc) {
            frame->document = nullptr;
            doc->Destroy();
        }
        // The makers are set to null, unlike the two call tables, whose old contents were saved
        // and are put back.
        for (int16_t kind : {MAKER_DESIGN_VIEW, MAKER_SURFACE_EDITOR, MAKER_SLICE_EDITOR, MAKER_WALK_VIEW,
                             MAKER_LIGHTING_EDITOR})
            InstallCommanderMaker(kind, nullptr);
        InstallViewControllerCalls(oldCalls);
        InstallDocWindowCalls(oldFrameCalls);
        FrameworkTest::TearDown();
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Null means that the request led to no controller's Init. The default rectangle is 300 by
    // 240.
    TestView* Open(int16_t kind, Rect r = {100, 120, 400, 360}, Fixed zoom = FIXED_ONE, void* object = nullptr) {
        g_lastMade = nullptr;
        doc->OpenWindow(WindowRequest{r, 0, zoom, object}, kind);
        return g_lastMade;
    }
    O_Window* EntryWindow(O_Commander* c) {
        // Null stands both for a controller without an entry and for an entry without a window.
        for (int32_t i = 0; i < doc->EntryCount(); ++i)
            if (doc->EntryAt(i)->object == c) return doc->EntryAt(i)->window;
        return nullptr;
    }
    std::vector<O_Commander*> List() {
        std::vector<O_Commander*> out;
        for (int32_t i = 0; i < doc->WindowCount(); ++i) out.push_back(doc->WindowAt(i));
        return out;
    }
    static Rect ClientOnScreen(O_Window* w) {
        Rect r;
        w->GetScreenClientRect(&r);
        return r;
    }

    std::string dir;
    DesignFrame* frame = nullptr;
    O_DesignDocument* doc = nullptr;
    ViewControllerCalls oldCalls{};
    DocWindowCalls oldFrameCalls{};
};

inline bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace design_windows
