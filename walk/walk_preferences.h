// The Walk View's preferences: the walk pane's option bits, aspect and lens
// from the navigation group, and the render option word from the rendering
// group. The Walk View window applies them when the groups change.
#pragma once

#include <cstdint>

class O_NavigationPrefs;
class O_Observer;
class O_RenderPrefs;
class O_WalkPane;

// Navigation flags 0-2 as they are and flag 3 (collisions) as 0x800, kept
// to 12 bits: higher navigation flags have no pane bit.
uint16_t WalkPaneOptionBits(int32_t navigationFlags);
// The rendering group as the renderer's option word (render/render_context.h).
uint16_t RenderOptionWord(const O_RenderPrefs& rendering);
// Lens, option bits and aspect into the Observer and the pane: 3 when the
// aspect changed, else 1. The lens is set only when it differs.
int16_t ApplyNavigationPrefs(const O_NavigationPrefs& navigation, O_Observer* observer, O_WalkPane* pane);
