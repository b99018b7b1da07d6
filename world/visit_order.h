// The export walk's ordering: before it visits an object's children, an
// object's faces (parts) or a face's features (items), the walk asks the
// visitor, an export writer, whether it wants its own order; if so the
// elements are copied into a visit-order list, sorted with the visitor's
// comparison and visited in that order. The writer base keeps the stored order.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/types.h"

class O_Object3D;
class O_Face;

constexpr int16_t VISIT_CHILDREN = 1;
constexpr int16_t VISIT_PARTS = 2;
constexpr int16_t VISIT_ITEMS = 3;

// What an export writer receives of the walk. The base does nothing and keeps
// the stored order; nothing in the system provides a writer of its own yet.
class O_ExportWriter : public O_Object {
public:
    virtual int16_t SortsChildren() { return 0; }
    virtual int16_t SortsParts() { return 0; }
    virtual int16_t SortsItems() { return 0; }
    virtual int16_t ComparesChildren(const void* a, const void* b) { return 0; }
    virtual int16_t ComparesParts(const void* a, const void* b) { return 0; }
    virtual int16_t ComparesItems(const void* a, const void* b) { return 0; }
    virtual void BeforeItem(const void* item) {}

    virtual void BeginObject(O_Object3D* object) {}
    virtual void ObjectData(O_Array* worldVertices, Colour colour, uint16_t material, int16_t layerIndex) {}
    virtual void BeginFace(O_Face* face) {}
    virtual void FaceData(O_Array* indices, Colour colour, uint16_t material, const int16_t normal[3]) {}
    virtual void EndFace(O_Face* face) {}
    virtual void EndObject(O_Object3D* object) {}
    virtual void Feature(O_Array* worldVertices, Colour colour, uint16_t material, int16_t side,
                         int16_t shared) {}
    virtual void EndFeature() {}
};

// The visitor base operations, under the names the walk uses.
inline int16_t VisitorSortsChildren(O_ExportWriter* v) { return v ? v->SortsChildren() : 0; }
inline int16_t VisitorSortsParts(O_ExportWriter* v) { return v ? v->SortsParts() : 0; }
inline int16_t VisitorSortsItems(O_ExportWriter* v) { return v ? v->SortsItems() : 0; }
inline int16_t VisitorComparesChildren(O_ExportWriter* v, const void* a, const void* b) {
    return v ? v->ComparesChildren(a, b) : 0;
}
inline int16_t VisitorComparesParts(O_ExportWriter* v, const void* a, const void* b) {
    return v ? v->ComparesParts(a, b) : 0;
}
inline int16_t VisitorComparesItems(O_ExportWriter* v, const void* a, const void* b) {
    return v ? v->ComparesItems(a, b) : 0;
}
inline void VisitorBeforeItem(O_ExportWriter* v, const void* item) {
    if (v) v->BeforeItem(item);
}

// A list of object or record references (4-byte elements in the old layout;
// pointer-sized here) ordered by a visitor.
class O_VisitOrderList : public O_Array {
public:
    // O_Array::Init, then no visitor and mode 0.
    int16_t Init(int32_t initialCount, int32_t elementSize, int32_t growStep) override;
    // By mode: children, parts or items through the visitor; 0 otherwise.
    int16_t Compare(const void* a, const void* b) override;

    void SetVisitor(O_ExportWriter* v) { visitor = v; }
    void SetMode(int16_t m) { mode = m; }

    O_ExportWriter* visitor = nullptr;
    int16_t mode = 0;
};

// The elements of source in the order the walk visits them: null when the
// visitor keeps the stored order (the source is then visited directly),
// else a sorted copy that the caller destroys.
O_VisitOrderList* MakeVisitOrder(O_ExportWriter* visitor, int16_t mode, const O_Array* source);
