// The two powers the plug-ins take, x^-8 and x^0.5, correctly rounded.
//
// x^-8: with x = 2^e m, m in [1, 2), m^8 is squared up in double-double
// and inverted, for a relative error below 2^-99. A result that is normal
// and passes the rounding test is kept; any other goes to exact integer
// arithmetic: with x = M 2^(e-52), x^-8 = 2^(416-8e) / M^8, whose leading
// 55 bits come from a long division and whose remainder is never zero
// (M^8 divides no power of two unless x is one).
// x^0.5 is the IEEE square root, correctly rounded by definition, with the
// special values of pow in place of those of sqrt.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cmath>
#include <limits>

#include "crmath.h"
#include "crmath_detail.h"

namespace crmath {

using namespace detail;
using namespace tables;

namespace {

constexpr int BIG_LIMBS = 15;  // M^8 < 2^424, doubled remainders < 2^425

struct Big {
    uint32_t w[BIG_LIMBS];
};

Big big_mul(const Big& a, const Big& b)
{
    Big r{};
    for (int i = 0; i < BIG_LIMBS; ++i) {
        if (!a.w[i]) continue;
        uint64_t carry = 0;
        for (int j = 0; i + j < BIG_LIMBS; ++j) {
            const uint64_t t = static_cast<uint64_t>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
            r.w[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    return r;
}

int big_bit_length(const Big& a)
{
    for (int i = BIG_LIMBS - 1; i >= 0; --i)
        for (int b = 31; b >= 0; --b)
            if ((a.w[i] >> b) & 1) return i * 32 + b + 1;
    return 0;
}

bool big_less(const Big& a, const Big& b)
{
    for (int i = BIG_LIMBS - 1; i >= 0; --i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
    return false;
}

double pow_neg8_integer(uint64_t M, int e)
{
    Big w{};
    w.w[0] = static_cast<uint32_t>(M);
    w.w[1] = static_cast<uint32_t>(M >> 32);
    w = big_mul(w, w);
    w = big_mul(w, w);
    w = big_mul(w, w);
    const int L = big_bit_length(w);
    // q = floor(2^(L - 1 + 55) / M^8), in [2^54, 2^55)
    Big rem{};
    rem.w[(L - 1) / 32] = uint32_t{1} << ((L - 1) % 32);
    uint64_t q = 0;
    for (int step = 0; step < 55; ++step) {
        uint32_t carry = 0;
        for (int i = 0; i < BIG_LIMBS; ++i) {
            const uint32_t next = rem.w[i] >> 31;
            rem.w[i] = (rem.w[i] << 1) | carry;
            carry = next;
        }
        q <<= 1;
        if (!big_less(rem, w)) {
            uint64_t borrow = 0;
            for (int i = 0; i < BIG_LIMBS; ++i) {
                const uint64_t t = static_cast<uint64_t>(rem.w[i]) - w.w[i] - borrow;
                rem.w[i] = static_cast<uint32_t>(t);
                borrow = (t >> 32) & 1;
            }
            q |= 1;
        }
    }
    // x^-8 = (q + a nonzero fraction) 2^(416 - 8e - (L + 54))
    return round_pack(false, q << 9, 416 - 8 * e - (L + 54) - 9, true);
}

}  // namespace

namespace detail {

namespace {

// |x| positive and finite: |x| = 2^e m, m = M / 2^52 in [1, 2).
void pow_split(double x, int& e, uint64_t& M)
{
    uint64_t u = bits_of(x) & ~(uint64_t{1} << 63);
    if (u < (uint64_t{1} << 52)) {
        u = bits_of(from_bits(u) * TWO_52);  // subnormal: scale up exactly
        e = static_cast<int>(u >> 52) - 1023 - 52;
    } else {
        e = static_cast<int>(u >> 52) - 1023;
    }
    M = (u & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
}

}  // namespace

bool pow_neg8_fast(double x, double& y)
{
    int e;
    uint64_t M;
    pow_split(x, e, M);
    const int v = -8 * e;
    // 2^(v-8) < result < 2^v: normal and finite only for these v
    if (v < -1014 || v > 1023) return false;
    const double m = from_bits((M & ((uint64_t{1} << 52) - 1)) | (uint64_t{0x3FF} << 52));
    const DD m2 = two_square(m);
    DD m4 = two_square(m2.hi);
    m4 = fast_two_sum(m4.hi, m4.lo + 2.0 * (m2.hi * m2.lo));
    DD m8 = two_square(m4.hi);
    m8 = fast_two_sum(m8.hi, m8.lo + 2.0 * (m4.hi * m4.lo));
    // 1 / m^8 = q (1 + rho), rho = 1 - q m^8
    const double q = 1.0 / m8.hi;
    const DD p = two_prod(q, m8.hi);
    const double rho = ((1.0 - p.hi) - p.lo) - q * m8.lo;
    const DD r = fast_two_sum(q, q * rho);  // in (2^-8, 1]
    const double err = r.hi * POW8_EPS;
    const double up = r.hi + (r.lo + err);
    if (up != r.hi + (r.lo - err)) return false;
    y = up * pow2(v);
    return true;
}

double pow_neg8_exact(double x)
{
    int e;
    uint64_t M;
    pow_split(x, e, M);
    if (M == (uint64_t{1} << 52)) {
        // |x| = 2^e: the result 2^v is exact, or out of range
        const int v = -8 * e;
        if (v > 1023) return std::numeric_limits<double>::infinity();
        if (v < -1074) return 0.0;
        return v >= -1022 ? pow2(v) : from_bits(uint64_t{1} << (v + 1074));
    }
    return pow_neg8_integer(M, e);
}

}  // namespace detail

double pow_neg8(double x)
{
    const uint64_t u = detail::bits_of(x) & ~(uint64_t{1} << 63);  // an even power: the sign goes
    const uint64_t inf = uint64_t{0x7FF} << 52;
    if (u >= inf) return u > inf ? x + x : 0.0;
    if (u == 0) return std::numeric_limits<double>::infinity();
    if (u < (uint64_t{1023 - 128} << 52)) return std::numeric_limits<double>::infinity();  // |x| < 2^-128
    if (u >= (uint64_t{1023 + 135} << 52)) return 0.0;  // |x| >= 2^135: at most 2^-1080
    double y;
    if (detail::pow_neg8_fast(x, y)) return y;
    return detail::pow_neg8_exact(x);
}

double pow_half(double x)
{
    if (x == 0.0) return 0.0;  // +0 for -0 as well
    if (x < 0.0) {
        if (x == -std::numeric_limits<double>::infinity()) return std::numeric_limits<double>::infinity();
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::sqrt(x);  // NaN and +Inf pass through
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
