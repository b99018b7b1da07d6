// Undo records of surface features: features moved, scaled, removed and put
// back at the end of their list, the surface's own colour and material with
// both sides restored, list order at the ends, and the failing cases.
#include <gtest/gtest.h>

#include <vector>

#include "core/placement.h"
#include "design/design_feature.h"
#include "design/design_surface.h"
#include "design/feature_undo.h"
#include "tests/world/design_fixture.h"
#include "world/face.h"

using namespace design_fixture;

namespace {

// Tests go through one cycle: Begin opens a group, Add puts in a template record and its values
// are set, Run binds the group to the surface and a feature and executes it. Undo can then be
// called repeatedly, going back and forth between the undone and the done state.
class FeatureUndoTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        O_DesignFeature::InstallHooks();
        InstallFeatureUndo();
        ASSERT_EQ(StartUndo(), 0);
        box = AddBox(world->root, -10, -8, 0, 10, 8, 4, {0xFFFF, 0, 0});
        for (int32_t s = 0; s < box->SurfaceCount(); ++s) {
            const O_Face* f = box->FindFaceRecord(s);
            // The top is found by its upward normal, not by a fixed surface index.
            if (f && f->worldNormal[2] > 200) top = static_cast<O_DesignSurface*>(box->GetSurface(s));
        }
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        // Undo records refer to features of the world, so undo is stopped while that world still
        // exists.
        StopUndo();
        DesignTest::TearDown();
    }
    O_DesignFeature* Add(std::initializer_list<Vec2> points, int16_t side = 2) {
        O_DesignFeature* f = static_cast<O_DesignFeature*>(top->NewFeature());
        f->Init();
        O_Array* list = Outline(points);
        f->MakePolygon(list, 0, 0);
        // MakePolygon leaves the point list with the caller, so it is destroyed here.
        list->Destroy();
        f->SetColor({0, 0, 0xFFFF}, 0xFFFF);
        top->AddFeature(f, side);
        return f;
    }
    O_DesignFeature* Square(double x0, double y0, double x1, double y1) {
        return Add({{F(x0), F(y0)}, {F(x0), F(y1)}, {F(x1), F(y1)}, {F(x1), F(y0)}});
    }
    O_UndoGroup* Begin() { return BeginUndoGroup(UNDO_MODE_FEATURES, world, nullptr); }
    template <class T>
    T* Add(O_UndoGroup* g, int16_t type) {
        // The cast is unchecked: T has to be the record class that the factory makes for this
        // type.
        T* r = static_cast<T*>(g->AddRecord(type));
        EXPECT_NE(r, nullptr) << type;
        return r;
    }
    // A null feature addresses the surface itself, as the colour and material tests do.
    void Run(O_UndoGroup* g, O_DesignFeature* feature) {
        g->BindFeature(top, feature);
        g->Execute();
    }
    static void Undo(O_UndoGroup* g) {
        // Reverse turns the group round and Execute applies it, so a second call redoes what the
        // first one undid.
        g->Reverse();
        g->Execute();
    }
    O_Feature* At(int16_t side, int32_t i) { return *top->features[side]->At<O_Feature*>(i); }
    O_DesignObject* box = nullptr;
    O_DesignSurface* top = nullptr;
};

TEST_F(FeatureUndoTest, MovesUndoAndAWholeFeatureDragOfKind20MovesToo) {
    for (int16_t type : {UNDO_MOVE, UNDO_MOVE_RANGE}) {
        O_DesignFeature* f = Square(0, 0, 2, 2);
        const Vec2 start = f->placement->GetPosition2D();
        O_UndoGroup* g = Begin();
        Add<O_FeatureDragUndo>(g, type)->SetVectors({0, 0}, {F(3), F(1)});
        Run(g, f);
        EXPECT_EQ(f->placement->GetPosition2D().x, start.x + F(3)) << type;
        Undo(g);
        EXPECT_EQ(f->placement->GetPosition2D().x, start.x) << type;
    }
}

