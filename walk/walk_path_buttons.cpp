/*
 * Turns clicks on the path buttons into path modes and shows a mode back on the buttons. Choose
 * hands the mode to SetWindowPathMode along with the owner; ShowMode works the other way and calls
 * no setter, so showing a mode doesn't request it again. The lens pane takes part in the layout
 * and can pass its lens on through the navigation preferences.
 */
#include "walk/walk_path_buttons.h"

#include "app/button_pane.h"
#include "document/notices.h"
#include "document/preferences.h"
#include "walk/walk_layout.h"

namespace {
void NoPathMode(O_Commander*, int16_t) {}
// ShowMode relies on this order, with Record at 0, Stop at 1 and Play at 2; Choose goes by glyph
// instead.
constexpr uint8_t PATH_GLYPHS[3] = {GLYPH_PATH_RECORD, GLYPH_PATH_STOP, GLYPH_PATH_PLAY};
}  // namespace

PathModeSetter SetWindowPathMode = NoPathMode;

void O_WalkPathButtons::Fill() { FillWith(3, PATH_GLYPHS, 3); }

void O_WalkPathButtons::Choose(int16_t index, int32_t) {
    switch (GetButtonGlyphAt(this, index)) {
    case GLYPH_PATH_RECORD: SetWindowPathMode(owner, PATH_RECORDING); break;
    case GLYPH_PATH_STOP: SetWindowPathMode(owner, PATH_STOPPED); break;
    case GLYPH_PATH_PLAY: SetWindowPathMode(owner, PATH_PLAYING); break;
    default: break;
    }
}

void O_WalkPathButtons::ShowMode(int16_t mode) {
    // An unknown mode leaves all three buttons up.
    for (int16_t i = 0; i < 3; ++i) SetButtonStateAt(this, i, 0);
    if (mode == PATH_RECORDING) SetButtonStateAt(this, 0, 1);
    if (mode == PATH_PLAYING) SetButtonStateAt(this, 2, 1);
    if (mode == PATH_STOPPED) SetButtonStateAt(this, 1, 1);
    if (ownerPane) ownerPane->Update(UPDATE_DIRTY_BUTTONS);
}

void O_LensPane::Init(uint16_t flags) {
    O_Pane::Init(flags);
    ownerWindow = nullptr;
    lens = 36;
}

void O_LensPane::Layout(Rect* rect, ScrollPair*, int16_t mode, int16_t) {
    if (ownerWindow) ownerWindow->Layout(PART_LENS, rect, mode);
}

void O_LensPane::StoreLens() {
    if (!ownerWindow) return;
    auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(ownerWindow->GetPreferences(), PREF_NAVIGATION);
    if (!navigation) return;
    // Marked changed while the notice goes round, so the views apply it.
    navigation->SetChanged(1);
    navigation->lens = lens;
    ownerWindow->Broadcast(0, NOTICE_TYPE_ACTIVATION, NOTICE_CREATED, 0);
    navigation->SetChanged(0);
}
