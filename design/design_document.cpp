#include "design/design_document.h"

#include "app/frame.h"
#include "app/menus.h"
#include "app/window.h"
#include "app/window_switch_menu.h"
#include "core/array.h"
#include "core/stream.h"
#include "design/design_object.h"
#include "design/layer.h"
#include "design/trace_layer.h"
#include "design/view_indexes.h"
#include "design/view_makers.h"
#include "document/notices.h"
#include "document/preferences.h"
#include "document/undo.h"

namespace {

constexpr int16_t EXPORT_REFUSED = -1;

bool GrowsBounds(int16_t reason) { return reason == NOTICE_DESIGN_VIEW || reason == NOTICE_OBJECTS; }

}  // namespace

void O_DesignDocument::Init(O_Object* owner) {
    MakeGlyphBitmaps(&glyphs);
    ResetWorldBounds(&bounds);
    DesignPartsInit(&parts, this);
    walkMenu = MakeWalkMenu(owner, this);
    windowMenu = new O_WindowSwitchMenu;
    if (windowMenu && windowMenu->Build(owner) != 0) {
        windowMenu->Destroy();
        windowMenu = nullptr;
    }
    if (windowMenu) windowMenu->SetDocument(this);
    viewIndexes = NewViewIndexList();
    sharedViewValue = 0;
    O_Document::Init(owner);
    modified = 0;
    // The trace container holds the trace layers' groups beside the world root.
    if (world) {
        O_DesignObject* container = O_DesignObject::New();
        if (container) {
            container->Init(world);
            container->MakePlaceholder();
            parts.traceContainer = container;
        }
    }
    paletteFlags = 0;
    BeginUndoGroup(0);
    Broadcast(0, NOTICE_TYPE_VIEW, NOTICE_OBJECTS, 0);
}

void O_DesignDocument::SetOwnerWindow(O_Object* window) {
    O_Document::SetOwnerWindow(window);
    auto* frame = dynamic_cast<O_DocFrame*>(window);
    O_MenuList* menus = frame ? frame->MenuList() : nullptr;
    if (!menus) return;
    if (walkMenu) menus->Append(walkMenu);
    if (windowMenu) menus->Append(windowMenu);
}

void O_DesignDocument::Destroy() {
    // The kept undo group may point at this document's layers and objects.
    DiscardUndoFor(this);
    // A borrowed frame goes back to its Design View before the views go.
    RestoreParkedView(nullptr);
    // The palettes are this document's alone; their panes are shared parts
    // that the entries dispose of, so the windows are emptied as they go.
    for (int32_t i = 0; i < EntryCount(); ++i) {
        WindowEntry* e = EntryAt(i);
        if ((e->kind != KIND_TOOL_PALETTE && e->kind != KIND_SECOND_PALETTE) || !e->window) continue;
        O_Window* palette = e->window;
        ClearPaletteWindow(this, e->kind);
        e->window = nullptr;
        palette->Destroy();
    }
    DeleteGlyphBitmaps(&glyphs);
    if (windowMenu) windowMenu->Destroy();
    windowMenu = nullptr;
    if (walkMenu) walkMenu->Destroy();
    walkMenu = nullptr;
    // The views hold the trace container: they go before it.
    DestroyWindows();
    DesignPartsDestroy(&parts);
    if (parts.traceContainer) parts.traceContainer->Destroy();
    parts.traceContainer = nullptr;
    if (viewIndexes) viewIndexes->Destroy();
    viewIndexes = nullptr;
    O_Document::Destroy();
}

O_World* O_DesignDocument::CreateWorld() { return new O_DesignWorld; }

O_Object* O_DesignDocument::MakePart(O_Commander* requester, int16_t kind) {
    switch (kind) {
        case PART_ADDED_OBJECTS: return parts.addedObjects;
        case PART_LAYER_LIST: return parts.layers;
        case PART_VIEW_INDEXES: return viewIndexes;
        case PART_CLEAR_TOOL_PALETTE: ClearPaletteWindow(this, KIND_TOOL_PALETTE); return nullptr;
        default: return O_Document::MakePart(requester, kind);
    }
}

