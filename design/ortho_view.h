// OrthoView: how one 2-D editing view sees the world. It holds the view code
// (from which side the world is seen) and the pixel frame of the drawing in
// progress, and maps points, boxes, rotation triples and normals between
// world order (x, y, z with z up) and view order (h right, v up, depth toward
// the viewer), and between view units and pixels.
//
// View codes: 1 Top, 2 Bottom, 3 Front, 4 Back, 5 Right, 6 Left, 7 a surface
// seen from its inside (side 0), 8 from its outside (side 2).
//
// The design views draw through the framework's drawing layer; the seam at
// the end of this header stands in for it until the framework installs its
// own (design/design_drawing.h), drawing straight through GDI into the
// raster's current drawing context.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_Array;

constexpr int16_t VIEW_TOP = 1;
constexpr int16_t VIEW_BOTTOM = 2;
constexpr int16_t VIEW_FRONT = 3;
constexpr int16_t VIEW_BACK = 4;
constexpr int16_t VIEW_RIGHT = 5;
constexpr int16_t VIEW_LEFT = 6;
constexpr int16_t VIEW_SURFACE_INSIDE = 7;
constexpr int16_t VIEW_SURFACE_OUTSIDE = 8;

// ClassifyNormal bits.
constexpr int16_t NORMAL_FACING = 1;
constexpr int16_t NORMAL_EDGE_ON = 2;
constexpr int16_t NORMAL_STRAIGHT = 4;
constexpr int16_t NORMAL_OBLIQUE = 8;

// Four 32-bit whole numbers: scaled triples and absolute pixel points (the
// fourth value is always 0).
struct PixelQuad {
    int32_t h;
    int32_t v;
    int32_t depth;
    int32_t zero;
};

struct PixelPair {
    int32_t h;
    int32_t v;
};

struct OrthoView {
    int16_t viewIndex;
    Rect pixelRect;
    Rect clipRect;  // whole world units, v up: top is the larger v
    int32_t originH;
    int32_t originV;
    Fixed scale;
    int16_t displayClass;
    int16_t viewCode;
    int16_t penScaleH;
    int16_t penScaleV;

    // A zero-filled record from the pool, pen scales 1; null when memory ran out.
    static OrthoView* New();
    void Init();
    void Free();

    int16_t ViewCode() const { return viewCode; }
    int16_t Index() const { return viewIndex; }
    Fixed Scale() const { return scale; }
    int16_t DisplayClass() const { return displayClass; }
    PixelPair Origin() const { return {originH, originV}; }
    void SetViewCode(int16_t code) {
        if (code != viewCode) viewCode = code;
    }
    void SetIndex(int16_t index) { viewIndex = index; }
    void SetPenScale(int16_t h, int16_t v) {
        penScaleH = h;
        penScaleV = v;
    }

    int16_t SetSurfaceSide(int16_t side);
    int16_t SideIndex(int16_t side) const;
    int16_t DepthAxis() const;
    void Setup(const Rect& pixels, const Rect& clip, int32_t oh, int32_t ov, Fixed viewScale,
               int16_t display);
    int16_t RectVisible(const Rect& rect) const;

    // Mode 0 world to view order, mode 1 back; other modes (0, 0, 0).
    Vec3 MapPoint(int16_t mode, const Vec3& triple) const;
    void MapTriple16(int16_t mode, const int16_t in[3], int16_t out[3]) const;
    Vec3 PlaneToWorld(int16_t mode, Fixed h, Fixed v) const;
    Vec2 WorldToPlane(const Vec3& triple) const;
    Vec3 MapRotation(int16_t mode, const Vec3& angles) const;
    Vec3 RotationForAngle(Fixed angle) const;
    Fixed PickComponent(const Vec3& triple, int16_t mode) const;
    int16_t RotationDegrees(const Vec3& angles) const;
    Fixed SurfaceSign(Fixed value) const;
    Vec2 SurfacePoint(Fixed h, Fixed v) const;

    PixelQuad ScaleTripleRounded(const Vec3& triple) const;
    PixelQuad WorldToPixel3(const Vec3& triple) const;
    PixelPair WorldToPixel2(const Vec3& triple) const;
    PixelPair ScaleToPixel2(Fixed h, Fixed v) const;

    int16_t ViewCodeForAxis(int16_t axis) const;
    int16_t ClassifyNormal(int16_t nx, int16_t ny, int16_t nz) const;
    // Turns a list of view-plane points (Vec2) into an object outline in
    // place; the outline's centre in world order. A null centre is computed
    // from the points' box.
    Vec3 FitOutline(O_Array* points, const Vec3* centre) const;

