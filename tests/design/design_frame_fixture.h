// Design View frames on a real design document: the document with its
// preferences and layers, frames made the way the document makes them
// (record, supervisor, kind, Init), rulers, an info strip and a layer list
// standing in for the parts this program has no class for yet, and a
// headless screen the panes draw into. Questions, alerts and posted
// commands are answered and recorded by the frame.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/drawing.h"
#include "core/array.h"
#include "design/design_document.h"
#include "design/design_drawing.h"
#include "design/design_frame.h"
#include "design/design_object.h"
#include "design/layer.h"
#include "design/object_undo.h"
#include "document/preferences.h"
#include "document/ruler_mark.h"
#include "document/undo.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "raster/port_services.h"
#include "tests/world/design_fixture.h"

namespace design_frame_test {

using design_fixture::F;

// The four arguments of a broadcast or menu command; the comparison lets a test check whole
// vectors of them.
struct Notice {
    uintptr_t sender;
    int16_t type;
    int16_t reason;
    int16_t data;
    bool operator==(const Notice& o) const {
        return sender == o.sender && type == o.type && reason == o.reason && data == o.data;
    }
};

// Records what the frames offer it, then broadcasts as a design document.
class RecordingDocument : public O_DesignDocument {
public:
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t data) override {
        // Logged before it is handled, so notices sent in answer to this one come after it in the
        // log.
        if (recording) broadcasts.push_back({sender, type, reason, data});
        O_DesignDocument::Broadcast(sender, type, reason, data);
    }
    O_Object* MakePart(O_Commander* requester, int16_t kind) override {
        if (recording) asked.push_back(kind);
        return O_DesignDocument::MakePart(requester, kind);
    }
    // Keeps the reason and stops there: the base class is not called, so no editor closes and no
    // window is told.
    void NotifyWindows(void* object, int16_t reason) override { objectNotices.push_back(reason); }
    // No window of its own: a plain document would make a new one per ask.
    O_Window* WindowFor(int16_t kind) override { return kind == WINDOW_PALETTES ? palettes : window; }
    // The editors it would open: kind and object.
    void OpenWindow(WindowRequest request, int16_t kind) override { opened.push_back({kind, request.object}); }
    // This and palettes are null until a test sets them, and WindowFor then answers null.
    O_Window* window = nullptr;
    O_Window* palettes = nullptr;
    std::vector<std::pair<int16_t, void*>> opened;
    // Off at first, so the notices and parts of the set-up do not get into the logs.
    bool recording = false;
    std::vector<Notice> broadcasts;
    std::vector<int16_t> asked;
    std::vector<int16_t> objectNotices;
};

