// ln x for binary64, correctly rounded.
//
// x = 2^e m with m in [1, 2). The nearest 1 + i/1024 to m picks a cell and
// its r = R / 2^11 close to 1/m, so that z = m r - 1 is small (|z| < 2^-10)
// and, with M and R integers, exactly the double (M R - 2^63) / 2^63. Then
//   ln x = E ln 2 + T + ln(1 + z),  T = -ln r  (E = e),
// or, in the cells from just below sqrt 2 up, T = -ln(2 r) and E = e + 1,
// so that x near 1 from below meets no cancellation.
// A quick try in doubles keeps its result when both ends of its error bound
// (2^-60) round alike; then a sum in double-double with a relative error
// below 2^-90 + 2^-50 z^2 does the same (all but a few inputs in 10^5 end
// there). The others go to a 224-bit fixed-point evaluation, far below the
// closeness of the hardest binary64 cases.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <limits>

#include "crmath.h"
#include "crmath_detail.h"

namespace crmath {

using namespace detail;
using namespace tables;

namespace detail {

namespace {

// x positive, finite and normal once scaled: x = 2^e M / 2^52.
struct LogSplit {
    int E, cell;
    int64_t d;  // z = d / 2^63, |d| < 2^53
};

CRMATH_INLINE LogSplit log_split(double x)
{
    uint64_t u = bits_of(x);
    int e;
    if (u < (uint64_t{1} << 52)) {
        u = bits_of(x * TWO_52);  // subnormal: scale up exactly
        e = static_cast<int>(u >> 52) - 1023 - 52;
    } else {
        e = static_cast<int>(u >> 52) - 1023;
    }
    const uint64_t M = (u & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // the nearest 1 + i/1024: cell i in [0, 1024]
    const int cell = static_cast<int>((((M >> (52 - LOG_BITS - 1)) + 1) >> 1) - (uint64_t{1} << LOG_BITS));
    // M R < 2^64, and M R - 2^63 = z 2^63 is below 2^53 in magnitude
    return {e + (cell >= LOG_SPLIT ? 1 : 0), cell, to_signed(M * LOG_R[cell] - (uint64_t{1} << 63))};
}

// Double-double throughout: r.hi + r.lo within (2^-90 + 2^-50 z^2) |ln x|.
CRMATH_INLINE DD log_dd_sum(const LogSplit& s, double& z2hi)
{
    const double zh = static_cast<double>(s.d) * TWO_M63;  // exact
    const DD z2 = two_square(zh);
    const double ed = s.E;
    const DD s1 = fast_two_sum(ed * LN2_HI, LOG_T[s.cell][0]);  // |E ln 2| > |T| unless E = 0
    // s1.hi is 0 or larger than |z|, and z^2/2 far below |s2.hi|
    const DD s2 = fast_two_sum(s1.hi, zh);
    const DD s3 = fast_two_sum(s2.hi, -0.5 * z2.hi);
    const double poly = (zh * z2.hi) *
        ((LOG_C3 + zh * LOG_C4) + z2.hi * ((LOG_C5 + zh * LOG_C6) + z2.hi * LOG_C7));
    const double low = s1.lo + s2.lo + s3.lo + (((ed * LN2_LO + LOG_T[s.cell][1]) - 0.5 * z2.lo) + poly);
    z2hi = z2.hi;
    return fast_two_sum(s3.hi, low);
}

// The same sum, with the rounding test at 2^-90 + 2^-50 z^2.
CRMATH_RARE bool log_dd(const LogSplit& s, double& y)
{
    double z2hi;
    const DD r = log_dd_sum(s, z2hi);
    const double err = r.hi * (LOG_EPS + LOG_EPS_Z2 * z2hi);
    y = r.hi + (r.lo + err);
    return y == r.hi + (r.lo - err);
}

// The quick try: u.hi + low within 2^-61 |ln x|.
CRMATH_INLINE DD log_quick_sum(const LogSplit& s)
{
    // A quick try first: only the sums that carry E ln 2 + T + z are exact;
    // z^2/2 and beyond are plain doubles, up to z^6, for an error below 2^-61.
    const double zh = static_cast<double>(s.d) * TWO_M63;  // exact
    const double ed = s.E;
    const DD t = fast_two_sum(ed * LN2_HI, LOG_T[s.cell][0]);
    const DD u = fast_two_sum(t.hi, zh);
    const double z2 = zh * zh;
    const double z4 = z2 * z2;
    const double a = (t.lo + u.lo) + (ed * LN2_LO + LOG_T[s.cell][1]);
    const double low = (a + z2 * (-0.5 + zh * LOG_C3)) + z4 * ((LOG_C4 + zh * LOG_C5) + z2 * LOG_C6);
    return {u.hi, low};
}

CRMATH_INLINE bool log_fast_path(double x, double& y)
{
    const LogSplit s = log_split(x);
    const DD q = log_quick_sum(s);
    // q.hi + q.lo carries the result; the bound also covers rounding q.lo +- err
    const double err = q.hi * QUICK_EPS;
    y = q.hi + (q.lo + err);
    if (y == q.hi + (q.lo - err)) return true;
    return log_dd(s, y);
}

}  // namespace

bool log_fast(double x, double& y)
{
    return log_fast_path(x, y);
}

// ln(w + t) in 224-bit fixed point, w positive, normal and finite, |t| at
// most half a unit of w (the exact pair 1 + x of log1p; t = 0 for log).
// With w = 2^e M / 2^52 in its cell, (w + t) r / 2^e - 1 = z + t R / 2^(11 + e):
// the second term, t = +-T 2^f with T an integer of 53 bits, is placed on the
// grid of 2^-224 exactly, or cut below it where w is large (then it lies far
// below the result's last bit), and the series runs on the sum.
double log_accurate_pair(double w, double t)
{
    const LogSplit s = log_split(w);
    Fixed z = fx_from_int(s.d, FRAC_BITS - 63);
    if (t != 0.0) {
        const uint64_t ut = bits_of(t);
        const int f = static_cast<int>((ut >> 52) & 0x7FF) - 1075;  // t normal: |t| >= 2^-160
        const int e = static_cast<int>(bits_of(w) >> 52) - 1023;
        uint64_t T = (ut & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
        int shift = f - 11 - e + FRAC_BITS;
        if (shift < 0) {
            T = -shift >= 64 ? 0 : T >> -shift;
            shift = 0;
        }
        const int64_t v = (ut >> 63) ? -static_cast<int64_t>(T) : static_cast<int64_t>(T);
        z = fx_add(z, fx_mul_int(fx_from_int(v, shift), LOG_R[s.cell]));
    }
    Fixed sum = z;
    Fixed power = z;
    for (uint32_t n = 2; n < 40; ++n) {
        power = fx_mul(power, z);
        if (fx_is_zero(power)) break;
        const Fixed term = fx_div_u32(power, n);
        sum = (n & 1) ? fx_add(sum, term) : fx_sub(sum, term);
    }
    sum = fx_add(sum, fx_load(LOG_T_FX[s.cell]));
    sum = fx_add(sum, fx_mul_int(fx_load(LN2_FX), s.E));
    return fx_to_double(sum, 0);
}

double log_accurate(double x)
{
    return log_accurate_pair(x, 0.0);
}

}  // namespace detail

TwoDouble log_pair(double x)
{
    double z2hi;
    return detail::log_dd_sum(detail::log_split(x), z2hi);
}

TwoDouble log_quick(double x)
{
    return detail::log_quick_sum(detail::log_split(x));
}

double log(double x)
{
    const uint64_t u = detail::bits_of(x);
    // Not a positive normal number: zero, subnormal, negative, Inf or NaN.
    if (u - (uint64_t{1} << 52) >= (uint64_t{0x7FE} << 52)) {
        if (x != x) return x + x;
        if (x == 0.0) return -std::numeric_limits<double>::infinity();
        if (u >> 63) return std::numeric_limits<double>::quiet_NaN();
        if (u == (uint64_t{0x7FF} << 52)) return x;
    }
    double y;
    if (detail::log_fast_path(x, y)) return y;
    return detail::log_accurate(x);
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
