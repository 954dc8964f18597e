#include "roundedQuotient.h"

#include <cmath>

namespace {

constexpr uint64_t LOW = uint64_t{1} << 52;   // the least 53-bit significand
constexpr uint64_t HIGH = uint64_t{1} << 53;

}  // namespace

// A candidate M * 2^-t from the rounded conversions, then moved by whole
// units until N / D lies within half a unit of it. The comparisons scale by
// 2^(t+1) (2^(t+2) below M = 2^52, where the lower neighbour is half as far):
// N * 2^(t+1) is about 2 * M * D < 2^54 * 3 * 2^72 < 2^128, so nothing wraps.
double roundedQuotient(u128 n, u128 d)
{
    if (n == 0) return 0.0;
    int e = 0;
    const double f = std::frexp(static_cast<double>(n) / static_cast<double>(d), &e);
    uint64_t m = static_cast<uint64_t>(std::ldexp(f, 53));
    int t = 53 - e;
    for (;;) {
        const u128 md = static_cast<u128>(m) * d;
        const u128 twice = n << (t + 1);
        const u128 above = 2 * md + d;  // (2M + 1) D: the midpoint to M + 1
        if (twice > above || (twice == above && (m & 1))) {
            if (++m == HIGH) {
                m = LOW;
                --t;
            }
            continue;
        }
        const bool down = m == LOW ? (n << (t + 2)) < 4 * md - d
                                   : twice < 2 * md - d || (twice == 2 * md - d && (m & 1));
        if (down) {
            if (--m < LOW) {
                m = HIGH - 1;
                ++t;
            }
            continue;
        }
        return std::ldexp(static_cast<double>(m), -t);
    }
}
