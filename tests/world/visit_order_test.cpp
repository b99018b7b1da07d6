#include "world/visit_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Orders children by value, parts in reverse, items not at all.
struct SortingWriter : O_ExportWriter {
    int16_t SortsChildren() override { return 1; }
    int16_t SortsParts() override { return 1; }
    int16_t ComparesChildren(const void* a, const void* b) override {
        int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    int16_t ComparesParts(const void* a, const void* b) override { return -ComparesChildren(a, b); }
};

O_Array* Values(std::vector<int32_t> v) {
    O_Array* a = new O_Array;
    a->Init(0, sizeof(int32_t), 4);
    for (int32_t x : v) a->Append(&x);
    return a;
}

std::vector<int32_t> Of(const O_Array* a) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < a->Count(); ++i) out.push_back(*a->At<int32_t>(i));
    return out;
}

TEST(VisitOrder, BaseWriterKeepsTheStoredOrder) {
    O_ExportWriter* base = new O_ExportWriter;
    O_Array* source = Values({3, 1, 2});
    for (int16_t mode : {VISIT_CHILDREN, VISIT_PARTS, VISIT_ITEMS})
        EXPECT_EQ(MakeVisitOrder(base, mode, source), nullptr);
    source->Destroy();
    base->Destroy();
}

TEST(VisitOrder, SortingWriterOrdersByMode) {
    SortingWriter* writer = new SortingWriter;
    O_Array* source = Values({3, 1, 2, 5, 4});
    O_VisitOrderList* children = MakeVisitOrder(writer, VISIT_CHILDREN, source);
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(Of(children), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    O_VisitOrderList* parts = MakeVisitOrder(writer, VISIT_PARTS, source);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(Of(parts), (std::vector<int32_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(MakeVisitOrder(writer, VISIT_ITEMS, source), nullptr);
    EXPECT_EQ(Of(source), (std::vector<int32_t>{3, 1, 2, 5, 4}));
    children->Destroy();
    parts->Destroy();
    source->Destroy();
    writer->Destroy();
}

TEST(VisitOrder, OtherModesCompareEqual) {
    SortingWriter* writer = new SortingWriter;
    O_VisitOrderList* list = new O_VisitOrderList;
    ASSERT_EQ(list->Init(0, sizeof(int32_t), 4), 0);
    EXPECT_EQ(list->visitor, nullptr);
    EXPECT_EQ(list->mode, 0);
    list->SetVisitor(writer);
    const int32_t a = 1, b = 2;
    for (int16_t mode : {0, 4, -1}) {
        list->SetMode(mode);
        EXPECT_EQ(list->Compare(&a, &b), 0) << mode;
    }
    list->SetMode(VISIT_CHILDREN);
    EXPECT_EQ(list->Compare(&a, &b), -1);
    list->Destroy();
    writer->Destroy();
}

}  // namespace
