// 128-bit unsigned integers for the exact numerators and denominators of
// radical inverses: with every base at most MAX_BASE and every index below
// 2^53, a denominator b^K stays below 3 * 2^72, so (2^54 + 1) * b^K fits.
#pragma once

#include <cstdint>

#if !defined(__SIZEOF_INT128__)
#  error "the radical inverses need a compiler with unsigned __int128 (GCC, Clang)"
#endif

using u128 = unsigned __int128;

// The largest base: 3 * 2^19 = 1572864 (the 10^5-th prime is 1299709).
constexpr uint64_t MAX_BASE = 0x180000u;

// 2^53 = 0x4340000000000000: no index reaches it.
constexpr uint64_t INDEX_LIMIT = uint64_t{1} << 53;

// The number of base-b digits of 2^53 - 1: every index has at most this many.
inline int indexDigits(uint64_t b)
{
    int k = 0;
    for (uint64_t rest = INDEX_LIMIT - 1; rest != 0; rest /= b) ++k;
    return k;
}
