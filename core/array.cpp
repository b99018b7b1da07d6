#include "core/array.h"

#include <cstring>

#include "core/stream.h"
#include "platform/pool.h"

namespace {

constexpr int64_t MAX_BYTES = INT32_MAX;

// Copies that may overlap (element shifts, an element set onto itself); a
// zero count never touches the pointers, which may then be null.
void MoveBytes(void* destination, const void* source, int64_t n) {
    if (n > 0) std::memmove(destination, source, size_t(n));
}

// Capacity for n elements: n rounded up to the step, or -1 when that or its
// byte size leaves the 32-bit range.
int64_t CapacityFor(int64_t n, int32_t step, int32_t elementSize) {
    int64_t capacity = (n + step - 1) / step * step;
    if (capacity > INT32_MAX || capacity * elementSize > MAX_BYTES) return -1;
    return capacity;
}

// A block of `bytes` from the pool, not zero-filled. Never null for a
// 0-byte request, so an element size of 0 is no failure.
void* AllocateBlock(int64_t bytes) { return PoolAllocate(size_t(bytes), false); }

}  // namespace

void HugeCopy(void* destination, const void* source, int32_t byteCount) {
    if (byteCount > 0) std::memcpy(destination, source, size_t(byteCount));
}

// Holds a copy of an element that lies inside the array's own block, which
// growth or an element shift would move or free before it is copied in.
class ElementSnapshot {
public:
    ElementSnapshot(const void* block, int64_t blockBytes, const void* element, int32_t size)
        : element_(element) {
        auto at = reinterpret_cast<uintptr_t>(element);
        auto start = reinterpret_cast<uintptr_t>(block);
        if (!block || at < start || at >= start + uint64_t(blockBytes)) return;
        if (size <= int32_t(sizeof(local_))) {
            element_ = local_;
        } else {
            heap_ = PoolAllocate(size_t(size), false);
            element_ = heap_;
        }
        if (element_) std::memcpy(const_cast<void*>(element_), element, size_t(size));
        else failed_ = true;
    }
    ~ElementSnapshot() { PoolFree(heap_); }
    ElementSnapshot(const ElementSnapshot&) = delete;
    ElementSnapshot& operator=(const ElementSnapshot&) = delete;

    const void* Element() const { return element_; }
    bool Failed() const { return failed_; }

private:
    const void* element_;
    bool failed_ = false;
    void* heap_ = nullptr;
    alignas(std::max_align_t) uint8_t local_[64];
};

int16_t O_Array::WriteTo(O_Stream* stream) {
    Lock();
    int16_t result = stream->Transfer(data, bytesUsed);
    Unlock();
    return result;
}

int16_t O_Array::Init(int32_t initialCount, int32_t size, int32_t step) {
    if (initialCount < 0 || size < 0 || step < 0) return ARRAY_BAD_INDEX;
    if (step == 0) step = 1;
    // A second Init starts over rather than leaking the block.
    PoolFree(data);
    data = nullptr;
    elementSize = size;
    growStep = step;
    lockCount = 0;
    int64_t cap = initialCount == 0 ? step : CapacityFor(initialCount, step, size);
    if (cap >= 0 && cap * size > MAX_BYTES) cap = -1;
    void* block = cap < 0 ? nullptr : AllocateBlock(cap * size);
    if (!block) {
        data = nullptr;
        count = capacity = bytesUsed = 0;
        return ARRAY_NO_MEMORY;
    }
    data = block;
    capacity = int32_t(cap);
    count = initialCount;
    bytesUsed = count * size;
    return ARRAY_OK;
}

void O_Array::Destroy() {
    PoolFree(data);
    data = nullptr;
    O_Object::Destroy();
}

O_Array::~O_Array() { PoolFree(data); }

int16_t O_Array::GrowWithGap(int32_t gap) {
    if (lockCount > 0) return ARRAY_LOCKED;
    int64_t cap = int64_t(capacity) + growStep;
    if (cap > INT32_MAX || cap * elementSize > MAX_BYTES) return ARRAY_NO_MEMORY;
    // Resizing keeps the used bytes (in place where the pool can), so only the
    // elements after the gap still move.
    void* block = PoolResize(data, size_t(cap * elementSize));
    if (!block) return ARRAY_NO_MEMORY;
    data = block;
    capacity = int32_t(cap);
    int64_t before = int64_t(gap) * elementSize;
    MoveBytes(Bytes() + before + elementSize, Bytes() + before, int64_t(bytesUsed) - before);
    return ARRAY_OK;
}