TEST_F(FeatureUndoTest, DeletingAPointOfATriangleFailsAndChangesNothing) {
    O_DesignFeature* f = Add({{0, 0}, {0, F(2)}, {F(2), 0}});
    O_UndoGroup* g = Begin();
    Add<O_FeatureDragUndo>(g, UNDO_DELETE_POINT)->SetIndex(1);
    Run(g, f);
    // Three points are the least a polygon can have; deleting one would leave two.
    EXPECT_EQ(f->PointCount(), 3);
    Undo(g);  // the failed record stays out of the undo
    // An undo that put back a point that was never taken out would give 4 here.
    EXPECT_EQ(f->PointCount(), 3);
}

TEST_F(FeatureUndoTest, AResizeKeepsInverseFactors) {
    O_DesignFeature* f = Square(0, 0, 2, 2);
    O_UndoGroup* g = Begin();
    Add<O_FeatureScaleUndo>(g, UNDO_SCALE)->SetFactors({2 * FIXED_ONE, 3 * FIXED_ONE}, {0, 0});
    Run(g, f);
    auto* bound = static_cast<O_FeatureScaleUndo*>(g->FindRecord(UNDO_SCALE));
    // Once executed, the record already holds the factors for the way back: 2 has become 1/2 and 3
    // has become 1/3.
    EXPECT_EQ(bound->factors.x, FIXED_ONE / 2);
    // A third has no exact fixed-point value, so the expected number is made with the same
    // division.
    EXPECT_EQ(bound->factors.y, FixedDiv(FIXED_ONE, 3 * FIXED_ONE));
    g = Begin();
    // A factor of zero has no inverse and could not be undone, so the record must leave the scale
    // alone.
    Add<O_FeatureScaleUndo>(g, UNDO_SCALE)->SetFactors({0, FIXED_ONE}, {0, 0});
    // Read after the first resize, so the value to be kept is the doubled scale and not the
    // initial one.
    const Vec2 scale = f->placement->GetScale2D();
    Run(g, f);
    EXPECT_EQ(f->placement->GetScale2D().x, scale.x);
}

TEST_F(FeatureUndoTest, ARemovedFeatureComesBackAtTheEndOfItsList) {
    O_DesignFeature* a = Square(0, 0, 1, 1);
    O_DesignFeature* b = Square(2, 2, 3, 3);
    O_UndoGroup* g = Begin();
    Add<O_FeatureInsertUndo>(g, UNDO_REMOVE);
    Run(g, a);
    EXPECT_EQ(FindFeature(top, a), -1);
    // Removal detaches the feature but keeps it alive, since the undo has to put this same object
    // back.
    EXPECT_EQ(a->owner, nullptr);
    Undo(g);
    ASSERT_EQ(top->features[2]->Count(), 2);
    // The list was a, b; removing a leaves b, and a returns behind it, so b is now at 0 and a at
    // 1.
    EXPECT_EQ(At(2, 0), b);
    EXPECT_EQ(At(2, 1), a);
    // Takes a out again, which leaves the group as its owner for the discard below.
    Undo(g);
    // Discarding the group with the feature out of its surface frees it.
    DiscardUndo();
    EXPECT_EQ(top->features[2]->Count(), 1);
}

