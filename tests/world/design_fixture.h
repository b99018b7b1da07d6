// Design worlds for the design-object tests: boxes and groups of design
// objects, the six orthographic views and a headless screen to draw into.
#pragma once

#include <gtest/gtest.h>

#include "core/array.h"
#include "design/ortho_view.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "raster/port_services.h"
#include "design/design_object.h"
#include "design/layer.h"

namespace design_fixture {

inline Fixed F(double v) { return Fixed(v * 65536.0); }

inline O_Array* Outline(std::initializer_list<Vec2> points) {
    O_Array* list = new O_Array;
    list->Init(0, sizeof(Vec2), 4);
    for (const Vec2& p : points) list->Append(&p);
    return list;
}

// A slab along z between the corners (whole units), attached under parent.
inline O_DesignObject* AddBox(O_Object3D* parent, double x0, double y0, double z0, double x1, double y1,
                              double z1, Colour colour = {0xFFFF, 0, 0}) {
    O_DesignObject* box = O_DesignObject::New();
    box->Init(parent->world);
    O_Array* outline = Outline({{F(x0), F(y0)}, {F(x0), F(y1)}, {F(x1), F(y1)}, {F(x1), F(y0)}});
    box->MakePrism(3, SHAPE_SLAB, outline, F(z0), F(z1));
    outline->Destroy();
    box->SetColor(colour, 0xFFFF, SIDE_BOTH);
    O_Object3D::AttachChild(parent, box);
    return box;
}

// A prism of the outline (whole units, in the order prisms keep) along z.
inline O_DesignObject* AddPrism(O_Object3D* parent, std::initializer_list<Vec2> points, double z0, double z1) {
    O_DesignObject* prism = O_DesignObject::New();
    prism->Init(parent->world);
    O_Array* outline = Outline(points);
    prism->MakePrism(3, SHAPE_SLAB, outline, F(z0), F(z1));
    outline->Destroy();
    prism->SetColor({0, 0xFFFF, 0}, 0xFFFF, SIDE_BOTH);
    O_Object3D::AttachChild(parent, prism);
    return prism;
}

inline O_DesignObject* AddGroup(O_Object3D* parent) {
    O_DesignObject* group = O_DesignObject::New();
    group->Init(parent->world);
    group->MakeGroup();
    O_Object3D::AttachChild(parent, group);
    return group;
}

inline O_DesignObject* Root(O_World* w) { return static_cast<O_DesignObject*>(w->root); }

class DesignTest : public testing::Test {
protected:
    void SetUp() override {
        world = new O_DesignWorld;
        ASSERT_EQ(world->Init(nullptr), 0);
        for (int16_t code = 1; code <= 6; ++code) {
            OrthoView& v = views[code - 1];
            v = OrthoView{};
            v.Init();
            v.SetViewCode(code);
            v.SetIndex(int16_t(code - 1));
            // Two pixels per unit, world (0, 0) at pixel (32, 24) of a 64 x 48 pane.
            v.Setup({0, 0, 64, 48}, {-16, 12, 16, -12}, -32, -24, 2 * FIXED_ONE, 4);
        }
    }
    void TearDown() override { world->Delete(); }
    void EnsureAll() {
        for (OrthoView& v : views) Root(world)->EnsureOutlines(&v);
    }
    OrthoView& View(int16_t code) { return views[code - 1]; }
    // The pixel (relative to the view origin) of a world point.
    Point PixelOf(OrthoView& v, Vec3 p) {
        PixelPair q = v.WorldToPixel2(p);
        return {int16_t(q.h - v.originH), int16_t(q.v - v.originV)};
    }
    O_DesignWorld* world = nullptr;
    OrthoView views[6]{};
};

// A headless screen and a 64 x 48 memory bitmap that the design views draw into.
class Canvas {
public:
    Canvas() {
        HeadlessStart(64, 48, gdi::PixelFormat::Bgrx32);
        screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 64, 48);
        old = SelectObject(dc, bitmap);
        Clear();
        SetDrawDC(dc);
    }
    ~Canvas() {
        SetDrawDC(0);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }
    void Clear() { PatBlt(dc, 0, 0, 64, 48, BLACKNESS); }
    COLORREF At(Point p) { return GetPixel(dc, p.x, p.y); }
    HDC dc = 0;

private:
    HDC screen = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

}  // namespace design_fixture
