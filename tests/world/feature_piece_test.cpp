// Pieces of see-through features: the faces lying against the surface that
// a window or door is cut through, and whether something of it stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "world/world.h"
#include "feature_fixture.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

std::vector<int32_t> Pieces(const O_Feature* f, int a) {
    std::vector<int32_t> out;
    for (int32_t i = 0; f->pieces[a] && i < f->pieces[a]->Count(); ++i) out.push_back(*f->pieces[a]->At<int32_t>(i));
    std::sort(out.begin(), out.end());
    return out;
}

// A wall a with its +y face (x 2..6, z 0..4, at y = 3) against the -y face
// of a sibling block b; the window is cut through a's face.
struct Wall {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* a = AddBox(w.room, 2, 2, 0, 6, 3, 4);
    O_Surface* sa = BoundSurface(a, 1, 1);
    ~Wall() { FreeWorld(w.world); }
    // A window x0..x1 by y0..y1 in the wall's plane coordinates.
    O_Feature* Window(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t material = 0x0800) {
        O_Feature* f = NewRectFeature(x0, y0, x1, y1);
        f->SetColor(Colour{0, 0, 0}, material);
        sa->AddFeature(f, 1);
        return f;
    }
    // A sibling block whose -y face lies against the wall.
    O_Surface* Neighbour(int32_t x0, int32_t z1, int32_t x1, int32_t y1 = 4, O_Object3D** made = nullptr) {
        O_Object3D* b = AddBox(w.room, x0, 3, 0, x1, y1, z1);
        if (made) *made = b;
        return BoundSurface(b, 1, -1);
    }
};

}  // namespace

TEST(FeaturePiece, AWindowOpensTheFaceAgainstItsWall) {
    // Connected before or after the window is made: the same pieces.
    for (bool windowFirst : {true, false}) {
        Wall t;
        O_Object3D* b = nullptr;
        O_Surface* sb = t.Neighbour(2, 4, 6, 4, &b);
        O_Feature* f = windowFirst ? t.Window(1, 1, 3, 3) : nullptr;
        ASSERT_EQ(t.sa->Connect(b, sb), 1);
        if (!windowFirst) f = t.Window(1, 1, 3, 3);
        EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0})) << windowFirst;
        EXPECT_EQ(f->uncovered[0], 0) << windowFirst;
        EXPECT_EQ(f->uncovered[1], 1);  // nothing lies on the wall from inside
        EXPECT_EQ(f->pieces[1], nullptr);

        // Taking the neighbour away leaves the window open onto nothing.
        t.sa->Disconnect(b, sb, -1);
        EXPECT_EQ(f->pieces[0], nullptr);
        EXPECT_EQ(f->uncovered[0], 1);
    }
}

TEST(FeaturePiece, AWindowLargerThanTheFaceBehindStaysOpen) {
    Wall t;
    O_Object3D* b = nullptr;
    O_Surface* sb = t.Neighbour(3, 2, 5, 4, &b);  // x 3..5, z 0..2
    O_Feature* f = t.Window(0, 0, 4, 4);
    t.sa->Connect(b, sb);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));
    EXPECT_EQ(f->uncovered[0], 1);

    // A face elsewhere on the wall (x 2..3) takes nothing of a window in the
    // middle (x 3..5).
    O_Object3D* c = nullptr;
    O_Surface* sc = t.Neighbour(2, 4, 3, 4, &c);
    O_Feature* g = t.Window(1, 1, 3, 3);
    t.sa->Connect(c, sc);
    EXPECT_EQ(Pieces(g, 0), (std::vector<int32_t>{0}));  // b's face, not c's
    EXPECT_EQ(g->uncovered[0], 1);
}

TEST(FeaturePiece, OpaqueFeaturesHaveNoPieces) {
    Wall t;
    O_Object3D* b = nullptr;
    O_Surface* sb = t.Neighbour(2, 4, 6, 4, &b);
    t.sa->Connect(b, sb);
    O_Feature* f = t.Window(1, 1, 3, 3);
    ASSERT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));

    // Turning opaque keeps the pieces until the next rebuild; the drawing
    // ignores them for opaque features.
    f->SetColor(Colour{0, 0, 0}, 0xF000);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));
    f->Rebuild();
    EXPECT_EQ(f->pieces[0], nullptr);
    EXPECT_EQ(f->pieces[1], nullptr);
    EXPECT_EQ(f->uncovered[0], 1);
    EXPECT_EQ(f->uncovered[1], 1);
    // See-through again: recomputed at once.
    f->SetColor(Colour{0, 0, 0}, 0x1000);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));
    EXPECT_EQ(f->uncovered[0], 0);
}

