// Puts the framework's drawing layer behind the design records' drawing
// calls (DesignDrawing in design/ortho_view.h), with polygons going through
// the renderer's GDI polygon path: one drawing layer for the whole program.
// Start-up installs it once graphics are up; tests that draw design records
// on pixels install it themselves.
#pragma once

void InstallDesignDrawingLayer();
