// Depth ordering: the comparator, the sort of a depth list and the contact
// fix-up that puts an object behind a touching neighbour before it.
#include "render/depth_order.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/render_context.h"
#include "tests/world/world_builder.h"
#include "world/depth_list.h"
#include "world/render_node.h"
#include "world/world.h"

namespace {

// Bare nodes with their screen boxes set, in a depth list.
struct Scene {
    O_World* world = world_builder::NewWorld();
    O_RenderContext* context = new O_RenderContext;
    O_DepthList* list = NewDepthList();
    std::vector<RenderNode*> nodes;

    Scene() { context->Init(world); }
    ~Scene() {
        for (RenderNode* n : nodes) RenderNodeFree(n);
        list->Destroy();
        context->Destroy();
        world_builder::FreeWorld(world);
    }
    // A visible node nearest at depth (whole units), covering x0..x1 on screen.
    RenderNode* Add(int32_t depth, int32_t x0 = 0, int32_t x1 = 10) {
        RenderNode* n = RenderNodeNew();
        RenderNodeInit(n, nullptr);
        n->screenMin[0] = x0;
        n->screenMax[0] = x1;
        n->screenMin[1] = depth * 64;
        n->screenMax[1] = depth * 64 + 640;
        n->screenMin[2] = 0;
        n->screenMax[2] = 10;
        n->visible = 1;
        nodes.push_back(n);
        list->Append(&n);
        return n;
    }
    // A contact between a and b at the point with the normal from a to b.
    static void Touch(RenderNode* a, RenderNode* b, std::initializer_list<int16_t> point,
                      std::initializer_list<int16_t> normal) {
        int16_t p[3], n[3], back[3];
        std::copy(point.begin(), point.end(), p);
        std::copy(normal.begin(), normal.end(), n);
        for (int k = 0; k < 3; ++k) back[k] = int16_t(-n[k]);
        RenderNodeAddContact(a, b, p, n);
        RenderNodeAddContact(b, a, p, back);
    }
    std::vector<RenderNode*> Order() const {
        std::vector<RenderNode*> out;
        for (int32_t i = 0; i < list->Count(); ++i) out.push_back(*list->At<RenderNode*>(i));
        return out;
    }
    void SortAndFix() {
        list->Sort();
        FixDepthOrder(list, context);
    }
};

}  // namespace

TEST(DepthOrder, ComparatorIsTheShiftedDepthDifference) {
    Scene s;
    RenderNode* a = s.Add(10);
    RenderNode* b = s.Add(20);
    EXPECT_EQ(CompareNodeDepth(s.list, a, b), 10);
    EXPECT_EQ(CompareNodeDepth(s.list, b, a), -10);
    // Within 64 raw units the difference vanishes.
    b->screenMin[1] = a->screenMin[1] + 63;
    EXPECT_EQ(CompareNodeDepth(s.list, a, b), 0);
    b->screenMin[1] = a->screenMin[1] - 1;
    EXPECT_EQ(CompareNodeDepth(s.list, a, b), -1);
    // 32,768 whole units and more would wrap in 16 bits and reverse the order.
    a->screenMin[1] = 0;
    b->screenMin[1] = 32768 * 64;
    EXPECT_EQ(CompareNodeDepth(s.list, a, b), 32767);
    EXPECT_EQ(CompareNodeDepth(s.list, b, a), -32768);
    b->screenMin[1] = 0x7FFFFFFF;
    a->screenMin[1] = -0x7FFFFFFF;
    EXPECT_EQ(CompareNodeDepth(s.list, a, b), 32767);
}

TEST(DepthOrder, SortPutsTheFarthestFirst) {
    Scene s;
    RenderNode* near = s.Add(5);
    RenderNode* far = s.Add(40000);  // further than the 16-bit difference reaches
    RenderNode* middle = s.Add(300);
    RenderNode* nearest = s.Add(1);
    s.SortAndFix();
    EXPECT_EQ(s.Order(), (std::vector<RenderNode*>{far, middle, near, nearest}));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ((*s.list->At<RenderNode*>(i))->sortIndex, i);
}

