// The layer's KERNEL: what the rest of the layer and the program need of it.
#pragma once

#include "platform/types.h"

// a * b / c rounded to the nearest integer, computed without intermediate
// overflow; -1 when c is 0 or the result does not fit 32 bits.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t p = int64_t(a) * b;
    int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    int64_t q = ((p < 0) != (c < 0)) ? (p - (p < 0 ? half : -half)) / c : (p + (p < 0 ? -half : half)) / c;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return int32_t(q);
}

// Whether count bytes from p cannot be read or written. Memory of
// device-dependent bitmaps is checked against the bitmap's block; a null
// pointer is bad; other memory of the process counts as good.
BOOL IsBadReadPtr(const void* p, UINT count);
BOOL IsBadWritePtr(void* p, UINT count);
