// N / D rounded once to the nearest double (ties to even), for integers
// 0 < N < D < 3 * 2^72: no intermediate rounding reaches the result.
#pragma once

#include <cstring>

#include "wide_int.h"

namespace roundedDetail {

constexpr uint64_t LOW = uint64_t{1} << 52;  // the least 53-bit significand
constexpr uint64_t HIGH = uint64_t{1} << 53;
constexpr int BIAS = 1075;                     // a double M * 2^-t has exponent field 1075 - t

}  // namespace roundedDetail

// From a guess within a few units in the last place of N / D: guess =
// M * 2^-t (M of 53 bits) moves one double at a time until N / D lies
// within half a unit of it: 2 N 2^t within (2M - 1) D .. (2M + 1) D, or for
// M = 2^52, whose lower neighbour is half as far, 4 N 2^t from (4M - 1) D;
// a value on a bound goes to the even M. Every product stays below
// 2^54 * 3 * 2^72 < 2^128 and cannot wrap.
inline double roundedQuotientNear(u128 n, u128 d, double guess)
{
    using namespace roundedDetail;
    uint64_t bits;
    std::memcpy(&bits, &guess, sizeof bits);
    int t = BIAS - static_cast<int>(bits >> 52);
    uint64_t m = (bits & (LOW - 1)) | LOW;
    for (;;) {
        const u128 twice = n << (t + 1);   // 2 N 2^t
        const u128 md2 = (m * d) << 1;     // 2 M D
        const u128 above = md2 + d;
        if (twice > above || (twice == above && (m & 1))) {
            if (++m == HIGH) {  // 2^53 * 2^-t = 2^52 * 2^-(t-1)
                m = LOW;
                --t;
            }
            continue;
        }
        if (m == LOW) {
            if ((twice << 1) + d < (md2 << 1)) {  // down to (2^53 - 1) * 2^-(t+1)
                m = HIGH - 1;
                ++t;
                continue;
            }
        } else if (twice + d < md2 || (twice + d == md2 && (m & 1))) {
            --m;
            continue;
        }
        break;
    }
    bits = (static_cast<uint64_t>(BIAS - t) << 52) | (m - LOW);
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