TEST(FeaturePiece, PiecesFollowInsertedEntries) {
    Wall t;
    O_Object3D* b = nullptr;
    O_Surface* sb = t.Neighbour(2, 4, 6, 4, &b);
    t.sa->Connect(b, sb);
    O_Feature* f = t.Window(1, 1, 3, 3);
    // Two entries whose faces are edge-on to the wall's plane arrive ahead of
    // the piece.
    O_Surface* top = BoundSurface(t.w.room, 2, 1);
    SurfaceLink far{t.w.room, top};
    t.sa->shared[0]->Insert(0, &far);
    t.sa->shared[0]->Insert(0, &far);
    t.sa->sharedSplit = int16_t(t.sa->sharedSplit + 2);
    f->MergeAcross(0, 1, 0);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{2}));
    EXPECT_EQ(f->uncovered[0], 0);
    // And the piece goes back down when they leave.
    f->SplitAcross(0, 1, 0);
    t.sa->shared[0]->DeleteRange(0, 1);
    t.sa->sharedSplit = int16_t(t.sa->sharedSplit - 2);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));
}

TEST(FeaturePiece, ARemovedPiecePassesToTheParentFurtherOut) {
    Wall t;
    O_Object3D* b = nullptr;
    O_Surface* sb = t.Neighbour(2, 4, 6, 6, &b);  // b: y 3..6
    O_Object3D* x = AddBox(b, 2, 3, 0, 6, 4, 4);   // inside b, on b's -y face
    O_Surface* sx = BoundSurface(x, 1, -1);
    ASSERT_EQ(sx->Connect(b, sb), 1);
    ASSERT_EQ(t.sa->Connect(b, sb), 1);
    O_Feature* f = t.Window(1, 1, 3, 3);
    // The list holds x's face and then b's; x's alone covers the window.
    ASSERT_EQ(t.sa->shared[0]->Count(), 2);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));
    EXPECT_EQ(f->uncovered[0], 0);
    sx->Disconnect(b, sb, -1);
    ASSERT_EQ(t.sa->shared[0]->Count(), 1);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));  // now b's entry
    EXPECT_EQ(t.sa->shared[0]->At<SurfaceLink>(0)->surface, sb);
}

TEST(FeaturePiece, AWallWithoutAFaceGivesNoPieces) {
    Wall t;
    O_Object3D* b = nullptr;
    O_Surface* sb = t.Neighbour(2, 4, 6, 4, &b);
    t.sa->Connect(b, sb);
    O_Feature* f = t.Window(1, 1, 3, 3);
    DropFaces(t.sa);
    f->UpdateShared();
    EXPECT_EQ(f->pieces[0], nullptr);
    EXPECT_EQ(f->uncovered[0], 1);
    EXPECT_EQ(f->uncovered[1], 1);
}

TEST(FeaturePiece, ASecondFaceRecordKeepsTheFirstForCoverageAndPieces) {
    // A second record moves the first into the record list: the wall is
    // still flattened and covered through the first one.
    Wall t;
    O_Object3D* b = nullptr;
    O_Surface* sb = t.Neighbour(2, 4, 6, 4, &b);
    O_Face* first = t.sa->faceRecord;
    ASSERT_NE(first, nullptr);
    t.sa->AddFaceRecord(first);
    ASSERT_EQ(t.sa->faceRecord, nullptr);
    ASSERT_EQ(SurfaceFaceRecord(t.sa), first);
    t.sa->Connect(b, sb);
    EXPECT_EQ(t.sa->uncovered[0], 0);
    O_Feature* f = t.Window(1, 1, 3, 3);
    EXPECT_EQ(Pieces(f, 0), (std::vector<int32_t>{0}));
    EXPECT_EQ(f->uncovered[0], 0);
}
