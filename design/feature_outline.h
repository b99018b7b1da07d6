// FeatureOutline: the outline of a surface or of one of its features in the
// Surface Editor's view (a surface seen flat from its inside or outside): the
// shape in view pixels, its box and centre, and the state of the last hit
// test. Drawing, handles, hit tests and the rubber-band feedback of feature
// drags go through it.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "design/ortho_view.h"

class O_Array;
class O_Surface;
class O_Feature;
class O_Pixmap;
class Texture;

// Whether the 2-D views may fill textured outlines straight into the shared
// render target; without it textures are ignored and outlines drawn flat.
// The framework installs its own test, since its state decides too (the
// "Flash" setting, printing, picture recording, pick mode). The default asks
// only what the raster back end knows: a render target exists, its pixel
// format has a raster back end, and there are shade tables to turn texels
// into pixels. (Whether a picture is being recorded is known to each picture
// alone, not to the back end.)
extern bool (*DesignRasterPathUsable)();
bool DefaultDesignRasterPathUsable();

struct FeatureOutline {
    O_Array* points;     // PixelPair, absolute view pixels
    O_Surface* surface;
    O_Feature* feature;  // null for a surface outline
    OrthoView* view;
    int32_t centreX, centreY;
    int16_t box[4];      // min x, min y, max x, max y: whole surface-plane units
    int16_t currentVertex;
    int16_t side;
    int16_t hitKind;
    int16_t dirty;

    // A zero-filled, initialised record; null when memory ran out.
    static FeatureOutline* New();
    // Links null, hit kind 0, current vertex -1, dirty, side 1, an empty point list.
    int16_t Init();
    void Free();
    void BindSurface(O_Surface* s);
    void BindFeature(O_Feature* f);
    void SetView(OrthoView* v) { view = v; }
    void SetDirty(int16_t value) { dirty = value; }
    void SetHitKind(int16_t kind) { hitKind = kind; }
    int16_t HitKind() const { return hitKind; }
    void SetCount(int16_t s) { side = s; }
    int16_t Count() const { return side; }
    int16_t CurrentVertex() const { return currentVertex; }
    void SetOwner(O_Feature* f) { feature = f; }
    O_Feature* Owner() const { return feature; }
    // The feature's outline mode (0 for a surface outline), and setting it.
    uint16_t OwnerKind() const;
    void OwnerCommand(uint16_t mode);

    void UpdateBox();
    void Draw(int16_t selected);
    void DrawHandles();
    // point: pixels relative to the view origin, in/out.
    int16_t HitTest(Point* point, int16_t mouseFlags, int16_t testHandles);
    PixelPair HandleOffset(int16_t asPolygon) const;
    // rect in surface-plane units, v up: 1 when the box lies wholly inside.
    int16_t RectOverlaps(const Rect& rect) const;

    int16_t DrawMoveFeedback(Point start, Point pointer, int16_t mouseFlags);
    int16_t DrawScaleFeedback(Point anchor, Fixed sx, Fixed sy);
    int16_t DrawRotateFeedback(Point anchor, int16_t degrees);
    int16_t DrawVertexFeedback(Point pointer);

    // Helpers: vertex i (wrapping) relative to the view origin, and the count.
    int32_t PointCount() const;
    Point Vertex(int32_t i) const;

    // The shared 16-bit list of (x - ox, y - oy) for every point, both ends
    // clamped to +-32767; valid until the next call.
    static O_Array* ToShortOffsets(const O_Array* pixelPoints, int32_t ox, int32_t oy);
    // The points named by the 16-bit indices, as 16-bit offsets from the origin,
    // in the shared scratch list; valid until the next call.
    static O_Array* GatherByIndex(const O_Array* pixelPoints, const O_Array* indices, PixelPair origin);
    // Frees the shared scratch lists (at shutdown).
    static void FreeScratch();

private:
    void DrawClosed() const;
    // The outline filled in its colour and framed in black.
    void DrawFlat(const O_Array* outline, Colour colour, uint16_t material, int16_t selected) const;
    // The whole outline filled with the texture's level-0 bitmap.
    void DrawTextured(Texture* texture, O_Pixmap* bitmap, int16_t viewSide) const;
    // The outline clipped to the view's pixel rectangle by the renderer's
    // clip (view points); its shared list, valid until the next clip.
    const O_Array* ClippedOutline() const;
};
