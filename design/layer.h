// O_Layer: a named, coloured group of a design document's objects that can be
// locked, hidden, kept out of rendering, shown with or without surface
// features and drawn in the layer's colour. It is also a row of the layer list
// pane; the row's selected flag, bottom position and owning list are kept
// here until the framework's list rows exist.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"

class O_Stream;

// Layer flags.
constexpr uint16_t LAYER_LOCKED = 0x01;
constexpr uint16_t LAYER_HIDDEN = 0x02;
constexpr uint16_t LAYER_FEATURES = 0x04;
constexpr uint16_t LAYER_RENDERED = 0x08;
constexpr uint16_t LAYER_COLOURS_OBJECTS = 0x10;
constexpr uint16_t LAYER_TRACE = 0x20;
constexpr uint16_t LAYER_NEW_FLAGS = LAYER_FEATURES | LAYER_RENDERED | LAYER_COLOURS_OBJECTS;

// The flag word of the layer record in files.
constexpr uint16_t LAYER_FILE_OWN_COLOURS = 0x01;
constexpr uint16_t LAYER_FILE_NOT_LOCKED = 0x02;
constexpr uint16_t LAYER_FILE_NOT_HIDDEN = 0x04;
constexpr uint16_t LAYER_FILE_FEATURES = 0x08;
constexpr uint16_t LAYER_FILE_NOT_RENDERED = 0x10;

constexpr int16_t LAYER_ROW_HEIGHT = 13;
constexpr int16_t LAYER_ROW_WIDTH = 500;
constexpr int32_t LAYER_NAME_CAPACITY = 256;  // 255 characters and the terminator

class O_Layer : public O_Object {
public:
    // ---- virtual operations, in the design's order
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    virtual int16_t Serialize(O_Stream* stream);
    virtual void Delete();
    virtual void SetSelected(int16_t flag);
    virtual void DrawRow();
    virtual void Deactivate() {}
    virtual int16_t Height() const { return LAYER_ROW_HEIGHT; }
    virtual void RowRect(Rect* out) const;

    // No document, flags 0x1C, black, the name copied in (at most 255
    // characters; null gives an empty name).
    void Init(const char* text);
    void SetDocument(O_Object* owner) { document = owner; }
    void SetIndex(int16_t value) { index = value; }
    int16_t GetIndex() const { return index; }
    // Copies the name out, terminated, within capacity bytes.
    void GetName(char* out, int32_t capacity) const;
    const char* Name() const { return name; }
    void SetColor(const Colour& c) { colour = c; }
    Colour GetColor() const { return colour; }
    uint16_t GetFlags() const { return flags; }
    void SetFlag(uint16_t bits, int16_t on);
    void SetRowBottom(int16_t y) { rowBottom = y; }

    // The file form of the flags, and the flags a file form stands for.
    uint16_t FileFlags() const;
    static uint16_t FlagsFromFile(uint16_t word);

    char name[LAYER_NAME_CAPACITY] = {};
    int16_t selected = 0;
    int16_t rowBottom = 0;
    O_Object* list = nullptr;
    O_Object* document = nullptr;
    Colour colour = {};
    int16_t index = 0;
    uint16_t flags = 0;
};
