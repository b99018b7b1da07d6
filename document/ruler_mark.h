// O_RulerMark: a mark on the mark band of a ruler beside an editing pane: a
// point mark placed by the user (kind 1), the ruler's origin mark (2) or the
// Design View's size mark (3, a range with two ends). Positions are 16.16
// world values along the ruler's axis (1 x, 2 y, 3 z).
//
// The user's point marks of the Design View are the ruler-mark list of the
// design-defaults preferences, so they are saved with the document: the
// serializer reads and writes the position (typed field 101), the axis word
// (big-endian 16 bits) and the colour (typed field 110). The end position
// and the kind are not stored; a mark read back is a point mark.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"

class O_Stream;

constexpr uint16_t MARK_POINT = 1;
constexpr uint16_t MARK_ORIGIN = 2;
constexpr uint16_t MARK_SIZE = 3;

class O_RulerMark : public O_Object {
public:
    // The serializer: the stream's mode says read or write; 0 or the first
    // failing transfer's result.
    virtual int16_t Serialize(O_Stream* stream);
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }

    // Both positions 0, colour black, axis 0, kind 1.
    void Init();
    // A new initialised mark, or null when memory ran out.
    static O_RulerMark* New();
    void Free() { Destroy(); }

    Fixed Position() const { return position; }
    void SetPosition(Fixed value) { position = value; }
    Fixed EndPosition() const { return endPosition; }
    void SetEndPosition(Fixed value) { endPosition = value; }
    uint16_t UnitType() const { return axis; }
    void SetUnitType(uint16_t value) { axis = value; }
    uint16_t Kind() const { return kind; }
    void SetKind(uint16_t value) { kind = value; }
    void Color(Colour* out) const { *out = colour; }
    void SetColor(const Colour& value) { colour = value; }

    Fixed position = 0;
    Fixed endPosition = 0;
    Colour colour = {};
    uint16_t kind = 0;
    uint16_t axis = 0;
};