int32_t O_Array::Append(const void* element) {
    ElementSnapshot copy(data, int64_t(capacity) * elementSize, element, elementSize);
    if (copy.Failed()) return ARRAY_NO_MEMORY;
    if (count == capacity) {
        int16_t result = GrowWithGap(count);
        if (result != ARRAY_OK) return result;
    }
    MoveBytes(Bytes() + bytesUsed, copy.Element(), elementSize);
    count += 1;
    bytesUsed += elementSize;
    return count - 1;
}

int16_t O_Array::Insert(int32_t index, const void* element) {
    if (index < 0 || index > count) return ARRAY_BAD_INDEX;
    ElementSnapshot copy(data, int64_t(capacity) * elementSize, element, elementSize);
    if (copy.Failed()) return ARRAY_NO_MEMORY;
    int64_t at = int64_t(index) * elementSize;
    if (count == capacity) {
        int16_t result = GrowWithGap(index);
        if (result != ARRAY_OK) return result;
    } else {
        MoveBytes(Bytes() + at + elementSize, Bytes() + at, bytesUsed - at);
    }
    MoveBytes(Bytes() + at, copy.Element(), elementSize);
    count += 1;
    bytesUsed += elementSize;
    return ARRAY_OK;
}

int16_t O_Array::Delete(int32_t index) {
    if (index < 0 || index >= count) return ARRAY_BAD_INDEX;
    int64_t at = int64_t(index) * elementSize;
    MoveBytes(Bytes() + at, Bytes() + at + elementSize, bytesUsed - at - elementSize);
    count -= 1;
    bytesUsed -= elementSize;
    return ARRAY_OK;
}

int16_t O_Array::Set(int32_t index, const void* element) {
    if (index < 0 || index >= count) return ARRAY_BAD_INDEX;
    MoveBytes(Bytes() + int64_t(index) * elementSize, element, elementSize);
    return ARRAY_OK;
}

void O_Array::Reverse() {
    for (int32_t i = 0; i < count / 2; ++i) Swap(i, count - 1 - i);
}

int16_t O_Array::Compare(const void*, const void*) { return 0; }

int32_t O_Array::Find(const void* element) const {
    for (int32_t i = 0; i < count; ++i) {
        if (elementSize == 0 || std::memcmp(ElementAt(i), element, size_t(elementSize)) == 0) return i;
    }
    return ARRAY_NOT_FOUND;
}

int16_t O_Array::SetCount(int32_t n) {
    if (lockCount > 0) return ARRAY_LOCKED;
    if (n < 0) return ARRAY_BAD_INDEX;
    if (n > capacity) {
        int64_t cap = CapacityFor(n, growStep, elementSize);
        if (cap < 0) return ARRAY_NO_MEMORY;
        void* block = PoolResize(data, size_t(cap * elementSize));
        if (!block) return ARRAY_NO_MEMORY;
        data = block;
        capacity = int32_t(cap);
    }
    count = n;
    bytesUsed = n * elementSize;
    return ARRAY_OK;
}

int16_t O_Array::Get(int32_t index, void* out) const {
    const void* element = ElementAt(index);
    if (!element) return ARRAY_BAD_INDEX;
    MoveBytes(out, element, elementSize);
    return ARRAY_OK;
}

void* O_Array::ElementAt(int32_t index) const {
    if (index < 0 || index >= count) return nullptr;
    return Bytes() + int64_t(index) * elementSize;
}

