// N / D rounded once to the nearest double (ties to even), for integers
// 0 < N < D < 3 * 2^72: no intermediate rounding reaches the result.
#pragma once

#include <cstring>

#include "wideInt.h"

namespace roundedDetail {

using i128 = __int128;
constexpr uint64_t LOW = uint64_t{1} << 52;  // the least 53-bit significand
constexpr uint64_t HIGH = uint64_t{1} << 53;
constexpr int BIAS = 1075;                     // a double M * 2^-t has exponent field 1075 - t

}  // namespace roundedDetail

// From a guess within a few units in the last place of
// N / D: guess = M * 2^-t (M of 53 bits) moves one double at a time until
// the residual r = N * 2^t - M * D lies within half a unit, |2r| <= D, or
// for M = 2^52, whose lower neighbour is half as far, -D <= 4r. Every
// product stays below 3 * 2^125 and cannot wrap.
inline double roundedQuotientNear(u128 n, u128 d, double guess)
{
    using namespace roundedDetail;
    uint64_t bits;
    std::memcpy(&bits, &guess, sizeof bits);
    int t = BIAS - static_cast<int>(bits >> 52);
    uint64_t m = (bits & (LOW - 1)) | LOW;
    const i128 sd = static_cast<i128>(d);
    i128 r = static_cast<i128>(n << t) - static_cast<i128>(static_cast<u128>(m) * d);
    for (;;) {
        if (2 * r > sd || (2 * r == sd && (m & 1))) {
            r -= sd;
            if (++m == HIGH) {  // 2^53 * 2^-t = 2^52 * 2^-(t-1)
                m = LOW;
                --t;
                r /= 2;
            }
        } else if (m == LOW ? 4 * r < -sd : 2 * r < -sd || (2 * r == -sd && (m & 1))) {
            if (m == LOW) {  // down to (2^53 - 1) * 2^-(t+1)
                m = HIGH - 1;
                ++t;
                r = 2 * r + sd;
            } else {
                --m;
                r += sd;
            }
        } else {
            break;
        }
    }
    bits = (static_cast<uint64_t>(BIAS - t) << 52) | (m - LOW);
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