// A ruler that keeps what it is told.
class FakeRuler : public FrameRuler {
public:
    void SetOwner(O_EditorFrame* f) override { frameOwner = f; }
    void BindView(OrthoView* v) override { boundView = v; }
    double Zoom() override { return zoom; }
    void ComputeTicks(double z) override {
        // A zoom of 100 is kept as 64, and one of 0.001 as 1/64. The scale parts come from the
        // held value, so a frame that reads the zoom back finds both in agreement.
        zoom = std::clamp(z, 1.0 / 64, 64.0);  // rulers hold their zoom to a range
        ++ticks;
        parts = {ClampedFixed(zoom), 0, ClampedFixed(1.0 / zoom), 0};
    }
    RulerScaleParts ScaleParts() override { return parts; }
    // Replaces the parts without touching the zoom, and counts, so a test can tell parts handed
    // over from parts computed.
    void SetScaleParts(const RulerScaleParts& p) override { parts = p, ++partsGiven; }
    int16_t UnitAxis() override { return axis; }
    void SetUnitAxis(int16_t a) override { axis = a; }
    int16_t Orientation() override { return orientation; }
    void SetOrientation(int16_t f) override { orientation = f; }
    void ShowPosition(Fixed v) override { position = v; }
    Fixed Position() override { return position; }
    // Whole units, snapped to 5 when snapping.
    Fixed TrackPointer(int16_t pixel) override {
        pointer = pixel;
        // When snapping, pixel 13 gives 10. Integer division goes towards zero, so -13 gives -10.
        const int32_t v = snap ? (pixel / 5) * 5 : pixel;
        // Shifted as unsigned, because a negative position would otherwise be a left shift of a
        // negative number.
        return Fixed(uint32_t(v) << 16);
    }
    void SetPointer(int16_t pixel) override { pointer = pixel; }
    int16_t Snap() override { return snap; }
    void SetSnap(int16_t on) override { snap = on; }
    // Cuts to a multiple of ten units towards zero: 27 becomes 20, and -27 becomes -20.
    Fixed SnapToMajor(Fixed v) override { return Fixed(int64_t(v) / (10 * FIXED_ONE) * (10 * FIXED_ONE)); }
    // Forgets the handles; the marks they point at are not freed.
    void DropMarkHandles() override { handles.clear(); }
    void AddMarkHandle(O_RulerMark* mark, int16_t kind) override { handles.push_back({mark, kind}); }
    void CreateSizeMarks() override { ++sizeMarksMade; }
    void SetSizeMark(Fixed minimum, Fixed maximum) override { sizeMark = {minimum, maximum}; }
    void ScrollToWorld(Fixed v) override { scrolledTo = v, ++scrolls; }
    // The index must be 0 to 4, the size of the array.
    Colour MarkColour(int16_t which) override { return colours[which]; }
    void SetMarkColour(int16_t which, const Colour& c) override { colours[which] = c; }
    uint16_t DisplayFlags() override { return displayFlags; }
    void SetDisplayFlags(uint16_t f) override { displayFlags = f; }
    const RulerUnit& Unit() override { return unit; }
    void SetUnit(const RulerUnit& u) override { unit = u; }
    void OwnerResized() override { ++relayouts; }

    O_EditorFrame* frameOwner = nullptr;
    OrthoView* boundView = nullptr;
    double zoom = 1.0;
    RulerScaleParts parts = {FIXED_ONE, 0, FIXED_ONE, 0};
    // The pointer starts at -1, which tells a ruler not yet given a pixel from one given pixel 0.
    int16_t axis = 0, orientation = 0, snap = 0, pointer = -1;
    Fixed position = 0, scrolledTo = 0;
    std::pair<Fixed, Fixed> sizeMark = {0, 0};
    std::vector<std::pair<O_RulerMark*, int16_t>> handles;
    Colour colours[5] = {};
    uint16_t displayFlags = 0;
    RulerUnit unit = {};
    // Call counters, for calls whose number matters to a test as much as their result.
    int ticks = 0, partsGiven = 0, sizeMarksMade = 0, scrolls = 0, relayouts = 0;
};

// Keeps the measures shown in order, so a test can look at a whole drag as well as at the last
// value.
class FakeInfoStrip : public FrameInfoStrip {
public:
    void SetOwner(O_EditorFrame* f, OrthoView* v) override { frameOwner = f; }
    void ShowMeasure(const InfoMeasure& m) override { shown.push_back(m); }
    void SetOffsets(Fixed h, Fixed v) override { offsets = {h, v}; }
    // Copies the numbers, so the caller's array need not outlive the call.
    void ChooseFields(int16_t count, const int16_t* f) override { fields.assign(f, f + count); }
    const RulerUnit& Unit() override { return unit; }
    void SetUnit(const RulerUnit& u) override { unit = u; }
    O_EditorFrame* frameOwner = nullptr;
    std::vector<InfoMeasure> shown;
    Vec2 offsets = {0, 0};
    std::vector<int16_t> fields;
    RulerUnit unit = {};
};