int16_t O_Array::Swap(int32_t i, int32_t j) {
    if (i < 0 || i >= count || j < 0 || j >= count) return ARRAY_BAD_INDEX;
    uint8_t* a = Bytes() + int64_t(i) * elementSize;
    uint8_t* b = Bytes() + int64_t(j) * elementSize;
    for (int32_t k = 0; k < elementSize; ++k) {
        uint8_t t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
    return ARRAY_OK;
}

int16_t O_Array::CopyTo(O_Array* target) const {
    if (target->lockCount > 0) return ARRAY_LOCKED;
    if (target == this) return ARRAY_OK;
    // Re-express the target's capacity in this array's element size and step;
    // nothing of the target changes until its block is known to be big enough.
    int64_t cap = target->capacity;
    if ((target->elementSize != elementSize || target->growStep != growStep) && elementSize != 0) {
        cap = int64_t(target->capacity) * target->elementSize / (int64_t(elementSize) * growStep) * growStep;
    }
    void* block = target->data;
    if (count > cap) {
        cap = CapacityFor(count, growStep, elementSize);
        if (cap < 0) return ARRAY_NO_MEMORY;
        block = AllocateBlock(cap * elementSize);
        if (!block) return ARRAY_NO_MEMORY;
        PoolFree(target->data);
    }
    target->data = block;
    target->elementSize = elementSize;
    target->growStep = growStep;
    target->capacity = int32_t(cap);
    target->count = count;
    target->bytesUsed = bytesUsed;
    if (count > 0) HugeCopy(target->data, data, bytesUsed);
    return ARRAY_OK;
}

void* O_Array::Lock() {
    lockCount += 1;
    return data;
}

void O_Array::Unlock() {
    if (lockCount > 0) lockCount -= 1;
}

void O_Array::Sort() {
    Lock();
    if (count > 1) QuickSortRange(0, count - 1);
    Unlock();
}

// Pivot is the first element, compared in place. Of the two disjoint parts
// left after a pass, the smaller is sorted by recursion and the larger by the
// loop, so the depth stays logarithmic; the resulting order is the same as
// sorting the left part first.
void O_Array::QuickSortRange(int32_t first, int32_t last) {
    if (first < 0 || last >= count) return;
    while (first < last) {
        const void* pivot = ElementAt(first);
        int32_t i = first + 1;
        int32_t j = last;
        while (i <= j) {
            while (j >= first && Compare(pivot, ElementAt(j)) <= 0) j -= 1;
            while (i <= last && Compare(pivot, ElementAt(i)) > 0) i += 1;
            if (i < j) {
                Swap(i, j);
                i += 1;
                j -= 1;
            }
        }
        int32_t leftLast = first;  // no left part unless set below
        if (j > first) {
            Swap(first, j);
            j -= 1;
            if (j > first) leftLast = j;
        }
        int32_t rightFirst = i < last ? i : last;  // no right part when i >= last
        int64_t leftSize = int64_t(leftLast) - first;
        int64_t rightSize = int64_t(last) - rightFirst;
        if (leftSize < rightSize) {
            if (leftSize > 0) QuickSortRange(first, leftLast);
            first = rightFirst;
        } else {
            if (rightSize > 0) QuickSortRange(rightFirst, last);
            last = leftLast;
        }
    }
}

int16_t O_Array::InsertAll(const O_Array* source, int32_t index) {
    if (source->elementSize != elementSize) return ARRAY_BAD_INDEX;
    if (index < 0 || index > count) return ARRAY_BAD_INDEX;
    if (source->count == 0) return ARRAY_OK;
    // Inserting an array into itself would shift the source under the loop:
    // take a copy of it first.
    O_Array snapshot;
    if (source == this) {
        if (snapshot.Init(0, elementSize, count) != ARRAY_OK || CopyTo(&snapshot) != ARRAY_OK)
            return ARRAY_NO_MEMORY;
        source = &snapshot;
    }
    void* scratch = PoolAllocate(size_t(elementSize), false);
    if (!scratch) return ARRAY_NO_MEMORY;
    int16_t result = ARRAY_OK;
    for (int32_t k = source->count - 1; k >= 0 && result == ARRAY_OK; --k) {
        source->Get(k, scratch);
        result = Insert(index, scratch);
    }
    PoolFree(scratch);
    return result;
}

int16_t O_Array::DeleteRange(int32_t first, int32_t last) {
    for (int64_t n = int64_t(last) - first + 1; n > 0; --n) {
        int16_t result = Delete(first);
        if (result != ARRAY_OK) return result;
    }
    return ARRAY_OK;
}

void O_Array::SortByExchange() {
    Lock();
    for (int32_t i = 0; i + 1 < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (Compare(ElementAt(i), ElementAt(j)) > 0) Swap(i, j);
        }
    }
    Unlock();
}

int32_t O_Array::AppendElement(const void* element) { return Append(element); }

void* O_Array::Pop(void* out) {
    if (count == 0) return nullptr;
    Get(count - 1, out);
    Delete(count - 1);
    return out;
}

O_Array* NewArray(int32_t count, int32_t elementSize, int32_t growStep) {
    O_Array* array = new O_Array;
    if (array && array->Init(count, elementSize, growStep) != ARRAY_OK) {
        array->Destroy();
        array = nullptr;
    }
    return array;
}

void DestroyArray(O_Array*& array) {
    if (array) array->Destroy();
    array = nullptr;
}
