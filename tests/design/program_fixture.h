// The whole program headless: the start-up installations of the program's
// entry, undone after each test, and a run of WinMain in which each step
// runs when the program has nothing left to do.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "design/design_drawing.h"
#include "design/design_export.h"
#include "design/design_frame.h"
#include "design/design_pane_observer.h"
#include "design/document_layer.h"
#include "design/glyph_bitmaps.h"
#include "design/library_hooks.h"
#include "design/view_makers.h"
#include "platform/headless.h"
#include "platform/window_driver.h"
#include "render/gdi_backend.h"
#include "walk/design_observer.h"
#include "walk/design_view_observer.h"
#include "walk/walk_window.h"

class ProgramTest : public testing::Test {
protected:
    static constexpr HINSTANCE PROGRAM_INSTANCE = 1;

    void SetUp() override {
        ASSERT_TRUE(driver::Start(400, 300, gdi::PixelFormat::Packed4));
        keptDrawing = DesignDrawing;
        keptObserver = DesignObserver;
        // The program's own start-up installations.
        InstallDesignDocumentLayer();
        InstallLibraryHooks();
        InstallDesignExport();
        InstallPolyEngine();
        InstallDesignDrawingLayer();
        InstallDesignFrameMaker();
        InstallDesignViewObserver();
        keptGlyphs = BlitObserverGlyph;
        BlitObserverGlyph = BlitDocumentGlyph;
        InstallWalkWindowMaker();
    }
    // The other tests of this program see none of them.
    void TearDown() override {
        Headless()->SetIdleHook(nullptr);
        InstallDocumentLayer(DocumentLayerHooks{});
        InstallCommanderMaker(MAKER_DESIGN_VIEW, nullptr);
        InstallCommanderMaker(MAKER_WALK_VIEW, nullptr);
        DesignDrawing = keptDrawing;
        DesignObserver = keptObserver;
        BlitObserverGlyph = keptGlyphs;
    }
    DesignDrawingTable keptDrawing{};
    DesignObserverCalls keptObserver{};
    ObserverGlyphBlit keptGlyphs = nullptr;

    // Runs the program; each step runs when the program has nothing left
    // to do, and the program quits after the last.
    void Run(std::vector<std::function<void()>> steps) {
        size_t next = 0;
        Headless()->SetIdleHook([&] {
            if (next < steps.size()) {
                steps[next++]();
                return true;
            }
            if (next++ == steps.size()) {
                PostQuitMessage(0);
                return true;
            }
            return false;
        });
        WinMain(PROGRAM_INSTANCE, 0, "", SW_SHOWNORMAL);
        EXPECT_GT(next, steps.size()) << "every step ran";
    }

    void Command(const char (&code)[5]) { PostMessage(FrameWindowHandle(), WM_APP_COMMAND, 0, LPARAM(MakeTag(code))); }
};
