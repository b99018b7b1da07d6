// O_DesignSurface: the surface of a design object. It adds what the Surface
// Editor needs while it edits one surface: an outline state for the surface in
// the editor's view and the surface outline in editor coordinates.
#pragma once

#include <cstdint>

#include "world/surface.h"

struct FeatureOutline;

class O_DesignSurface : public O_Surface {
public:
    FeatureOutline* editorState = nullptr;
    O_Array* editorPoints = nullptr;  // Vec2, editor coordinates
};