TEST(DepthOrder, ATouchingNeighbourBehindTheContactMovesBefore) {
    // a sorts first (its nearest point is farther), b after. The contact
    // normal points from a to b; the Observer (at the origin) is on a's side
    // when (p - o) . n >= 0.
    Scene s;
    RenderNode* a = s.Add(30);
    RenderNode* b = s.Add(20);
    // On b's side: b is in front, the order stands.
    Scene::Touch(a, b, {0, 10, 0}, {0, -256, 0});
    s.SortAndFix();
    EXPECT_EQ(s.Order(), (std::vector<RenderNode*>{a, b}));
    // On a's side: b lies behind a and moves before it.
    Scene s2;
    RenderNode* c = s2.Add(30);
    RenderNode* d = s2.Add(20);
    Scene::Touch(c, d, {0, 10, 0}, {0, 256, 0});
    s2.SortAndFix();
    EXPECT_EQ(s2.Order(), (std::vector<RenderNode*>{d, c}));
    EXPECT_EQ(d->sortIndex, 0);
    EXPECT_EQ(c->sortIndex, 1);
    EXPECT_EQ(c->fixIndex, 0);
}

TEST(DepthOrder, NeighboursThatCannotMatterStayPut) {
    struct Case {
        const char* name;
        bool visible;
        int32_t x0;  // b's screen box from x0 to x0 + 10
    } cases[] = {
        {"invisible", false, 0},
        {"apart on screen", true, 11},
        {"touching on screen", true, 10},  // bounds inclusive: moves
    };
    for (const Case& k : cases) {
        Scene s;
        RenderNode* a = s.Add(30);
        RenderNode* b = s.Add(20, k.x0, k.x0 + 10);
        b->visible = k.visible ? 1 : 0;
        Scene::Touch(a, b, {0, 10, 0}, {0, 256, 0});
        s.SortAndFix();
        bool moved = s.Order()[0] == b;
        EXPECT_EQ(moved, k.visible && k.x0 <= 10) << k.name;
    }
    // Already earlier in the list: never moved back.
    Scene s;
    RenderNode* a = s.Add(30);
    RenderNode* b = s.Add(20);
    Scene::Touch(b, a, {0, 10, 0}, {0, 256, 0});
    s.SortAndFix();
    EXPECT_EQ(s.Order(), (std::vector<RenderNode*>{a, b}));
}

TEST(DepthOrder, TheFixIndexEndsTheExchangeOnAContactPlane) {
    // The Observer stands on the contact plane: both records pass the test.
    Scene s;
    RenderNode* a = s.Add(30);
    RenderNode* b = s.Add(20);
    Scene::Touch(a, b, {5, 0, 0}, {0, 256, 0});
    EXPECT_EQ(ObserverInFrontOfContact(s.list, a->contactList->At<ContactRecord>(0), s.context), 1);
    EXPECT_EQ(ObserverInFrontOfContact(s.list, b->contactList->At<ContactRecord>(0), s.context), 1);
    s.SortAndFix();
    // b moves before a, then a back before b; each has moved once at index 0
    // and neither is examined there again.
    EXPECT_EQ(s.Order(), (std::vector<RenderNode*>{a, b}));
    EXPECT_EQ(a->fixIndex, 0);
    EXPECT_EQ(b->fixIndex, 0);
}

TEST(DepthOrder, AChainOfThreeIsReorderedStepByStep) {
    // c touches b, b touches a; each later one lies behind its neighbour.
    Scene s;
    RenderNode* a = s.Add(30);
    RenderNode* b = s.Add(20);
    RenderNode* c = s.Add(10);
    Scene::Touch(a, b, {0, 10, 0}, {0, 256, 0});
    Scene::Touch(b, c, {0, 5, 0}, {0, 256, 0});
    s.SortAndFix();
    EXPECT_EQ(s.Order(), (std::vector<RenderNode*>{c, b, a}));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(s.Order()[i]->sortIndex, i);
}

TEST(DepthOrder, NeighboursOfAnotherListAreNotTakenForEntries) {
    // b is a child of another container: its sort index is from that list.
    Scene s;
    RenderNode* a = s.Add(30);
    RenderNode* x = s.Add(20);
    RenderNode* b = RenderNodeNew();
    RenderNodeInit(b, nullptr);
    s.nodes.push_back(b);
    b->visible = 1;
    b->screenMax[0] = b->screenMax[2] = 10;
    Scene::Touch(a, b, {0, 10, 0}, {0, 256, 0});
    b->sortIndex = 1;  // where x stands in this list
    FixDepthOrder(s.list, s.context);
    EXPECT_EQ(s.Order(), (std::vector<RenderNode*>{a, x}));
}