class FakeLayerList : public FrameLayerList {
public:
    O_Layer* SelectedLayer() override { return layer; }
    int16_t CheckCreate() override { return allow; }
    void SetDocument(O_EditorFrame* f) override { frameOwner = f; }
    // Counts the request and answers with the preset value; no layer is made. A test sets made to
    // play another outcome.
    int16_t NewLayer() override { return ++newLayers, made; }
    void EnsureLayer() override { ++ensured; }
    void OwnerResized() override { ++relayouts; }
    O_Layer* layer = nullptr;
    O_EditorFrame* frameOwner = nullptr;
    // The preset answers of CheckCreate and NewLayer.
    int16_t allow = 1, made = 1;
    int newLayers = 0, ensured = 0, relayouts = 0;
};

// A frame with its questions answered from a queue and its alerts, posted
// commands and notices to itself kept.
template <class Base>
class Recording : public Base {
public:
    // Logs the question as text, right button, left button and flags joined by bars, then takes
    // the next answer from the queue. With the queue empty the answer is 0, so a test that expects
    // a question should queue its answer beforehand.
    int16_t Ask(const char* text, const char* right, const char* left, int16_t flags) override {
        questions.push_back(std::string(text) + "|" + right + "|" + left + "|" + std::to_string(flags));
        if (answers.empty()) return 0;
        const int16_t a = answers.front();
        answers.pop_front();
        return a;
    }
    void Alert(const char* text) override { alerts.push_back(text); }
    // The command is kept and not sent on, so it has no effect unless the test carries it out.
    void Post(int32_t code) override { posted.push_back(code); }
    int16_t MenuCommand(uintptr_t sender, int16_t type, int16_t reason, int16_t data) override {
        // Logged first, then handled by the real frame, so a command is in the log whatever the
        // frame does with it.
        menuCommands.push_back({sender, type, reason, data});
        return Base::MenuCommand(sender, type, reason, data);
    }
    std::deque<int16_t> answers;
    std::vector<std::string> questions, alerts;
    std::vector<int32_t> posted;
    std::vector<Notice> menuCommands;
};
using TestDesignFrame = Recording<O_DesignFrame>;
using TestEditorFrame = Recording<O_EditorFrame>;

// Builds the surroundings a frame needs, from the screen up to the document, and takes them down
// again from the document back to the screen. Replaced service tables are saved here and put back,
// so one test does not change the next.
class DesignFrameTest : public testing::Test {
protected:
    static constexpr int W = 80, H = 64;

