/*
 * Turns the navigation and rendering preferences into the pane's option bits, the renderer's
 * option word and the Observer's zoom.
 */
#include "walk/walk_preferences.h"

#include "document/preferences.h"
#include "walk/observer.h"
#include "walk/walk_pane.h"

uint16_t WalkPaneOptionBits(int32_t flags) {
    // Flags 13 give 5 | 1 << 11 = 0x805; flag 16 would land on bit 12, outside the mask.
    return uint16_t(((flags & 7) | ((flags >> 3) << 11)) & 0xFFF);
}

uint16_t RenderOptionWord(const O_RenderPrefs& r) {
    const int32_t s = r.style, f = r.faceStyle;
    uint16_t word = uint16_t(r.seeThrough & 7);
    if (s & 2) word |= OPTION_EDGES;
    if (s & 1) word |= OPTION_FILL;
    if (f & 4) word |= OPTION_SHADING;
    if (f & 1) word |= OPTION_KEPT;
    if (f & 2) word |= OPTION_WHITE_FACES;
    if (r.outline) word |= OPTION_BLACK_OUTLINES;
    if (r.tint) word |= OPTION_TINT;
    if (r.dither) word |= OPTION_DITHER;
    // This style bit works the other way round: 8 set leaves textures off.
    if (!(s & 8)) word |= OPTION_TEXTURES;
    return word;
}

int16_t ApplyNavigationPrefs(const O_NavigationPrefs& n, O_Observer* observer, O_WalkPane* pane) {
    if (observer && (n.lens != observer->zoomNumerator || n.filmWidth != observer->zoomDenominator))
        observer->SetZoom(n.lens, n.filmWidth);
    if (!pane) return 1;
    pane->SetOptionFlags(WalkPaneOptionBits(n.flags));
    // With the switch off the pane gets 0, 0, while the group keeps its stored aspect.
    int16_t changed = n.aspectSwitch ? pane->SetAspect(n.aspect[0], n.aspect[1]) : pane->SetAspect(0, 0);
    return changed ? 3 : 1;
}
