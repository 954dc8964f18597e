// Pure bit routines of bitrevOrder: no host calls, no state.
#pragma once

#include <cstdint>

// Number of significant bits of x: 0 for x = 0, 64 for x >= 2^63.
inline int bitLength(uint64_t x)
{
    int count = 0;
    for (; x != 0; x >>= 1) ++count;
    return count;
}

// The k low bits of x in reverse order, k in 0..64; bits at k and above are
// ignored, k = 0 gives 0. The whole word is reversed without branches and the
// reversed k bits are then shifted down, which gives the same result as
// reversing bit by bit.
inline uint64_t bitReverse(uint64_t x, int k)
{
    x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
    x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((x & 0x0F0F0F0F0F0F0F0Fu) << 4);
    x = ((x >> 8) & 0x00FF00FF00FF00FFu) | ((x & 0x00FF00FF00FF00FFu) << 8);
    x = ((x >> 16) & 0x0000FFFF0000FFFFu) | ((x & 0x0000FFFF0000FFFFu) << 16);
    x = (x >> 32) | (x << 32);
    return k == 0 ? 0 : x >> (64 - k);  // a shift by 64 would be undefined
}

// bitReverse(j + 1, k) from r = bitReverse(j, k), k in 1..64: one added at
// the top bit with the carry running downward; 2^k - 1 wraps to 0. Two steps
// on average over a run of j.
inline uint64_t nextReversed(uint64_t r, int k)
{
    uint64_t mask = uint64_t{1} << (k - 1);
    for (; r & mask; mask >>= 1) r ^= mask;
    return r | mask;
}

// A base from one element: truncation toward zero inside (-1, 2^64),
// saturated outside it as the host converts a double to uint64: NaN and
// values at or below -1 give 0, values at or above 2^64 (+Inf among them)
// give 2^64 - 1.
inline uint64_t truncateToBase(double v)
{
    if (!(v > -1.0)) return 0;                 // NaN fails every comparison
    if (v >= 0x1p64) return UINT64_MAX;        // 2^64 = 0x43F0000000000000
    return static_cast<uint64_t>(v);           // (-1, 0) truncates to 0
}