    // Box helpers. BoxCorner: the per-component minimum (mode 0) or maximum
    // (any other mode) of two world triples, both taken in view order; the
    // answer is in view order.
    Vec3 BoxCorner(int16_t mode, const Vec3& a, const Vec3& b) const;
    void BoxCorner16(int16_t mode, const int16_t a[3], const int16_t b[3], int16_t out[3]) const;
    // The world coordinate along the depth axis of the corner of the box
    // (a, b) farther from the viewer (mode 0) or nearer to it (any other mode).
    Fixed DepthExtreme(int16_t mode, const Vec3& a, const Vec3& b) const;
    int16_t DepthExtreme16(int16_t mode, const int16_t a[3], const int16_t b[3]) const;
    // A 16-bit direction from world to view order (mode 0) or back (mode 1),
    // with plain 16-bit negation; other modes give the zero direction.
    void MapDirection(int16_t mode, const int16_t in[3], int16_t out[3]) const;
    // The world box the clip rectangle covers, through all depths (the
    // world limits -32767..32767 along the depth axis).
    void WorldBox(Vec3* low, Vec3* high) const;
    // 1 when the world point lies over the clip rectangle (edges count).
    int16_t ContainsWorldPoint(const Vec3& point) const;
};

// ---- The drawing layer as the design views use it.

// Pen modes.
constexpr int16_t PEN_NOT_XOR = 1;
constexpr int16_t PEN_MERGE_NOT = 3;
constexpr int16_t PEN_COPY = 7;
constexpr int16_t PEN_ANTS = 8;

// Polygon filler modes.
constexpr int16_t POLY_FRAME = 4;
constexpr int16_t POLY_FILL = 8;
constexpr int16_t POLY_FILL_FRAME = POLY_FILL | POLY_FRAME;

// Fill patterns.
constexpr int16_t PATTERN_SOLID = 1;
constexpr int16_t PATTERN_TINT = 2;
constexpr int16_t PATTERN_CHECKER = 3;
constexpr int16_t PATTERN_DOT = 6;

struct DesignDrawingTable {
    void (*setForeColor)(const Colour& colour);
    void (*setBackColor)(const Colour& colour);
    void (*setFillPattern)(int16_t pattern);
    int16_t (*setPenMode)(int16_t mode);  // the previous mode
    void (*setPenSize)(int16_t width, int16_t height);
    void (*moveTo)(int16_t x, int16_t y);
    void (*lineTo)(int16_t x, int16_t y);
    void (*paintRect)(const Rect& rect);
    void (*frameRect)(const Rect& rect);
    void (*setDotPattern)(int16_t h, int16_t v);
    // The polygon filler's GDI path: with mode bit 8 the polygon is filled in
    // the fill colour with the current pattern, with bit 4 it is framed in the
    // frame colour.
    void (*fillPolygon)(const Point* points, int32_t count, const Colour& fill,
                        const Colour& frame, int16_t mode);
    // The characters at (x, y), the top left of the text, in the fore colour.
    void (*drawTextAt)(const char* text, int32_t count, int16_t x, int16_t y);
    // Selects a font of the drawing layer's private font file.
    void (*setTextFont)(int16_t font, int16_t size, int16_t style);
    // A polygon as the renderer's rectangle clip leaves it (view points: y
    // up about the drawing pane's centre), filled and framed as fillPolygon
    // does; the framework's layer hands it to the renderer's GDI path.
    void (*fillViewPolygon)(const O_Array* viewPoints, const Colour& fill, const Colour& frame, int16_t mode);
};

extern DesignDrawingTable DesignDrawing;
// Installs a table; null entries take the defaults. Returns the previous one.
DesignDrawingTable InstallDesignDrawing(const DesignDrawingTable& table);

namespace drawing {
inline void SetForeColor(const Colour& c) { DesignDrawing.setForeColor(c); }
inline void SetBackColor(const Colour& c) { DesignDrawing.setBackColor(c); }
inline void SetFillPattern(int16_t p) { DesignDrawing.setFillPattern(p); }
inline int16_t SetPenMode(int16_t m) { return DesignDrawing.setPenMode(m); }
inline void SetPenSize(int16_t w, int16_t h) { DesignDrawing.setPenSize(w, h); }
inline void MoveTo(int16_t x, int16_t y) { DesignDrawing.moveTo(x, y); }
inline void LineTo(int16_t x, int16_t y) { DesignDrawing.lineTo(x, y); }
inline void PaintRect(const Rect& r) { DesignDrawing.paintRect(r); }
inline void FrameRect(const Rect& r) { DesignDrawing.frameRect(r); }
inline void FillPolygon(const Point* p, int32_t n, const Colour& fill, const Colour& frame,
                        int16_t mode) {
    DesignDrawing.fillPolygon(p, n, fill, frame, mode);
}
inline void FillViewPolygon(const O_Array* viewPoints, const Colour& fill, const Colour& frame, int16_t mode) {
    DesignDrawing.fillViewPolygon(viewPoints, fill, frame, mode);
}
inline void DrawTextAt(const char* t, int32_t n, int16_t x, int16_t y) {
    DesignDrawing.drawTextAt(t, n, x, y);
}
inline void SetTextFont(int16_t font, int16_t size, int16_t style) { DesignDrawing.setTextFont(font, size, style); }
// The closed polyline through the points, from the last one round to it.
inline void ClosedPolyline(const Point* p, int32_t n) {
    if (!p || n <= 0) return;
    MoveTo(p[n - 1].x, p[n - 1].y);
    for (int32_t i = 0; i < n; ++i) LineTo(p[i].x, p[i].y);
}
}  // namespace drawing

constexpr Colour COLOUR_BLACK = {0, 0, 0};
constexpr Colour COLOUR_WHITE = {0xFFFF, 0xFFFF, 0xFFFF};
