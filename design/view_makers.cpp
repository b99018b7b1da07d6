#include "design/view_makers.h"

namespace {

struct MakerEntry {
    int16_t kind;
    CommanderMaker maker;
};

MakerEntry g_makers[] = {
    {MAKER_DESIGN_VIEW, nullptr},    {MAKER_SURFACE_EDITOR, nullptr}, {MAKER_SLICE_EDITOR, nullptr},
    {MAKER_WALK_VIEW, nullptr},      {MAKER_LIGHTING_EDITOR, nullptr}, {MAKER_GALLERY_WINDOW, nullptr},
};

WalkMenuMaker g_walkMenuMaker = nullptr;

MakerEntry* EntryOf(int16_t kind) {
    for (MakerEntry& e : g_makers)
        if (e.kind == kind) return &e;
    return nullptr;
}

}  // namespace

CommanderMaker InstallCommanderMaker(int16_t kind, CommanderMaker maker) {
    MakerEntry* e = EntryOf(kind);
    if (!e) return nullptr;
    CommanderMaker previous = e->maker;
    e->maker = maker;
    return previous;
}

O_Commander* MakeCommanderOfKind(int16_t kind) {
    MakerEntry* e = EntryOf(kind);
    return e && e->maker ? e->maker() : nullptr;
}

WalkMenuMaker InstallWalkMenuMaker(WalkMenuMaker maker) {
    WalkMenuMaker previous = g_walkMenuMaker;
    g_walkMenuMaker = maker;
    return previous;
}

O_Menu* MakeWalkMenu(O_Object* ownerWindow, O_Document* document) {
    return g_walkMenuMaker ? g_walkMenuMaker(ownerWindow, document) : nullptr;
}
