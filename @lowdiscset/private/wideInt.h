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

// The digit positions a double resolves in base b: the largest J with
// b^J <= 2^53 (53 for base 2, 33 for base 3, 2 for base 1299709). A
// scrambled set permutes these; with at most J digits an index's fraction
// has a denominator b^J that is an exact double.
inline int resolvedDigits(uint64_t b)
{
    int j = 0;
    for (uint64_t power = b; power <= INDEX_LIMIT; power *= b) {
        ++j;
        if (power > INDEX_LIMIT / b) break;
    }
    return j;
}