    void SetUp() override {
        // A writable array, because mkdtemp puts the final name in place of the X characters.
        char tmpl[] = "/tmp/zs_designframe_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Comes before the document is made, so that anything looked up in the Windows directory
        // is sought in the new temporary one.
        SetWindowsDirectoryOverride(dir.c_str());
        ASSERT_TRUE(HeadlessStart(W, H, gdi::PixelFormat::Bgrx32));
        StartGraphics(1);
        screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, W, H);
        old = SelectObject(dc, bitmap);
        // From here on drawing goes to the memory bitmap, which has the size of the screen.
        SetDrawDC(dc);
        previousDrawing = DesignDrawing;
        InstallDesignDrawingLayer();
        // Starts from the services in place and changes the alert alone, to one that does nothing,
        // so no test waits for an answer.
        RasterServiceTable services = RasterServices;
        services.showAlert = [](const char*) {};
        previousServices = InstallRasterServices(services);
        InstallObjectUndo();
        ASSERT_EQ(StartUndo(), 0);
        previousEntryServices = InstallFramePartServices();
        doc = new RecordingDocument;
        doc->Init(nullptr);
        // Sent after Init, as for a newly made document. Recording is still off, so the notice is
        // not logged.
        doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
    }
    void TearDown() override {
        // Must come before the document goes: it frees its frames, and they would free the fakes,
        // which are members of this fixture.
        for (int32_t i = 0; i < doc->WindowCount(); ++i)
            if (auto* f = dynamic_cast<O_EditorFrame*>(doc->WindowAt(i))) DropFakes(f);
        doc->Destroy();  // and its frames
        // After the document, as the window has to outlive the frames that use it.
        if (window) window->Destroy();  // and the panes the frames gave it
        InstallWindowEntryServices(previousEntryServices);
        StopUndo();
        InstallRasterServices(previousServices);
        DesignDrawing = previousDrawing;
        // The drawing layer lets go of the context before it is deleted.
        SetDrawDC(0);
        // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        StopGraphics();
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(dir);
    }

    // A frame made as the document makes its views, its pane 80 x 64 with
    // world (0, 0) at the centre, one pixel per unit.
    template <class Frame = TestDesignFrame>
    Frame* NewFrame(int16_t kind = COMMANDER_KIND_DESIGN_VIEW) {
        Frame* f = new Frame;
        f->SetBinding(NewViewBinding());
        f->SetSupervisor(doc);
        f->SetKind(kind);
        O_Commander* c = f;
        // From here the document owns the frame and destroys it in TearDown; a test must not
        // delete it. The frame is listed before Init, so it can already be found while it sets
        // itself up.
        doc->windows->Append(&c);
        f->Init(nullptr);
        // A frame may have no pane after Init; then there is nothing to place.
        if (O_EditPane* p = f->Pane()) {
            p->visible = {0, 0, W, H};
            p->centre = {W / 2, H / 2};
            p->SetZoom(1.0);
            // World -40 across and 32 up is the top left corner. At zoom 1 this puts (0, 0) at
            // pixel (40, 32), the pane's centre.
            p->SetOrigin(F(-W / 2), F(H / 2));
            // Last, because the extents follow from the size, zoom and origin set above.
            p->ComputePixelExtents();
        }
        // Fills in a view code where Init left none; a code already set is kept.
        if (f->View() && f->View()->ViewCode() == 0) f->View()->SetViewCode(VIEW_TOP);
        return f;
    }
    // Fakes in the frame's part fields, owned by the test.
    void GiveRulers(O_EditorFrame* f) {
        f->horizontalRuler = &rulerH;
        f->verticalRuler = &rulerV;
        rulerV.SetOrientation(RULER_VERTICAL);
    }
    // The fakes are the fixture's: a frame must not free them.
    void DropFakes(O_EditorFrame* f) {
        auto drop = [](auto*& field, const void* fake) {
            // Clears the field only if it still holds the fake. A part the frame made for itself
            // stays, and the frame frees it.
            if (field == fake) field = nullptr;
        };
        drop(f->horizontalRuler, &rulerH);
        drop(f->verticalRuler, &rulerV);
        drop(f->infoStrip, &info);
        drop(f->layerList, &layers);
        // The depth ruler is a field of O_DesignFrame, so other editor frames are passed over.
        // GiveRulers does not set it; a test that wants rulerD puts it in itself.
        if (auto* d = dynamic_cast<O_DesignFrame*>(f)) drop(d->depthRuler, &rulerD);
    }
    O_DesignPrefs* Design() { return doc->prefs->design; }
    O_DesignObject* Root() { return static_cast<O_DesignObject*>(doc->Root()); }
    // Does both halves of a selection: the object joins the document's addedObjects and is marked
    // as hit on its body.
    void Select(O_DesignObject* o) {
        doc->parts.addedObjects->Append(&o);
        o->SetHitKind(HIT_BODY);
    }

    std::string dir;
    HDC screen = 0, dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    DesignDrawingTable previousDrawing{};
    RasterServiceTable previousServices{};
    WindowEntryServices previousEntryServices{};
    // A window for the document's Design Views, which outlives them.
    O_Window* NewWindow() {
        // Call it once in a test, since TearDown destroys the last window made and no other.
        window = new O_Window;
        window->Init(Rect{0, 0, W, H}, "", WindowSize{50, 50}, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX},
                     WindowSize{430, 430}, 0x0020, CLOSE_HIDE);
        // WindowFor answers with this window from now on, so call NewWindow before making the
        // frames that are to use it.
        doc->window = window;
        return window;
    }

    RecordingDocument* doc = nullptr;
    O_Window* window = nullptr;
    FakeRuler rulerH, rulerV, rulerD;
    FakeInfoStrip info;
    FakeLayerList layers;
};

}  // namespace design_frame_test
