// O_Array: the one container of the system, a growable array of fixed-size
// elements copied in and out by value. Growth is by a fixed step, never
// geometric, and the capacity never shrinks. Element blocks are raw pool
// memory, not zero-filled: only count x element size bytes ever leave.
//
// Indexes, counts and sizes are 32-bit; byte sizes are computed in 64 bits and
// refused (-4) beyond the 32-bit range, because readers size lists from counts
// found in files.
//
// Subclasses keep the nine virtual operations first, in this order, and add
// their own after Compare. InsertAll and DeleteRange go through the virtual
// Insert and Delete, so overriding those changes them too.
#pragma once

#include <cstdint>

#include "core/object.h"

// Result codes of the array operations.
constexpr int16_t ARRAY_OK = 0;
constexpr int16_t ARRAY_LOCKED = -1;
constexpr int16_t ARRAY_BAD_INDEX = -2;
constexpr int16_t ARRAY_NOT_FOUND = -3;
constexpr int16_t ARRAY_NO_MEMORY = -4;

// Bulk forward copy of two regions that never overlap; any size.
void HugeCopy(void* destination, const void* source, int32_t byteCount);

class O_Array : public O_Object {
public:
    // Locks, writes count x element size raw bytes through the stream's
    // Transfer, unlocks; the stream's result. Only for packed, fixed-width,
    // little-endian element records: never for lists of pointers.
    int16_t WriteTo(O_Stream* stream) override;
    // 0 or -4. A step of 0 becomes 1; capacity is one step for count 0, else
    // the count rounded up to the step. The first count elements are undefined.
    virtual int16_t Init(int32_t initialCount, int32_t elementSize, int32_t growStep);
    // Frees the element block, then the object.
    void Destroy() override;
    // Index of the new last element, or -1 (locked and full) / -4.
    virtual int32_t Append(const void* element);
    // 0; -2 unless 0 <= index <= count; -1 / -4 from growth.
    virtual int16_t Insert(int32_t index, const void* element);
    // 0 or -2; ignores the lock; capacity unchanged.
    virtual int16_t Delete(int32_t index);
    // 0 or -2; ignores the lock.
    virtual int16_t Set(int32_t index, const void* element);
    virtual void Reverse();
    // Order of two elements: a sign (never a cut 32-bit difference). Base: 0.
    virtual int16_t Compare(const void* a, const void* b);

    // First element whose bytes all equal the given bytes, or -3. Compares raw
    // bytes: element records searched with it must have no padding.
    int32_t Find(const void* element) const;
    // 0; -1 whenever locked; -2 for n < 0; -4 when growth fails (nothing changes).
    int16_t SetCount(int32_t n);
    // 0 or -2.
    int16_t Get(int32_t index, void* out) const;
    // The element, or null unless 0 <= index < count. Valid until the block moves.
    void* ElementAt(int32_t index) const;
    // 0 or -2 unless both indexes are in range.
    int16_t Swap(int32_t i, int32_t j);
    // Makes the target a copy of this array (taking its element size and step):
    // 0, -1 when the target is locked, -4 when it cannot grow. On failure the
    // target is left as it was.
    int16_t CopyTo(O_Array* target) const;
    // The element block, pinned until the matching Unlock.
    void* Lock();
    void Unlock();
    void* Data() const { return data; }
    int32_t Count() const { return count; }
    // Unstable quicksort over Compare (equal elements end up in a fixed,
    // algorithm-given order that callers rely on).
    void Sort();
    void QuickSortRange(int32_t first, int32_t last);
    // Inserts all of the source's elements (same element size) at index, in
    // source order, through the virtual Insert; the first non-zero result.
    // The source may be this array.
    int16_t InsertAll(const O_Array* source, int32_t index);
    // Deletes first .. last through the virtual Delete at first; the first
    // non-zero result.
    int16_t DeleteRange(int32_t first, int32_t last);
    // Exchange sort over Compare, under the lock.
    void SortByExchange();
    // Forwards to the virtual Append.
    int32_t AppendElement(const void* element);
    // Copies the last element out and removes it; out, or null when empty.
    void* Pop(void* out);

    int32_t ElementSize() const { return elementSize; }
    int32_t Capacity() const { return capacity; }
    int32_t BytesUsed() const { return bytesUsed; }
    int32_t GrowStep() const { return growStep; }
    int32_t LockCount() const { return lockCount; }

    // Typed views of the block (no checks beyond ElementAt's).
    template <class T>
    T* At(int32_t index) const { return static_cast<T*>(ElementAt(index)); }

    // An array embedded in another object or on the stack is ended here, not
    // by Destroy.
    ~O_Array() override;

protected:
    // Grows by one step, leaving a one-element gap at `gap` (count for Append).
    int16_t GrowWithGap(int32_t gap);
    uint8_t* Bytes() const { return static_cast<uint8_t*>(data); }

    void* data = nullptr;
    int32_t count = 0;
    int32_t elementSize = 0;
    int32_t capacity = 0;
    int32_t bytesUsed = 0;
    int32_t growStep = 0;
    int32_t lockCount = 0;
};

// A new array from the pool with Init (count, element size, grow step) done,
// or null when memory runs out.
O_Array* NewArray(int32_t count, int32_t elementSize, int32_t growStep);

// Destroys the array, when there is one, and clears the pointer.
void DestroyArray(O_Array*& array);
