// O_EditorFrame: parts, layout by id, window states, tool keys, zoom, ruler
// axes and marks, snapping, preferences and the layer list's questions.
#include "design/editor_frame.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/alerts.h"
#include "app/application.h"
#include "app/button_list.h"
#include "app/button_pane.h"
#include "app/drawing.h"
#include "app/tool_group.h"
#include "app/file_stream.h"
#include "app/printer_port.h"
#include "app/window.h"
#include "core/array.h"
#include "core/fields.h"
#include "core/stream.h"
#include "design/design_document.h"
#include "design/design_object.h"
#include "design/layer.h"
#include "document/preferences.h"
#include "document/prefs_dialog.h"
#include "document/ruler_mark.h"
#include "raster/port_services.h"

namespace {

bool SameColour(const Colour& a, const Colour& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

// The rectangle starts at zero, so a GetBounds that writes nothing leaves an empty one. The pane
// is used without a null test, so Layout checks each neighbour before asking for its bounds.
Rect BoundsOf(O_Pane* pane) {
    Rect r = {0, 0, 0, 0};
    pane->GetBounds(&r);
    return r;
}

// The world axes the two rulers show, by the view's depth axis.
void PlaneAxes(int16_t depthAxis, int16_t* h, int16_t* v) {
    *h = depthAxis == 1 ? 2 : 1;
    *v = depthAxis == 3 ? 2 : 3;
}

// Views 2, 4, 6 and 7 see their horizontal axis from behind.
bool InvertedView(int16_t code) { return code == 2 || code == 4 || code == 6 || code == 7; }
// Codes 1 to 8 are split between the two tests. Any other code, such as the 0 used when there is
// no view, matches neither, and AxisChanged then gives the horizontal ruler orientation 0.
bool NormalView(int16_t code) { return code == 1 || code == 3 || code == 5 || code == 8; }

// The owner test lets callers run through their whole list again without adding a pane twice. A
// null window or pane is skipped, so the lists may hold parts that were never made.
void AddIfAbsent(O_Window* window, O_Pane* pane) {
    if (window && pane && pane->owner != window) window->AddPane(pane);
}

template <class T>
T* MadeGroup() {
    T* group = new T;
    if (group) group->Fill();
    return group;
}

// The holder starts with no anchor pane, only an alignment. Attach later ties the shape strip
// holder to the colour bar once both exist.
O_ButtonPane* MadeHolder(int16_t alignment) {
    O_ButtonPane* holder = new O_ButtonPane;
    if (!holder) return nullptr;
    holder->Init(0);
    holder->SetAnchor(nullptr, alignment);
    return holder;
}

}  // namespace

// Turns a stored unit code into a ruler unit through a table of formatter kind and exponent. Codes
// 5, 7 and 8 share kind 7 and differ only in the exponent, -1, 0 and 1. A code of 13 or more falls
// back to {7, 0}, the same entry as code 7. Only code 0 gives kind 12, so the custom name is used
// for that code alone.
RulerUnit UnitForCode(uint16_t unitCode, int16_t precision, double scale, const char* customName) {
    struct Formatter {
        int16_t kind;
        int16_t sign;
    };
    static const Formatter FORMATTERS[13] = {{12, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {7, -1}, {6, 0},
                                             {7, 0},  {7, 1}, {5, 0}, {4, 0}, {8, 0}, {9, 0}};
    const Formatter f = unitCode < 13 ? FORMATTERS[unitCode] : Formatter{7, 0};
    RulerUnit unit;
    unit.SetDefaults();
    unit.SetType(f.kind);
    unit.SetExponent(f.sign);
    unit.SetGrouping(precision);
    // A units group read from a file may carry any double: what would wrap
    // in 16.16 is held to its range, what makes no scale at all is 1.0.
    unit.SetScale(std::isfinite(scale) && scale > 0.0 ? ClampedFixed(scale) : FIXED_ONE);
    if (f.kind == 12) unit.SetName(customName);
    return unit;
}

// The window entry layer hands these hooks plain O_Object pointers, so each one casts to the class
// it needs. An object that is not a button pane is left alone by the first hook; the second passes
// on null when the object is not a button list.
WindowEntryServices InstallFramePartServices() {
    WindowEntryServices services = {};
    services.detachButtons = [](O_Object* holder) {
        if (auto* pane = dynamic_cast<O_ButtonPane*>(holder)) pane->SetButtons(nullptr);
    };
    services.deleteButtonList = [](O_Object* list) { DeleteButtonList(dynamic_cast<O_ButtonList*>(list)); };
    return InstallWindowEntryServices(services);
}

// ---- life

void O_EditorFrame::Init(O_Object* ownerObject) {
    O_Commander::Init(ownerObject);
    static const int16_t SHARED[] = {PART_TOOL_STRIP_HOLDER, PART_COLOR_BAR, PART_SHAPE_STRIP_HOLDER,
                                     PART_ZOOM_STRIP_HOLDER, PART_INFO_STRIP, PART_MODE_PAIR,
                                     PART_ZOOM_STRIP};
    // The answers may be null, and the fields then stay null, which is why the rest of the class
    // tests each part before use. The layer list, polygon group and tool pair are not asked for
    // here.
    AskForParts(SHARED, int32_t(std::size(SHARED)));
    reserved = 0;
    // Sides and levels hold these starting values until ApplyDesignDefaults replaces them from the
    // preferences. PolygonSides falls back on the stored side count when the polygon group gives
    // no answer.
    polygonSides = 3;
    prismLevels = 1;
    paletteButtonIndex = 2;
    // The array stores pointers to marks, not the marks themselves, so freeing the array alone
    // would leave the marks behind. The ownership flag tells FreeMarkList to free both.
    markList = NewArray(0, int32_t(sizeof(O_RulerMark*)), 4);
    ownsMarkList = 1;
    rulerCorner = new O_RulerCorner;
    if (rulerCorner) {
        rulerCorner->Init(0);
        rulerCorner->SetOwner(this);
    }
    // The rulers, the tool holder, the colour and texture bars and the
    // picker come from classes of their own; this program makes none of
    // them yet, so their fields stay null.
    pane = CreatePane();
    // The view belongs to the pane and the frame keeps only a borrowed pointer to it, so the two
    // fields must be cleared together, as Destroy does. The rulers can be bound only after this
    // step, because the view comes from here.
    if (pane) {
        pane->Init(PANE_VSCROLL | PANE_HSCROLL);
        pane->AttachFrame(this);
        view = pane->view;
    }
    if (horizontalRuler) horizontalRuler->BindView(view);
    if (verticalRuler) verticalRuler->BindView(view);
}

// Each kind is requested from the document on behalf of this frame. With no document the field is
// set to null rather than left as it was.
void O_EditorFrame::AskForParts(const int16_t* kinds, int32_t count) {
    O_Commander* document = ForwardTarget();
    for (int32_t i = 0; i < count; ++i) StorePart(kinds[i], document ? document->MakePart(this, kinds[i]) : nullptr);
}

// The checked casts mean that a part of the wrong class is stored as null, so a field holds either
// a part of its own type or nothing. Kinds without a case are dropped without any change.
void O_EditorFrame::StorePart(int16_t partKind, O_Object* part) {
    switch (partKind) {
    case PART_TOOL_STRIP_HOLDER: toolStripHolder = dynamic_cast<O_ButtonPane*>(part); break;
    case PART_SHAPE_STRIP_HOLDER: shapeStripHolder = dynamic_cast<O_ButtonPane*>(part); break;
    case PART_ZOOM_STRIP_HOLDER: zoomStripHolder = dynamic_cast<O_ButtonPane*>(part); break;
    case PART_COLOR_BAR: colorBar = dynamic_cast<FrameColorBar*>(part); break;
    case PART_INFO_STRIP: infoStrip = dynamic_cast<FrameInfoStrip*>(part); break;
    case PART_LAYER_PANE: layerList = dynamic_cast<FrameLayerList*>(part); break;
    case PART_POLYGON_GROUP: polygonGroup = dynamic_cast<O_ToolGroup*>(part); break;
    case PART_ZOOM_STRIP: zoomStrip = dynamic_cast<O_ToolGroup*>(part); break;
    case PART_TOOL_PAIR: toolPair = dynamic_cast<O_ToolGroup*>(part); break;
    case PART_MODE_PAIR: modePair = dynamic_cast<O_ToolGroup*>(part); break;
    default: break;
    }
}

// An owned list is emptied mark by mark, skipping null entries, before the array goes. A borrowed
// list is only forgotten. Both ways end with a null pointer and a cleared flag, so a second call
// does nothing.
void O_EditorFrame::FreeMarkList() {
    if (!markList) return;
    if (ownsMarkList) {
        for (int32_t i = 0; i < markList->Count(); ++i) {
            O_RulerMark* mark = *markList->At<O_RulerMark*>(i);
            if (mark) mark->Free();
        }
        markList->Destroy();
    }
    markList = nullptr;
    ownsMarkList = 0;
}

// Passing the list already held changes only who owns it. Without that early return FreeMarkList
// could free the very list about to be stored. A null list never counts as owned.
void O_EditorFrame::SetMarkList(O_Array* list, int16_t owned) {
    if (list == markList) {
        ownsMarkList = owned;
        return;
    }
    FreeMarkList();
    markList = list;
    ownsMarkList = list ? owned : 0;
}

void O_EditorFrame::Destroy() {
    FreeMarkList();
    if (texturePicker) texturePicker->Destroy();
    texturePicker = nullptr;
    // A pane in its window outlives this frame until the window goes: it
    // lets go of the frame and of what the frame gave it.
    if (pane) pane->AttachFrame(nullptr);
    // The panes the frame made go with their window once it has them; the
    // frame frees those that never reached one.
    O_Pane* own[] = {rulerCorner, colorTool, textureTool, designToolHolder, designColorBar,
                     textureNameBar, textureList, horizontalRuler, verticalRuler, pane};
    // The strip holders, colour bar, info strip and layer list are not in this array: the frame
    // gets them from the document and does not destroy them here.
    for (O_Pane* p : own)
        if (p && !p->owner) p->Destroy();
    // The fields are cleared even for panes that live on in their window, so nothing reaches them
    // through this frame while the base class shuts down.
    rulerCorner = nullptr, colorTool = nullptr, textureTool = nullptr, designToolHolder = nullptr;
    designColorBar = nullptr, textureNameBar = nullptr, textureList = nullptr;
    horizontalRuler = nullptr, verticalRuler = nullptr, pane = nullptr, view = nullptr;
    O_Commander::Destroy();
}

O_EditPane* O_EditorFrame::CreatePane() { return new O_EditPane; }

// Each case assigns the new part to the frame's own field and returns the same pointer, so this
// frame and the one asking share one object. A repeated request makes another part, and the field
// then points to the latest.
O_Object* O_EditorFrame::MakePart(O_Commander*, int16_t partKind) {
    switch (partKind) {
    case PART_TOOL_STRIP_HOLDER: return toolStripHolder = MadeHolder(ALIGN_BOUNDS);
    case PART_SHAPE_STRIP_HOLDER: return shapeStripHolder = MadeHolder(ALIGN_OFFSET);
    case PART_ZOOM_STRIP_HOLDER: return zoomStripHolder = MadeHolder(ALIGN_BOTTOM_LEFT);
    case PART_POLYGON_GROUP: return polygonGroup = MadeGroup<O_DrawToolGroup>();
    case PART_TOOL_PAIR: return toolPair = MadeGroup<O_ToolPairGroup>();
    case PART_MODE_PAIR: return modePair = MadeGroup<O_ModePairGroup>();
    // The colour bar, info strip, layer list, zoom strip and texture list
    // have no class in this program yet: the document gets none.
    default: return nullptr;
    }
}

// ---- layout

void O_EditorFrame::Layout(int16_t id, Rect* rect, int16_t) {
    if (!rect) return;
    // The rectangle is both input and output: a case changes only the edges it can derive, and
    // leaves all four as they came when a neighbour it needs is missing. Since most cases read the
    // current bounds of other panes, those panes have to be placed first.
    Rect& r = *rect;
    switch (id) {
    // The pane fills the area below the horizontal ruler and right of the vertical one. With a
    // horizontal ruler ending at bottom 16 and right 500, and a vertical one ending at right 20
    // and bottom 400, it gets top 16, left 20, bottom 400 and right 500.
    case LAYOUT_EDIT_PANE:
        if (horizontalRuler && verticalRuler) {
            const Rect h = BoundsOf(horizontalRuler), v = BoundsOf(verticalRuler);
            r.top = h.bottom, r.right = h.right, r.left = v.right, r.bottom = v.bottom;
        }
        break;
    case LAYOUT_COLOR_BAR:
        if (toolStripHolder) {
            const Rect t = BoundsOf(toolStripHolder);
            r.left = t.left, r.right = t.right, r.top = t.bottom, r.bottom = int16_t(t.bottom + 15);
        }
        break;
    // The top edge is not set, so the strip keeps the top it came with and ends where the zoom
    // strip holder begins.
    case LAYOUT_INFO_STRIP:
        if (zoomStripHolder) {
            const Rect z = BoundsOf(zoomStripHolder);
            r.left = z.left, r.right = z.right, r.bottom = z.top;
        }
        break;
    // The list takes the gap between the shape strip and the info strip. Both must exist, since
    // the first gives the top edge and the second the other three.
    case LAYOUT_LAYER_LIST:
        if (shapeStripHolder && infoStrip) {
            const Rect s = BoundsOf(shapeStripHolder), i = BoundsOf(infoStrip);
            r.top = s.bottom, r.left = i.left, r.right = i.right, r.bottom = i.top;
        }
        break;
    // The bar overlaps the tool holder by one pixel: a holder ending at 200 puts the bar at 199 to
    // 249.
    case LAYOUT_DESIGN_COLOR_BAR:
        if (designToolHolder) {
            const Rect d = BoundsOf(designToolHolder);
            r.top = d.top, r.bottom = d.bottom, r.left = int16_t(d.right - 1), r.right = int16_t(r.left + 50);
        }
        break;
    case LAYOUT_TEXTURE_NAME_BAR:
        if (textureList) {
            r.left = BoundsOf(textureList).right, r.right = int16_t(r.left + 120), r.bottom = int16_t(r.top + 23);
        }
        break;
    case LAYOUT_TEXTURE_LIST:
        if (colorTool) {
            const Rect c = BoundsOf(colorTool);
            r.top = c.top, r.left = c.right, r.right = int16_t(c.right + 70), r.bottom = int16_t(c.top + 23);
        }
        break;
    case LAYOUT_BESIDE_TEXTURE_TOOL:
        if (textureTool) r.left = BoundsOf(textureTool).right, r.bottom = int16_t(r.top + 23);
        break;
    case LAYOUT_RULER_CORNER:
        if (horizontalRuler && verticalRuler) {
            const Rect h = BoundsOf(horizontalRuler), v = BoundsOf(verticalRuler);
            r.left = v.left, r.top = h.top, r.right = h.left, r.bottom = v.top;
        } else {
            r.right = r.left, r.bottom = r.top;  // no rulers, nothing between them
        }
        break;
    // The height is taken before the top is overwritten. An incoming top of 5 and bottom of 21
    // under a holder 40 high become 40 and 56. The right edge stays, so moving the left edge past
    // the gallery strip makes the ruler shorter.
    case LAYOUT_HORIZONTAL_RULER: {
        const int16_t height = Height(r);
        r.top = designToolHolder ? Height(BoundsOf(designToolHolder)) : 0;
        r.bottom = int16_t(r.top + height);
        r.left = int16_t(r.left + GALLERY_STRIP_WIDTH);
        break;
    }
    // Here the top moves down by the holder's height instead of being set to it, and the bottom
    // stays put. Both side edges move by the same amount, so the ruler keeps its width.
    case LAYOUT_VERTICAL_RULER:
        r.top = int16_t(r.top + (designToolHolder ? Height(BoundsOf(designToolHolder)) : 0));
        r.left = int16_t(r.left + GALLERY_STRIP_WIDTH);
        r.right = int16_t(r.right + GALLERY_STRIP_WIDTH);
        break;
    default: break;
    }
}

O_Window* O_EditorFrame::WindowFor(int16_t id) {
    O_Commander* document = ForwardTarget();
    // These two ids are answered by the document even when the pane already sits in a window. For
    // any other id the pane's own window wins, and the document is asked only while the pane has
    // none.
    if (id == WINDOW_PALETTES || id == LAYOUT_VIEW_BUTTON_WINDOW) return document ? document->WindowFor(id) : nullptr;
    if (pane && pane->owner) return pane->owner;
    return document ? document->WindowFor(id) : nullptr;
}

// ---- window states

void O_EditorFrame::RebindSharedParts() {
    // The palette parts come from the document and point at one frame at a time. This claims them
    // for the current frame, so it has to run again when another frame has held them in between.
    if (colorBar) colorBar->Attach(this);
    if (infoStrip) infoStrip->SetOwner(this, view);
    if (layerList) layerList->SetDocument(this);
    // The comparison avoids handing the holder a strip it already shows.
    if (zoomStripHolder && zoomStrip && zoomStripHolder->Buttons() != zoomStrip) zoomStripHolder->SetButtons(zoomStrip);
    for (O_ToolGroup* g : {zoomStrip, toolPair, polygonGroup, subclassTools, mainToolSet}) SetToolGroupOwnerDeep(g, this);
    if (mainToolSet) SetButtonFlyoutAt(mainToolSet, 0, modePair);
}

void O_EditorFrame::AddPanesToWindow() {
    // The frame's kind serves as the window id here. Without a window nothing is added, and a
    // later ACTIVE_OPENED can try again.
    O_Window* window = WindowFor(GetKind());
    if (!window) return;
    // Window commands reach the panes in this order, so the rulers answer
    // theirs before the editing pane.
    O_Pane* order[] = {designToolHolder, designColorBar, colorTool, textureList, textureNameBar,
                       textureTool, horizontalRuler, verticalRuler, rulerCorner, pane};
    for (O_Pane* p : order) AddIfAbsent(window, p);
}

void O_EditorFrame::SetActiveKind(int16_t state) {
    O_Commander::SetActiveKind(state);
    // The base class has recorded the state by now. These two states leave the shared parts with
    // whichever frame holds them; every other state claims them before its own case runs, so the
    // cases below can rely on the parts pointing here.
    if (state != ACTIVE_END_DRAWING && state != ACTIVE_NO_REBIND) RebindSharedParts();
    switch (state) {
    case ACTIVE_SAME_KIND:
        if (zoomStrip && SelectedToolGlyph(zoomStrip, 0) != 0) SetZoomBoxMode(0);
        break;
    case ACTIVE_END_DRAWING:
        if (pane) pane->CancelDrawing();
        break;
    case ACTIVE_OPENED:
        AddPanesToWindow();
        if (pane) {
            // Snapping works on a copy because SnapOrigin may hand the pane a new scale, which
            // moves the pane's origin. Setting the snapped copy afterwards puts the intended
            // origin in place.
            Vec2 origin = pane->origin;
            SnapOrigin(&origin);
            pane->SetOrigin(origin.x, origin.y);
        }
        AxisChanged();
        break;
    case ACTIVE_OTHER_KIND:
        Attach();
        Notify(reinterpret_cast<uintptr_t>(this), NOTICE_TYPE_ACTIVATION, NOTICE_VIEW_2D, 0);
        if (pane) pane->ChooseInfoFields(1);
        break;
    default: break;
    }
}

void O_EditorFrame::Attach() {
    O_Commander* document = ForwardTarget();
    // The palette window is requested before it is looked up in the next step, so that a document
    // which makes it on demand has it ready. The result is not needed here.
    if (document) document->MakePart(this, PART_PALETTE_WINDOW);
    O_Window* window = WindowFor(WINDOW_PALETTES);
    if (shapeStripHolder && colorBar) shapeStripHolder->SetAnchor(colorBar, ALIGN_BELOW);
    if (!window) return;
    O_Pane* order[] = {toolStripHolder, colorBar, shapeStripHolder, zoomStripHolder, infoStrip, layerList};
    for (O_Pane* p : order) AddIfAbsent(window, p);
}

// ---- tools and keys

int16_t O_EditorFrame::CurrentTool() { return zoomBoxMode ? TOOL_ZOOM_BOX : currentTool; }

// The zoom box lies over the chosen tool: CurrentTool reports it while the flag is set, and
// currentTool is not touched, so the earlier tool returns when the mode ends. Turning it off also
// clears button 2 of the zoom strip, so the strip matches the flag.
void O_EditorFrame::SetZoomBoxMode(int16_t on) {
    zoomBoxMode = on;
    if (on || !zoomStrip) return;
    SetButtonStateAt(zoomStrip, 2, 0);
    if (zoomStripHolder) zoomStripHolder->Update(UPDATE_PAINT);
}

// The key '[' makes the mode follow the present state of button 2 in the zoom strip, and without a
// strip it turns the mode off. Of the other keys, ']' multiplies the zoom by the step and anything
// else divides by it, so callers must filter keys first, as MenuCommand does.
void O_EditorFrame::ZoomKey(int16_t key) {
    if (key == '[') {
        SetZoomBoxMode(zoomStrip && GetButtonStateAt(zoomStrip, 2) != 0 ? 1 : 0);
        return;
    }
    SetZoom(key == ']' ? Zoom() * ZOOM_STEP : Zoom() / ZOOM_STEP, 1);
    MenuCommand(reinterpret_cast<uintptr_t>(this), NOTICE_TYPE_VIEW, NOTICE_VIEW_2D, 0);
}

void O_EditorFrame::KeyCommand(int16_t glyph, int32_t flags, int16_t kind) {
    const bool twice = kind == TOOL_DOUBLE_CLICK;
    switch (glyph) {
    // All five glyphs select one tool. Which polygon it draws is read later by PolygonSides from
    // the group's selected button, so the glyph itself need not be stored.
    case 35: case 36: case 37: case 38: case 39:
        currentTool = TOOL_REGULAR_POLYGON;
        if (twice) Post(int32_t(MakeTag("DEFL")));
        break;
    case 50: case 53: case 61: case 63: case 85: case 101: case 106: case 186:
        currentTool = glyph;
        break;
    case TOOL_SELECT:
        currentTool = glyph;
        if (twice && pane) pane->SelectAll(1);
        // This event is posted on a single click as well; only selecting everything needs the
        // double click.
        Post(int32_t(MakeTag("ARRO")));
        break;
    case TOOL_HIDE_BAND:
        currentTool = glyph;
        if (twice && pane) pane->SetHideLock(2, flags, 0);  // shows every object
        break;
    case 65:
        currentTool = glyph;
        if (twice) Post(int32_t(MakeTag("DEFL")));
        break;
    case TOOL_ROTATE: case TOOL_SKEW:
        currentTool = glyph;
        if (twice && pane) pane->ResetTransform(glyph);
        break;
    case TOOL_LIGHTING:
        currentTool = glyph;
        if (twice) Post(int32_t(MakeTag("ELIT")));
        break;
    case TOOL_RESIZE:
        currentTool = glyph;
        // Choosing the tool drops the placed mark each time, even when the resize tool was already
        // current.
        if (pane) pane->stateBits = uint8_t(pane->stateBits & ~STATE_MARK_PLACED);
        if (twice && pane) pane->ResetTransform(TOOL_RESIZE);
        break;
    case TOOL_LOCK_BAND:
        currentTool = glyph;
        if (twice && pane) pane->SetHideLock(1, flags, 0);  // unlocks every object
        break;
    // These three buttons act at once and leave currentTool alone. The zoom in and zoom out tools
    // below become the current tool instead, and change the zoom themselves only on a double
    // click.
    case TOOL_ZOOM_BOX: ZoomKey('['); break;
    case BUTTON_ZOOM_DOWN: ZoomKey('\\'); break;
    case BUTTON_ZOOM_UP: ZoomKey(']'); break;
    case TOOL_ZOOM_OUT:
        currentTool = glyph;
        if (twice) ZoomKey('\\');
        break;
    case TOOL_ZOOM_IN:
        currentTool = glyph;
        if (twice) ZoomKey(']');
        break;
    // A single click does nothing here, and currentTool stays as it is. The glyph to value mapping
    // must agree with MaterialChoice, where 94 is covered by the default of 0.
    case 94: case 95: case 96:
        if (twice && pane) pane->SetMaterial(glyph == 94 ? 0 : glyph == 95 ? 0x8000 : 0xFFFF);
        break;
    case BUTTON_COLOUR_PALETTE:
        if (colorTool) colorTool->OpenPalette();
        break;
    case BUTTON_TEXTURE_PICKER:
        if (textureNameBar) textureNameBar->PopUpPicker();
        break;
    default: O_Commander::KeyCommand(glyph, flags, kind); break;
    }
}

// A key notice is answered with 1 even if its key is not a zoom key; other notice types get 0 and
// change nothing.
int16_t O_EditorFrame::MenuCommand(uintptr_t, int16_t type, int16_t reason, int16_t) {
    if (type != NOTICE_TYPE_KEY) return 0;
    if (reason == '[' || reason == '\\' || reason == ']') ZoomKey(reason);
    return 1;
}

void O_EditorFrame::Broadcast(int32_t type, int32_t reason) {
    MenuCommand(reinterpret_cast<uintptr_t>(pane), int16_t(type), int16_t(reason), 0);
}

// A double click with flag bit 8 set is turned into a cycle command before the main tool set sees
// it. The button index is the one set in Init, 2, unless it has been changed since.
void O_EditorFrame::PaletteButton(int32_t flags, int16_t kind) {
    if (kind == TOOL_DOUBLE_CLICK && (flags & 8)) kind = TOOL_COMMAND_CYCLE;
    if (mainToolSet) HandleToolGroupCommand(mainToolSet, paletteButtonIndex, kind);
}

// The characters are the glyph codes 36 to 39 that KeyCommand accepts for polygons. Glyph 35, '#',
// has no case, so it uses the stored side count from the preferences, as does a missing group.
int16_t O_EditorFrame::PolygonSides() {
    switch (polygonGroup ? SelectedToolGlyph(polygonGroup, 0) : 0) {
    case '$': return 3;
    case '%': return 4;
    case '&': return 6;
    case '\'': return 8;
    default: return polygonSides;
    }
}

uint16_t O_EditorFrame::MaterialChoice() {
    switch (shapeToolSet ? SelectedToolGlyphSplit(shapeToolSet, 0) : 0) {
    case 95: return 0x8000;
    case 96: return 0xFFFF;
    default: return 0;
    }
}

// ---- zoom

double O_EditorFrame::Zoom() {
    // When there is a horizontal ruler, its zoom is the one that counts, because SetZoom derives
    // the pane's scale from it. With neither ruler nor pane the answer is 1.0, so callers can
    // still multiply and divide by it.
    if (horizontalRuler) return horizontalRuler->Zoom();
    return pane ? pane->Zoom() : 1.0;
}

// The horizontal ruler works out the scale parts, and the same parts go to the vertical ruler and
// the pane. Deriving them separately could let rounding put the ruler ticks out of step with the
// drawing. Without that ruler the pane sets its own zoom, and keepCentre has no effect here.
void O_EditorFrame::SetZoom(double zoom, int16_t keepCentre) {
    if (!horizontalRuler) {
        if (pane) pane->SetZoom(zoom);
        return;
    }
    horizontalRuler->ComputeTicks(zoom);
    const RulerScaleParts parts = horizontalRuler->ScaleParts();
    if (verticalRuler) verticalRuler->SetScaleParts(parts);
    if (!pane) return;
    // The centre is clamped while the pane still has its old scale, so it is held to what is
    // visible before the zoom. Doing this after the next step would clamp against the new area.
    if (keepCentre) pane->zoomCentre = pane->ClampToVisible(pane->zoomCentre, 1);
    pane->SetScaleParts(parts.scale, parts.verticalShift, parts.inverse, parts.zoomShift);
    if (view) view->scale = pane->scale;
}

// Scales the centre up and the zoom down by one factor, so the picture keeps its size on screen.
// With a factor of 2, a centre of (100, 50) becomes (200, 100) and a zoom of 1.5 becomes 0.75. The
// factor must not be zero, as the zoom is divided by it. Coordinates are held to 32767 either way
// to fit 16.16.
int16_t O_EditorFrame::ScaleBy(double factor) {
    if (!pane) return 0;
    auto scaled = [factor](Fixed v) {
        return ClampedFixed(std::clamp(FixedToDouble(v) * factor, -32767.0, 32767.0));
    };
    pane->zoomCentre = {scaled(pane->zoomCentre.x), scaled(pane->zoomCentre.y)};
    SetZoom(Zoom() / factor, 0);
    return 0;
}

// ---- view code and rulers

void O_EditorFrame::SetViewCode(int16_t code) {
    char saved[256];
    // The title is read first and put back after the view and axes have changed, so switching
    // views leaves the window's title as it was.
    GetTitle(saved);
    if (view) view->SetViewCode(code);
    AxisChanged();
    SetTitle(saved);
    // The zoom value stays the same; the call passes the scale parts to the rulers, pane and view
    // again after the view has changed.
    SetZoom(Zoom(), 0);
    MenuCommand(reinterpret_cast<uintptr_t>(this), NOTICE_TYPE_VIEW, NOTICE_VIEW_2D, 0);
    if (pane) pane->ChooseInfoFields(1);
}

void O_EditorFrame::AxisChanged() {
    Vec3 shown = {0, 0, 0};
    const O_Preferences* prefs = GetPreferences();
    // A design view shows the home point kept in the preferences, with a value for each axis.
    // Other frames know only the horizontal ruler's position, which goes into x, so an axis other
    // than 1 shows 0.
    if (GetKind() == COMMANDER_KIND_DESIGN_VIEW) {
        if (prefs && prefs->design) shown = prefs->design->home;
    } else if (horizontalRuler) {
        const Fixed p = horizontalRuler->Position();
        // The sign is undone using the orientation from before this change, so this must come
        // ahead of SetOrientation below. An inverted ruler standing at -5 gives x = 5.
        shown.x = horizontalRuler->Orientation() == RULER_INVERTED ? -p : p;
    }
    int16_t h = 1, v = 2;
    // Without a view the depth axis is taken as 3, which puts axis 1 on the horizontal ruler and
    // axis 2 on the vertical. Depth axis 1 gives 2 and 3, and depth axis 2 gives 1 and 3.
    PlaneAxes(view ? view->DepthAxis() : 3, &h, &v);
    const int16_t code = view ? view->ViewCode() : 0;
    if (horizontalRuler) {
        horizontalRuler->SetUnitAxis(h);
        horizontalRuler->ShowPosition(AxisComponent(shown, h));
        horizontalRuler->SetOrientation(InvertedView(code) ? RULER_INVERTED : NormalView(code) ? RULER_NORMAL : 0);
    }
    if (verticalRuler) {
        verticalRuler->SetUnitAxis(v);
        verticalRuler->ShowPosition(AxisComponent(shown, v));
        verticalRuler->SetOrientation(RULER_NORMAL);
    }
    ShowRulerPoint();
    // The handles are matched by each ruler's unit axis, so they can be rebuilt only after both
    // axes have been set above.
    SyncSizeMarks();
}

// Each ruler drops its handles and gets new ones for the marks whose unit type equals its axis. A
// mark on the axis neither ruler shows gets no handle but stays in the list, and comes back when
// the view turns. Calling this again does not pile up handles.
void O_EditorFrame::SyncSizeMarks() {
    if (!markList) return;
    const int16_t code = view ? view->ViewCode() : 0;
    const struct {
        FrameRuler* ruler;
        int16_t kind;
    } rulers[] = {{horizontalRuler, NormalView(code) ? MARK_HANDLE_NORMAL : MARK_HANDLE_INVERTED},
                  {verticalRuler, MARK_HANDLE_NORMAL}};
    for (const auto& r : rulers) {
        if (!r.ruler) continue;
        r.ruler->DropMarkHandles();
        for (int32_t i = 0; i < markList->Count(); ++i) {
            O_RulerMark* mark = *markList->At<O_RulerMark*>(i);
            if (mark && int16_t(mark->UnitType()) == r.ruler->UnitAxis()) r.ruler->AddMarkHandle(mark, r.kind);
        }
    }
}

void O_EditorFrame::SnapOrigin(Vec2* origin) {
    if (!origin) return;
    // Each coordinate is snapped by its own ruler, and one without a ruler keeps its value.
    if (horizontalRuler) origin->x = horizontalRuler->SnapToMajor(origin->x);
    if (verticalRuler) origin->y = verticalRuler->SnapToMajor(origin->y);
    if (!horizontalRuler || !pane) return;
    const RulerScaleParts p = horizontalRuler->ScaleParts();
    // Only a change: handing the same scale again would move the pane's
    // origin under the caller that is snapping it.
    if (p.scale != pane->scale || p.inverse != pane->inverseScale || p.zoomShift != pane->zoomShift ||
        p.verticalShift != pane->verticalPixelShift)
        pane->SetScaleParts(p.scale, p.verticalShift, p.inverse, p.zoomShift);
}

void O_EditorFrame::RedrawRulers() {
    if (horizontalRuler) horizontalRuler->Update(UPDATE_PAINT);
    if (verticalRuler) verticalRuler->Update(UPDATE_PAINT);
}

// ---- pointer, measure and info strip

Vec2 O_EditorFrame::SnapPoint(Point* point, MeasureRecord* record) {
    if (!point) return {0, 0};
    // Without both rulers there is no snapping: the caller gets the plain world position, while
    // its point and record stay unchanged and the info strip is not told.
    if (!horizontalRuler || !verticalRuler || !pane) return pane ? pane->PixelToWorld(point->x, point->y, 1) : Vec2{0, 0};
    const Vec2 snapped = {horizontalRuler->TrackPointer(point->x), verticalRuler->TrackPointer(point->y)};
    // While rotating with snap on, the angle goes to the nearest multiple of 5 whole degrees. 42
    // becomes 44 / 5 * 5 = 40, 43 becomes 45, and 358 reaches 360 and wraps to 0. The shift by 16
    // converts between 16.16 and whole degrees.
    if (CurrentTool() == TOOL_ROTATE && horizontalRuler->Snap()) {
        int32_t degrees = pane->angle >> 16;
        degrees = (degrees + 2) / 5 * 5;
        if (degrees >= 360) degrees -= 360;
        pane->angle = int32_t(uint32_t(degrees) << 16);
    }
    if (infoStrip) {
        InfoMeasure m = {};
        m.start = record ? record->start : Vec3{0, 0, 0};
        // The snapped point lies in the view's plane, so the view maps it to three axes for
        // display. Without a view it is taken as x and y with a depth of 0. The caller's record
        // receives this point only when there is an info strip.
        m.current = view ? view->MapPoint(1, Vec3{snapped.x, snapped.y, 0}) : Vec3{snapped.x, snapped.y, 0};
        m.angle = pane->angle >> 16;
        m.reference = pane->pivotTriple;
        if (record) record->current = m.current;
        ShowMeasure(&m);
    }
    *point = pane->WorldToPixel(snapped.x, snapped.y, 1);
    return snapped;
}

void O_EditorFrame::ShowMeasure(InfoMeasure* record) {
    if (!record) return;
    record->redrawAll = 0;
    if (infoStrip) infoStrip->ShowMeasure(*record);
}

// The two points are mapped in place, so the caller's record holds converted values afterwards.
// Passing the same record again would map them a second time.
void O_EditorFrame::ShowMeasureView(InfoMeasure* record) {
    if (!record) return;
    if (view) {
        record->start = view->MapPoint(1, record->start);
        record->current = view->MapPoint(1, record->current);
    }
    ShowMeasure(record);
}

void O_EditorFrame::ClearMeasure() {
    InfoMeasure cleared = {};
    // The strip is called directly because ShowMeasure would set redrawAll back to 0, and clearing
    // needs the full redraw flag to arrive.
    cleared.redrawAll = 1;
    measure = {};
    if (infoStrip) infoStrip->ShowMeasure(cleared);
    if (horizontalRuler) horizontalRuler->SetPointer(0);
    if (verticalRuler) verticalRuler->SetPointer(0);
}

Vec2 O_EditorFrame::RulerPoint() {
    return {horizontalRuler ? horizontalRuler->Position() : 0, verticalRuler ? verticalRuler->Position() : 0};
}

void O_EditorFrame::ShowRulerPoint() {
    if (!infoStrip) return;
    const Vec2 p = RulerPoint();
    infoStrip->SetOffsets(p.x, p.y);
}

void O_EditorFrame::RedrawInfoBar() {
    if (infoStrip) infoStrip->Update(UPDATE_PAINT);
}

void O_EditorFrame::ChooseInfoFields(int16_t count, const int16_t* fields) {
    if (infoStrip) infoStrip->ChooseFields(count, fields);
}

// ---- forwarding to the pane and the parts

void O_EditorFrame::ScrollPane(int16_t h, int16_t v) {
    if (pane) pane->ScrollBy(h, v);
}

void O_EditorFrame::DrawGuideLine(int16_t position, int16_t orientation, int16_t mode) {
    if (pane) pane->DrawGuideLine(position, orientation, mode);
}

void O_EditorFrame::PaneCommand(uint16_t value) {
    if (pane) pane->SetMaterial(value);
}

// The colour bar holds the current colour whenever there is one, and the frame's own field stands
// in only without it. The setters below follow the same rule, so the field can be out of date
// while a bar exists and should not be read directly.
Colour O_EditorFrame::CurrentColor() { return colorBar ? colorBar->GetColor() : colour; }

void O_EditorFrame::SetColorTool(const Colour& c) {
    if (colorBar) colorBar->SetColor(c);
    else colour = c;
}

void O_EditorFrame::SetColor(const Colour& c, Texture* texture) {
    if (colorBar) {
        colorBar->AddRecent(c);
        colorBar->SetColor(c);
        colorBar->Update(UPDATE_PAINT);
    } else {
        colour = c;
    }
    // A null texture is passed on too, so choosing a plain colour reaches the name bar as well.
    TextureCommand(texture);
}

void O_EditorFrame::TextureCommand(Texture* texture) {
    if (textureNameBar) textureNameBar->SetTexture(texture);
}

Texture* O_EditorFrame::TextureState() { return textureNameBar ? textureNameBar->GetTexture() : nullptr; }

// The object pointer is taken as an O_Object3D with no check, so the caller must pass one or null.
// A negative surface number means no particular side. The position is not used, and nothing opens
// unless the owner is a design document.
void O_EditorFrame::OpenEditorFor(void* object, int16_t surface, const Vec3&, int16_t windowKind) {
    O_DesignDocument* document = dynamic_cast<O_DesignDocument*>(ForwardTarget());
    if (!document) return;
    O_Object3D* target = static_cast<O_Object3D*>(object);
    void* side = target && surface >= 0 ? target->GetSurface(surface) : nullptr;
    document->FindOrOpenEditor(target, ClampedFixed(pane ? pane->Zoom() : 1.0), side, windowKind);
}

void O_EditorFrame::OpenEditorFor(int16_t windowKind, void* object, const Vec3& position) {
    OpenEditorFor(object, 0, position, windowKind);
}

// Five kinds are passed to the pane, which also needs a target stream. Every other kind, a missing
// pane or a missing target gives EXPORT_UNSUPPORTED.
int16_t O_EditorFrame::Export(O_FileStream* target, int16_t kind) {
    switch (kind) {
    case 3: case 8: case 10: case 11: case 13:
        return pane && target ? pane->RenderTo(target, kind) : EXPORT_UNSUPPORTED;
    default: return EXPORT_UNSUPPORTED;
    }
}

int16_t O_EditorFrame::CanPaste(O_Stream* clipboard) {
    // A position of 0 is taken to mean that nothing was written to the clipboard. This is tested
    // before the rewind, which would hide the difference.
    if (!clipboard || clipboard->GetPosition() == 0) return 0;
    const int32_t position = clipboard->GetPosition();
    const int16_t mode = clipboard->GetMode();
    int32_t length = 0;
    clipboard->GetLength(&length);
    clipboard->SetMode(STREAM_READ);
    clipboard->SetPosition(0);
    // Fewer than four bytes hold no item kind at all.
    const int16_t answer = length >= 4 && TransferTag(clipboard, MakeTag("PRSM")) == 1 ? 1 : 0;
    // The read moved the stream and changed its mode. Both are put back, so asking whether a paste
    // is possible leaves the clipboard ready for its next user.
    clipboard->SetMode(mode);
    clipboard->SetPosition(position);
    return answer;
}

// ---- preferences

int32_t O_EditorFrame::StoredSides() {
    const O_Preferences* prefs = GetPreferences();
    return prefs && prefs->design ? prefs->design->number1 : 3;
}

O_ExportPrefs* O_EditorFrame::ExportPrefs() {
    const O_Preferences* prefs = GetPreferences();
    return prefs ? prefs->exportGroup : nullptr;
}

// The pointer leads to a copy of the low 16 flag bits kept in this frame, not to the preferences.
// Edits count only after MarkEditingChanged writes them back, and another call here reloads the
// copy and loses any that were not.
uint16_t* O_EditorFrame::EditingFlags() {
    const O_Preferences* prefs = GetPreferences();
    if (!prefs || !prefs->edit) return nullptr;
    editingWord = uint16_t(prefs->edit->flags);
    return &editingWord;
}

void O_EditorFrame::MarkEditingChanged(int16_t changed) {
    O_Preferences* prefs = GetPreferences();
    if (!prefs || !prefs->edit) return;
    // Only the low half is replaced. Stored flags of 0x00120005 with an edited word of 0x0007
    // become 0x00120007, so the upper bits, which the caller never saw, survive.
    if (changed) prefs->edit->flags = int32_t((uint32_t(prefs->edit->flags) & 0xFFFF0000u) | editingWord);
    prefs->edit->SetChanged(changed ? 1 : PREF_UNCHANGED);
}

// Compares each setting with what the pane and rulers already have and sets only those that
// differ. The change code ends up as that of the last step that altered something, so the order of
// the steps decides which refresh ApplyPreferences makes. An unchanged group is skipped unless
// forced.
void O_EditorFrame::ApplyEditing(O_Preferences* prefs, int16_t force, int16_t* change) {
    const O_EditPrefs* e = prefs ? prefs->edit : nullptr;
    if (!e || (!force && e->GetChanged() == PREF_UNCHANGED)) return;
    FrameRuler* rulers[] = {horizontalRuler, verticalRuler};
    auto rulerColour = [&](int16_t which, const Colour& c) {
        for (FrameRuler* r : rulers)
            if (r && !SameColour(r->MarkColour(which), c)) r->SetMarkColour(which, c), *change = 2;
    };
    if (pane && !SameColour(pane->background, e->colour1)) pane->SetBackColor(e->colour1), *change = 1;
    rulerColour(RULER_COLOUR_SECOND, e->colour1);
    if (pane && !SameColour(pane->gridColour, e->colour2)) pane->SetSettingA(e->colour2), *change = 1;
    rulerColour(RULER_COLOUR_MARK, e->colour3);
    if (GetKind() == COMMANDER_KIND_DESIGN_VIEW) rulerColour(RULER_COLOUR_AXIS3, e->colour4);
    rulerColour(RULER_COLOUR_AXIS1, e->colour6);
    for (FrameRuler* r : rulers)
        if (r && !SameColour(r->MarkColour(RULER_COLOUR_AXIS2), e->colour5))
            r->SetMarkColour(RULER_COLOUR_AXIS2, e->colour5), *change = 3;
    const int16_t snap = (e->flags & EDIT_SNAP_TO_GRID) ? 1 : 0;
    for (FrameRuler* r : rulers)
        if (r && r->Snap() != snap) r->SetSnap(snap), *change = 2;
    if (pane) {
        const uint8_t display = uint8_t(((e->flags & 0x2) ? DISPLAY_GRID : 0) | ((e->flags & 0x10) ? DISPLAY_GUIDES : 0) |
                                        ((e->flags & 0x8) ? DISPLAY_REFERENCE : 0));
        if (pane->displayFlags != display) pane->SetDisplayFlags(display), *change = 1;
        // Any stored mode other than 1 is read as 2, so a value out of range still gives one of
        // the two modes.
        const uint8_t mode = e->mode == 1 ? 1 : 2;
        if (pane->coordinateMode != mode) {
            pane->SetMode(mode);
            pane->ChooseInfoFields(1);
            *change = 1;
        }
    }
    // The preference bits are rearranged for the rulers: 0x1 stays 1, 0x4 becomes 0x10, 0x10
    // becomes 4 and 0x8 stays 8. Any of the last three also adds 0x22. Flags of 0x5 thus give
    // 0x11, then 0x33, while 0x1 alone gives just 1.
    uint16_t flags = uint16_t(((e->flags & 0x1) ? 1 : 0) | ((e->flags & 0x4) ? 0x10 : 0) | ((e->flags & 0x10) ? 4 : 0) |
                              ((e->flags & 0x8) ? 8 : 0));
    if (e->flags & (0x4 | 0x8 | 0x10)) flags = uint16_t(flags | 0x22);
    for (FrameRuler* r : rulers)
        if (r && r->DisplayFlags() != flags) r->SetDisplayFlags(flags), *change = 4;
}

void O_EditorFrame::ApplyDesignDefaults(O_Preferences* prefs, int16_t force) {
    const O_DesignPrefs* d = prefs ? prefs->design : nullptr;
    if (!d || (!force && d->GetChanged() == PREF_UNCHANGED)) return;
    // The counts come from a file unchecked: no sides or no levels would
    // divide by zero or start rings before the outline.
    polygonSides = ClampSidesOrLevels(d->number1, 1);
    prismLevels = ClampSidesOrLevels(d->number2, 2);
    // The colour is compared with the bar's when there is one, and a bar already showing it is not
    // set again. This group reports no change code, so it asks for no repaint.
    if (!SameColour(CurrentColor(), d->defaultColour)) SetColorTool(d->defaultColour);
}

void O_EditorFrame::ApplyUnits(O_Preferences* prefs, int16_t force, int16_t* change) {
    const O_UnitPrefs* u = prefs ? prefs->units : nullptr;
    if (!u || (!force && u->GetChanged() == PREF_UNCHANGED)) return;
    const RulerUnit unit = UnitForCode(u->unitCode, u->customFlag, u->rulerScale, u->customAbbreviation);
    auto same = [&unit](const RulerUnit& other) {
        return other.type == unit.type && other.grouping == unit.grouping && other.exponent == unit.exponent &&
               other.scale == unit.scale && other.offset == unit.offset;
    };
    if (infoStrip && !same(infoStrip->Unit())) infoStrip->SetUnit(unit);
    for (FrameRuler* r : {horizontalRuler, verticalRuler})
        if (r && !same(r->Unit())) r->SetUnit(unit), *change = 4;
    // The strip's offsets are shown again after the units have been set, so they are passed on
    // once the strip has its new unit.
    ShowRulerPoint();
}

// The editing group runs before the units, and both write to one change code. A new ruler unit
// therefore replaces an earlier repaint request with 4, the code for a full rescale.
void O_EditorFrame::ApplyPreferences(O_Preferences* prefs, int16_t force) {
    int16_t change = 0;
    ApplyEditing(prefs, force, &change);
    ApplyDesignDefaults(prefs, force);
    ApplyUnits(prefs, force, &change);
    switch (change) {
    case 1:
    case 3:
        if (pane) pane->Update(UPDATE_PAINT);
        break;
    case 2: RedrawRulers(); break;
    case 4:
        // The zoom keeps its value, but setting it again makes the rulers compute their ticks for
        // the new unit or display flags. The panes are told to fit themselves afterwards, when the
        // scale is settled.
        SetZoom(Zoom(), 0);
        for (O_Pane* p : {static_cast<O_Pane*>(horizontalRuler), static_cast<O_Pane*>(verticalRuler),
                          static_cast<O_Pane*>(rulerCorner), static_cast<O_Pane*>(pane)})
            if (p) p->OwnerResized();
        break;
    default: break;
    }
}

// ---- marks

void O_EditorFrame::CopyMarkChange(int16_t change, O_RulerMark* mark) {
    O_Preferences* prefs = GetPreferences();
    O_DesignPrefs* design = prefs ? prefs->design : nullptr;
    int16_t reason = 0;
    switch (change) {
    case 1: reason = NOTICE_POINT_MARK; break;
    case 2:
        reason = NOTICE_ORIGIN_MARK;
        if (!mark) break;
        // In a design view the origin belongs to the preferences, so the new position is stored
        // there and spread by ApplyPreferences. Other frames keep it in the ruler whose axis
        // matches the mark, and the preferences stay untouched.
        if (GetKind() == COMMANDER_KIND_DESIGN_VIEW) {
            if (design) SetAxisComponent(&design->home, int16_t(mark->UnitType()), mark->Position());
            ApplyPreferences(prefs, 0);
        } else {
            for (FrameRuler* r : {horizontalRuler, verticalRuler})
                if (r && r->UnitAxis() == int16_t(mark->UnitType())) r->ShowPosition(mark->Position());
        }
        break;
    case 3:
        reason = NOTICE_SIZE_MARK;
        if (mark && design) {
            Fixed a = mark->Position(), b = mark->EndPosition();
            // The mark's ends may come in either order, but the stored range needs the nearer one
            // first. Ends of 8 and 3 are stored as near 3 and far 8, on the mark's own axis alone.
            if (FixedCompare(a, b) > 0) std::swap(a, b);
            SetAxisComponent(&design->depthNear, int16_t(mark->UnitType()), a);
            SetAxisComponent(&design->depthFar, int16_t(mark->UnitType()), b);
        }
        break;
    default: break;
    }
    MenuCommand(reinterpret_cast<uintptr_t>(this), NOTICE_TYPE_CONTENT, reason, 0);
}

// ---- dialogs

void O_EditorFrame::OpenPreferences(int16_t) {
    // The dialog opens at its first page: it has no other way in.
    if (O_Commander* document = ForwardTarget()) EditPreferences(document);
}

int16_t O_EditorFrame::AskText(const char* title, const char* prompt, char* text, int32_t capacity) {
    O_InputDialog* dialog = new O_InputDialog;
    return dialog ? dialog->Run(title, prompt, text, INPUT_NARROW, capacity) : 0;
}

int16_t O_EditorFrame::PickColour(const char* title, Colour* c) { return c ? PickColor(title, c) : 0; }

void O_EditorFrame::PrintPane(O_Pane* pane) {
    // The parameter hides the frame's own pane field, so the pane passed in is the one printed. A
    // null pane, or one without a window or printer port, ends in a null printer and prints
    // nothing.
    O_Window* shown = pane ? pane->OwnerWindow() : nullptr;
    O_PrintPort* printer = shown ? shown->PrinterPort() : nullptr;
    // The port runs the Print dialog, the job and its page.
    if (printer) pane->DrawToPort(printer);
}

// ---- layers

int16_t O_EditorFrame::Ask(const char* text, const char* rightTitle, const char* leftTitle, int16_t flags) {
    return AskQuestion(text, rightTitle, leftTitle, flags);
}

void O_EditorFrame::Alert(const char* text) { ShowAlert(text); }

void O_EditorFrame::Post(int32_t code) { PostFrameEvent(code); }

// The result can be null: the document may be of another class, or its layer list may be missing
// or empty.
O_Layer* O_EditorFrame::CurrentLayer() {
    if (layerList) return layerList->SelectedLayer();
    // Without a layer list new objects go into the document's first layer.
    O_DesignDocument* document = dynamic_cast<O_DesignDocument*>(ForwardTarget());
    O_Array* layers = document ? document->parts.layers : nullptr;
    O_Layer* first = nullptr;
    if (layers && layers->Count() > 0) layers->Get(0, &first);
    return first;
}

// A layer list takes over the whole decision when there is one. Otherwise the trace flag is tested
// first, so a locked trace layer is refused outright instead of leading to the question below.
// Having no layer at all does not prevent creation.
int16_t O_EditorFrame::CanCreateObjects() {
    if (layerList) return layerList->CheckCreate();
    const O_Layer* layer = CurrentLayer();
    if (!layer) return 1;
    if (layer->GetFlags() & LAYER_TRACE) {
        Alert("Can not create objects in a Trace Layer.");
        return 0;
    }
    if (layer->GetFlags() & (LAYER_LOCKED | LAYER_HIDDEN))
        return Ask("Create object in locked or hidden layer?", "Cancel", "OK", 0) == 1 ? 1 : 0;
    return 1;
}

// Types 4 and 5 return the answer to the question, and only 1 counts as consent. The frame does
// not delete the layer or move the objects itself; it tells the pane and, after a deletion, has
// the list make sure a layer remains.
int16_t O_EditorFrame::LayerListEvent(O_Layer* layer, int16_t type, int16_t reason) {
    switch (type) {
    case 4: {
        const int16_t answer = Ask("Are you sure you want to delete this layer?", "Cancel", "OK", 1);
        if (answer == 1) {
            if (pane) pane->ObjectChanged();
            if (layerList) layerList->EnsureLayer();
        }
        return answer;
    }
    case 5: {
        const int16_t answer = Ask("Move selected objects to this layer?", "Cancel", "OK", 0);
        if (answer == 1 && pane) pane->ObjectChanged();
        return answer;
    }
    case 6:
        // A created layer has its render settings applied from the world root down. For other
        // reasons the pane is told only if the layer is locked or hidden; the answer is 1 either
        // way.
        if (reason == NOTICE_CREATED) {
            if (O_DesignObject* root = dynamic_cast<O_DesignObject*>(worldRoot)) root->ApplyLayerRender(layer);
        } else if (layer && (layer->GetFlags() & (LAYER_LOCKED | LAYER_HIDDEN)) && pane) {
            pane->ObjectChanged();
        }
        return 1;
    default: return 0;
    }
}
