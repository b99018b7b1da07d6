// The root of every polymorphic class, and how such objects are made.
//
// Objects come zero-filled from the memory pool (the class-level operator new
// below), then their Init operation runs; Destroy ends them and gives the
// memory back. `new` answers null when the pool is out of memory, so callers
// test it and return -4 (or their own out-of-memory code).
//
//     O_Array* list = new O_Array;           // null when memory ran out
//     if (!list || list->Init(0, sizeof(Item), 16) != 0) ...
//     list->Destroy();
//
// Fields of O_ classes carry zero default initialisers, so the zero fill holds
// whatever the compiler assumes about storage before a constructor runs.
// Constructors do no other work: Init does. The destructor is not the way to
// end an object made with new (Destroy is); O_Array and O_Stream also free
// their blocks in their destructors, so they can live on the stack or inside
// another object, never being Destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

class O_Stream;

class O_Object {
public:
    O_Object() = default;
    O_Object(const O_Object&) = delete;
    O_Object& operator=(const O_Object&) = delete;

    // Zero-filled memory from the pool; null (no constructor runs) on failure.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;

    // Writes the object's contents to the stream; the root writes nothing.
    virtual int16_t WriteTo(O_Stream* stream);

    // Ends the object: subclasses free what they own, then call their base's
    // Destroy; the root frees the object itself.
    virtual void Destroy();

protected:
    virtual ~O_Object() = default;
};
