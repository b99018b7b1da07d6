// The undo records of design objects (groups of mode 1): position, rotation,
// scale, outline, extrusion, apexes, prism shape and counts, colour,
// texture, visibility and lock, place in the object tree, surface
// connections and slices. Each record is bound to one design object; its
// Apply makes the change through the object's own edits and keeps what takes
// it back, so that Reverse and Apply undo it and a second pair redoes it.
//
// InstallObjectUndo puts this family's factory into the undo manager.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "document/undo.h"

class O_Array;
class O_DesignObject;
class O_Object3D;
class O_Slice;
class Texture;

class O_ObjectUndo : public O_UndoRecord {
public:
    void Init() override;
    void Delete() override;
    int16_t Refresh() override;
    O_UndoRecord* Clone() const override;
    void BindTo(void* target, void* second) override { BindObject(static_cast<O_DesignObject*>(target)); }
    void* Target() const override;

    void BindObject(O_DesignObject* object);
    O_DesignObject* GetObject() const { return target; }
    void SetSavedParent(O_Object3D* parent) { savedParent = parent; }
    void SetWithChildren(int16_t flag) { withChildren = flag; }

    O_DesignObject* target = nullptr;
    O_Object3D* savedParent = nullptr;
    O_Array* detachedChildren = nullptr;  // O_Object3D*
    O_Array* savedConnections[3] = {};    // ConnectionRecord*, per side
    int16_t withChildren = 1;

protected:
    // A clone of the derived class with the base fields of this record.
    template <class T>
    T* CloneAs() const;
    // The connections of every surface of the target, side by side, in three
    // new lists; the previous triple (if any) restored on the target; the
    // new triple kept. The caller's change runs between the two halves.
    void SaveConnections(O_Array* lists[3]) const;
    void RestoreAndReplaceConnections(O_Array* lists[3]);
    static void FreeConnections(O_Array* lists[3]);
    // Whether Reverse was applied an odd number of times.
    bool reversed = false;
};

// The drag frame shared by moves, rotations, scales and apexes: children
// kept in place when they do not take part, connections restored.
class O_ObjectDragUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    virtual int16_t ApplyDrag();

    void SetVectors(const Vec3& oldVector, const Vec3& newVector);

    Vec3 oldVector = {};
    Vec3 newVector = {};

protected:
    void CopyDragTo(O_ObjectDragUndo* clone) const;
};

class O_ObjectRotateUndo : public O_ObjectDragUndo {
public:
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    int16_t ApplyDrag() override;
    void SetSecondVectors(const Vec3& first, const Vec3& second);

    Vec3 firstAngles = {};
    Vec3 secondAngles = {};
};

class O_ObjectScaleUndo : public O_ObjectDragUndo {
public:
    O_UndoRecord* Clone() const override;
    int16_t ApplyDrag() override;
    void SetSecondVectors(const Vec3& factors, const Vec3& centre);

    Vec3 factors = {};
    Vec3 centre = {};
    Vec3 shear = {};  // set scale: the shear to put back (0 for a reset)
};

class O_ObjectApexUndo : public O_ObjectDragUndo {
public:
    O_UndoRecord* Clone() const override;
    int16_t ApplyDrag() override;
    void SetApexes(Fixed dx0, Fixed dy0, Fixed dx1, Fixed dy1);

    Fixed apex[4] = {};
};

class O_ObjectColorUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetColor(uint16_t red, uint16_t green, uint16_t blue, uint16_t material, int16_t side);
    void SetColor(const Colour& colour, uint16_t material, int16_t side) {
        SetColor(colour.red, colour.green, colour.blue, material, side);
    }

    Colour colour = {};
    uint16_t material = 0;
    int16_t side = 0;
    // After an Apply the record holds both sides' colours and the material
    // from before it, and the next Apply puts exactly those back.
    uint8_t exact = 0;
    Colour otherColour = {};  // side 2 while exact; colour is side 0
};

class O_ObjectTextureUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetTexture(Texture* value, int16_t sideSelector);

    Texture* texture = nullptr;
    int16_t side = 0;
    uint8_t exact = 0;                // as the colour record
    Texture* otherTexture = nullptr;  // side 2 while exact; texture is side 0
};

class O_ObjectFlagsUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;

    // The lock and hide bits (or the no-render flag) from before the change:
    // undo puts them back, whatever they were.
    uint16_t before = 0;
};

class O_ObjectInsertUndo : public O_ObjectUndo {
public:
    void Delete() override;
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
};

class O_SurfaceLinkUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    void SetLink(O_Object3D* other, int16_t otherSurfaceIndex);

    O_Object3D* other = nullptr;
    int16_t otherSurface = 0;
};

class O_ObjectShapeUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetShape(uint8_t shapeCode, int16_t levelCount, int16_t variantCode);

    int16_t levels = 0;
    uint8_t shape = 0;
    int16_t variant = 0;
};

class O_ObjectFlipUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    // 1, 2 or 3 (the variant of the shape it follows); -1 always flips.
    void SetCondition(int16_t code) { condition = code; }

    int16_t condition = 0;
    uint8_t flipped = 0;  // whether the last forward Apply flipped
};

class O_ObjectModeUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetMode(uint16_t mode) { outlineMode = mode; }

    uint16_t outlineMode = 0;
};

class O_ObjectParentUndo : public O_ObjectUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
};

// Outline point count of a regular prism (47) and level count (48).
class O_ObjectCountUndo : public O_ObjectUndo {
public:
    void Delete() override;
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetCount(int16_t value) { count = value; }

    int16_t count = 0;
    O_Array* savedOutline = nullptr;  // Vec2: the points the count replaced
};

class O_ObjectSliceUndo : public O_ObjectUndo {
public:
    void Delete() override;
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    void SetSlice(O_Slice* value) { slice = value; }
    O_Slice* GetSlice() const { return slice; }
    void SetPoint(const Vec3& value) { point = value; }
    void SetEnds(const Vec2& first, const Vec2& second) {
        end1 = first;
        end2 = second;
    }
    void SetPlane(Fixed a, Fixed b, Fixed c, Fixed d);

    O_Slice* slice = nullptr;
    Vec3 point = {};
    Vec2 end1 = {};
    Vec2 end2 = {};
    Fixed plane[4] = {};
    // A removed slice stays the record's until it is added back or freed.
    uint8_t ownsSlice = 0;
};

// The mode-1 factory: a record of the type's class, null for a type that
// design objects have no record for.
O_UndoRecord* MakeObjectUndo(int16_t type);
void InstallObjectUndo();