TEST_F(FeatureUndoTest, ASurfaceColourChangeIsUndoneOnBothSides) {
    top->SetColor({0xFFFF, 0, 0}, 0xFFFF, SIDE_INSIDE);
    top->SetColor({0, 0, 0xFFFF}, 0xFFFF, SIDE_OUTSIDE);
    O_UndoGroup* g = Begin();
    // One colour goes to both sides, but the sides start as red and blue, so the record has to
    // save two colours to undo it.
    Add<O_FeatureColorUndo>(g, UNDO_COLOR)->SetColor(0, 0xFFFF, 0, SIDE_BOTH);
    Run(g, nullptr);
    EXPECT_EQ(top->GetColor(SIDE_INSIDE), (Colour{0, 0xFFFF, 0}));
    EXPECT_EQ(top->GetMaterial(), 0xFFFF);
    Undo(g);
    EXPECT_EQ(top->GetColor(SIDE_INSIDE), (Colour{0xFFFF, 0, 0}));
    EXPECT_EQ(top->GetColor(SIDE_OUTSIDE), (Colour{0, 0, 0xFFFF}));
    Undo(g);
    // Redo brings back the green, which shows that the undo kept the new colour in exchange for
    // the old ones.
    EXPECT_EQ(top->GetColor(SIDE_OUTSIDE), (Colour{0, 0xFFFF, 0}));
}

TEST_F(FeatureUndoTest, ASurfaceMaterialChangeKeepsEachSidesColour) {
    top->SetColor({0xFFFF, 0, 0}, 0xFFFF, SIDE_INSIDE);
    top->SetColor({0, 0, 0xFFFF}, 0xFFFF, SIDE_OUTSIDE);
    O_UndoGroup* g = Begin();
    Add<O_FeatureMaterialUndo>(g, UNDO_MATERIAL)->SetMaterial(0x8000);
    Run(g, nullptr);
    EXPECT_EQ(top->GetMaterial(), 0x8000);
    // The material is set for the surface as a whole, and the two different colours must not be
    // merged by it.
    EXPECT_EQ(top->GetColor(SIDE_INSIDE), (Colour{0xFFFF, 0, 0}));
    EXPECT_EQ(top->GetColor(SIDE_OUTSIDE), (Colour{0, 0, 0xFFFF}));
    Undo(g);
    EXPECT_EQ(top->GetMaterial(), 0xFFFF);
    EXPECT_EQ(top->GetColor(SIDE_INSIDE), (Colour{0xFFFF, 0, 0}));
}

TEST_F(FeatureUndoTest, OrderChangesAtTheListEndsUndoWhatReallyMoved) {
    O_DesignFeature* a = Square(0, 0, 1, 1);
    O_DesignFeature* b = Square(2, 2, 3, 3);
    O_DesignFeature* c = Square(4, 4, 5, 5);
    struct Case {
        O_DesignFeature* feature;
        int16_t delta;
    } cases[] = {{c, 1}, {a, 32000}, {b, -32000}};
    for (const Case& k : cases) {
        const std::vector<O_Feature*> before{At(2, 0), At(2, 1), At(2, 2)};
        O_UndoGroup* g = Begin();
        Add<O_FeatureOrderUndo>(g, UNDO_SIDE_ORDER)->SetDelta(k.delta);
        Run(g, k.feature);
        Undo(g);
        EXPECT_EQ((std::vector<O_Feature*>{At(2, 0), At(2, 1), At(2, 2)}), before) << k.delta;
    }
}

TEST_F(FeatureUndoTest, HideUndoesToWhatWasThere) {
    O_DesignFeature* f = Square(0, 0, 1, 1);
    // The flag is already set, so an undo that simply cleared it would wrongly show the feature.
    f->SetEditorFlags(2);  // hidden already
    O_UndoGroup* g = Begin();
    Add<O_FeatureFlagsUndo>(g, UNDO_HIDE);
    Run(g, f);
    Undo(g);
    EXPECT_EQ(f->GetEditorFlags(), 2);
    // Records that need a feature fail on a surface alone.
    g = Begin();
    Add<O_FeatureFlagsUndo>(g, UNDO_HIDE);
    g->BindFeature(top, nullptr);
    // The failed record does not make the group fail: Execute returns 0 and the record itself is
    // marked inert.
    EXPECT_EQ(g->Execute(), 0);
    EXPECT_EQ(g->FindRecord(UNDO_HIDE)->state, UNDO_INERT);
}

}  // namespace
