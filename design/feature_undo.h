// The undo records of surface features (groups of mode 2): the Surface
// Editor's changes to the features on one side of a surface (position,
// rotation, scale, outline points and mode, colour, material, texture,
// visibility and lock, side, place in the side list, point count, insertion
// and removal), and the colour, material and texture of a surface itself
// (a record bound with no feature). Unlike the object records these have no
// refresh and save no connections: each change rebuilds what it touches.
//
// InstallFeatureUndo puts this family's factory into the undo manager.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "document/undo.h"
#include "world/surface.h"

class O_Array;
class O_DesignFeature;
class O_DesignSurface;
class Texture;

class O_FeatureUndo : public O_UndoRecord {
public:
    void Init() override;
    O_UndoRecord* Clone() const override;
    void BindTo(void* target, void* second) override {
        Bind(static_cast<O_DesignSurface*>(target), static_cast<O_DesignFeature*>(second));
    }
    void* Target() const override;

    void Bind(O_DesignSurface* surfaceValue, O_DesignFeature* featureValue);
    void GetTargets(O_DesignSurface** surfaceOut, O_DesignFeature** featureOut) const;

    O_DesignSurface* surface = nullptr;
    O_DesignFeature* feature = nullptr;

protected:
    template <class T>
    T* CloneAs() const;
    bool reversed = false;
};

class O_FeatureDragUndo : public O_FeatureUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    void SetVectors(const Vec2& oldValue, const Vec2& newValue);

    Vec2 oldPoint = {};
    Vec2 newPoint = {};

protected:
    void CopyDragTo(O_FeatureDragUndo* clone) const;
};

class O_FeatureRotateUndo : public O_FeatureDragUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
    void SetAngles(Fixed first, Fixed second);

    Fixed firstAngle = 0;
    Fixed secondAngle = 0;
};

class O_FeatureScaleUndo : public O_FeatureDragUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetFactors(const Vec2& factorsValue, const Vec2& centreValue);

    Vec2 factors = {};
    Vec2 centre = {};
    Fixed shear = 0;
};

// Colour (3), texture (49) and material (32) of a feature, or of the surface
// when the record has no feature. A surface change keeps both sides'
// colours, the material and the textures, and its undo puts them all back.
class O_FeatureLookUndo : public O_FeatureUndo {
public:
    int16_t Apply() override;

    Colour colour = {};
    int16_t side = 0;
    Texture* texture = nullptr;
    uint16_t material = 0;
    // While set, the record holds the surface's look from before its change.
    uint8_t exact = 0;
    O_Surface::Look look = {};

protected:
    virtual void ChangeFeature() = 0;
    virtual void ChangeSurface() = 0;
};

class O_FeatureColorUndo : public O_FeatureLookUndo {
public:
    O_UndoRecord* Clone() const override;
    void SetColor(uint16_t red, uint16_t green, uint16_t blue, int16_t sideSelector);
    void SetColor(const Colour& value, int16_t sideSelector) { SetColor(value.red, value.green, value.blue, sideSelector); }

protected:
    void ChangeFeature() override;
    void ChangeSurface() override;
};

class O_FeatureTextureUndo : public O_FeatureLookUndo {
public:
    O_UndoRecord* Clone() const override;
    void SetTexture(Texture* value, int16_t sideSelector);

protected:
    void ChangeFeature() override;
    void ChangeSurface() override;
};

class O_FeatureMaterialUndo : public O_FeatureLookUndo {
public:
    O_UndoRecord* Clone() const override;
    void SetMaterial(uint16_t value) { material = value; }

protected:
    void ChangeFeature() override;
    void ChangeSurface() override;
};

class O_FeatureFlagsUndo : public O_FeatureUndo {
public:
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;

    uint16_t before = 0;  // the editor flags or the tag from before the change
};

class O_FeatureSideUndo : public O_FeatureUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetSide(int16_t value) { side = value; }

    int16_t side = 0;
};

class O_FeatureInsertUndo : public O_FeatureSideUndo {
public:
    void Delete() override;
    int16_t Apply() override;
    int16_t Reverse() override;
    O_UndoRecord* Clone() const override;
};

class O_FeatureModeUndo : public O_FeatureUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetMode(uint16_t value) { outlineMode = value; }

    uint16_t outlineMode = 0;
};

// Place in the side list (33): moves the feature by delta places and keeps
// minus the distance it really moved, so that undo at the list's ends puts
// it back where it was.
class O_FeatureOrderUndo : public O_FeatureUndo {
public:
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetDelta(int16_t value) { delta = value; }

    int16_t delta = 0;
};

// Point count of a regular feature (47): swapped, with the outline it
// replaced kept, so that undo restores the points exactly.
class O_FeatureSidesUndo : public O_FeatureUndo {
public:
    void Delete() override;
    int16_t Apply() override;
    O_UndoRecord* Clone() const override;
    void SetCount(int16_t value) { count = value; }

    int16_t count = 0;
    O_Array* savedOutline = nullptr;  // Vec2
};

O_UndoRecord* MakeFeatureUndo(int16_t type);
void InstallFeatureUndo();
