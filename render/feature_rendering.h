// What the surface features are drawn with in a frame: the renderer's
// options, camera steps, clipping, windows, traversal, fills and textured
// polygons, installed behind the features' service table. Installed once at
// graphics start-up; until then features see nothing and draw nothing.
#pragma once

#include "world/feature_drawing.h"

// Installs the renderer's services for features; returns the previous table.
FeatureRendererServices InstallFeatureRendering();