int16_t O_DesignDocument::ReadExtraChunk(O_Stream* stream, uint32_t tag) {
    return ReadDesignChunk(&parts, stream, tag);
}

void O_DesignDocument::GetWorldBounds(Vec3* minimum, Vec3* maximum) const {
    *minimum = bounds.minimum;
    *maximum = bounds.maximum;
}

DepthBox O_DesignDocument::GetDepthBox() const {
    const O_DesignPrefs* design = prefs ? prefs->design : nullptr;
    return design ? DepthBox{design->depthNear, design->depthFar} : DepthBox{};
}

void O_DesignDocument::SetDepthBox(const DepthBox& box) {
    if (!prefs || !prefs->design) return;
    prefs->design->depthNear = box.near;
    prefs->design->depthFar = box.far;
}

int16_t O_DesignDocument::GrowBounds(const O_Object3D* object) {
    return GrowWorldBounds(&bounds, static_cast<O_DesignObject*>(root), parts.traceContainer, GetDepthBox(),
                           object);
}

void O_DesignDocument::LoadedNotice() {
    O_Array* traces = parts.traceLayers;
    for (int32_t i = 0; traces && i < traces->Count(); ++i) {
        TraceLayer* record = nullptr;
        traces->Get(i, &record);
        ShowTraceLayer(&parts, record);
        TraceLayerObject(&parts, record);
    }
    GrowBounds(root);
}

void O_DesignDocument::NewDocumentNotice() {
    // A read that failed part-way already has its layers, and objects point
    // at them: the default layer goes only into an empty list.
    if (parts.layers && parts.layers->Count() == 0) {
        O_Layer* layer = new O_Layer;
        if (layer) {
            const O_DesignPrefs* design = prefs ? prefs->design : nullptr;
            layer->Init(design && design->layerName ? design->layerName : "");
            layer->SetDocument(this);
            if (parts.layers->Append(&layer) < 0) layer->Delete();
        }
    }
    GrowBounds(root);
}

void O_DesignDocument::Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) {
    switch (type) {
        case NOTICE_TYPE_DOCUMENT:
            if (reason == NOTICE_LOADED) LoadedNotice();
            if (reason == NOTICE_NEW_DOCUMENT) NewDocumentNotice();
            break;
        case NOTICE_TYPE_BEFORE: SetModified(1); break;
        case NOTICE_TYPE_AFTER:
            if (reason == NOTICE_LOADED) {
                // A document is about to be read into this one: its windows go first.
                RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
                EmptyLayerList(&parts);
                DesignChunksBeginRead(&parts);
            } else {
                SetModified(1);
            }
            break;
        case NOTICE_TYPE_CONTENT:
            SetModified(1);
            if (GrowsBounds(reason) && GrowBounds(root)) type = NOTICE_TYPE_ACTIVATION;
            break;
        case NOTICE_TYPE_ACTIVATION:
            if (GrowsBounds(reason)) GrowBounds(root);
            break;
        default: break;
    }
    O_Document::Broadcast(sender, type, reason, extra);
}

int16_t O_DesignDocument::Validate(double factor) {
    DepthBox box = GetDepthBox();
    if (ScaleRefused(factor, static_cast<O_DesignObject*>(root), box)) return 1;
    // A window that refuses keeps everything as it was, the depth box too.
    int16_t result = O_Document::Validate(factor);
    if (result != 0) return result;
    ScaleDepthBox(&box, factor);
    SetDepthBox(box);
    return 0;
}

int16_t O_DesignDocument::Export(O_FileStream* stream, int16_t format) {
    O_Commander* target = IsMovieFormat(format) ? FindWindowOfKind(WALK_VIEW_KIND) : GetActiveWindow();
    // With no view active the document itself is "active": asking it again
    // would never end.
    if (!target || target == this) return EXPORT_REFUSED;
    return target->Export(stream, format);
}
