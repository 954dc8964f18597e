// 128-bit unsigned integers for the exact numerators and denominators of
// radical inverses: with every base at most MAX_BASE and every index below
// 2^53, a denominator b^K stays below 3 * 2^72, so (2^54 + 1) * b^K fits.
#pragma once

#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(NUMTBX_PORTABLE_WIDE)
using u128 = unsigned __int128;
#else
// For a compiler without __int128 (Microsoft's): the few operations the
// radical inverses use, on two 64-bit halves, with the same results.
struct u128 {
    uint64_t lo = 0, hi = 0;

    u128() = default;
    u128(uint64_t v) : lo(v) {}  // NOLINT: converts as the built-in type does
    explicit operator double() const { return static_cast<double>(hi) * 0x1p64 + static_cast<double>(lo); }

    friend u128 operator+(u128 a, u128 b)
    {
        u128 r;
        r.lo = a.lo + b.lo;
        r.hi = a.hi + b.hi + (r.lo < a.lo);
        return r;
    }
    friend u128 operator-(u128 a, u128 b)
    {
        u128 r;
        r.lo = a.lo - b.lo;
        r.hi = a.hi - b.hi - (a.lo < b.lo);
        return r;
    }
    // The low 128 bits of a * b.
    friend u128 operator*(uint64_t a, u128 b)
    {
        const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b.lo & 0xFFFFFFFFu, b1 = b.lo >> 32;
        const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        u128 r;
        r.lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
        r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) + a * b.hi;
        return r;
    }
    friend u128 operator*(u128 a, uint64_t b) { return b * a; }
    friend u128 operator<<(u128 a, int s)
    {
        if (s == 0) return a;
        u128 r;
        if (s >= 64) {
            r.hi = a.lo << (s - 64);
        } else {
            r.hi = (a.hi << s) | (a.lo >> (64 - s));
            r.lo = a.lo << s;
        }
        return r;
    }
    u128& operator+=(u128 b) { return *this = *this + b; }
    u128& operator-=(u128 b) { return *this = *this - b; }
    u128& operator*=(uint64_t b) { return *this = b * *this; }
    friend bool operator==(u128 a, u128 b) { return a.lo == b.lo && a.hi == b.hi; }
    friend bool operator<(u128 a, u128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }
    friend bool operator>(u128 a, u128 b) { return b < a; }
    friend bool operator<=(u128 a, u128 b) { return !(b < a); }
};
#endif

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
