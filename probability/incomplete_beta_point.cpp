#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "incomplete_beta_point.h"

#include "beta_cf_paired.h"
#include "beta_front.h"
#include "beta_power_series.h"
#include "beta_small_b.h"
#include "beta_temme.h"
#include "crmath.h"
#include "crmath_bits.h"
#include "probability_constants.h"
#include "two_double.h"

namespace {

// Where exp(e) times the largest the rest can be (pref (a + b + 2) / a,
// with a margin of 100 for the fraction) is below the least subnormal,
// the value is 0 without the fraction.
constexpr double UNDERFLOW_FROM = -760.0;
constexpr double CHECK_BELOW = -700.0;
// Above the switch point, I_y(b, a) below e^-40 < 2^-56 leaves 1 - I_y(b, a)
// = 1 when rounded.
constexpr double ONE_FROM = -40.0;
constexpr double SERIES_UP_TO = 0.95;
constexpr double SMALL_B = 0.1;
constexpr double SMALL_B_AY = 1.5;
// Past the switch point with b below 1, a y < a (b + 1) / (a + b + 2) < 2:
// beta_small_b's series is short and its two parts cancel little.
constexpr double SMALL_B_PAST_BELOW = 1.0;
constexpr double SMALL_B_PAST_AY = 2.0;
// ln 2 / 2.
constexpr double HALF_LN2 = 0.34657359027997264;  // 0x3FD62E42FEFA39EF

// Both shapes up to 2^-30: the limit form of the two small shapes,
//   I_x(a, b) = (b x^a + a (1 - y^b)) / (a + b),
// from B_x(a, b) = x^a / a + (1 - y^b) / b + R with |R| <= (pi^2/6)(a + b)
// and 1 / B(a, b) = (a b / (a + b)) (1 + O(a b)): relative error below 3.3
// max(a, b)^2 / x^a, under 1e-17 (a |ln x| <= 745 a keeps x^a near 1).
constexpr double BOTH_SMALL = 9.313225746154785e-10;  // 0x3E10000000000000, 2^-30
// One shape below 2^-84, the other above 2^-30: the small one is raised by
// a power of two to q0 in [2^-85, 2^-84), where the front factor and the
// fraction are far from the subnormals, and the part of I in proportion to
// it is scaled back. That part, I_y(b, a) for a small a and I_x(a, b) for a
// small b, divided by the shape, changes with it by a relative q0 (|psi| of
// the other shape + |ln x| + |ln y|) <= 2^-84 (2^30 + 1500) < 2^-53.
constexpr double SCALED_BELOW = 5.169878828456423e-26;  // 0x3AB0000000000000, 2^-84
constexpr double SCALED_FROM = 2.5849394142282115e-26;  // 0x3AA0000000000000, 2^-85
constexpr double TWO_32 = 4294967296.0;                 // 0x41F0000000000000
// Both shapes below 2^-900: the last division is taken at shapes 2^600
// times larger, exactly, so that no subnormal rounding enters it.
constexpr double RAISE_BELOW = 1.1754943508222875e-271;  // 2^-900, 0x07B0000000000000
constexpr double RAISE = 4.149515568880993e+180;         // 2^600, 0x6570000000000000

double both_small(double a, double b, const BetaPoint& p)
{
    const double xa = crmath::exp(p.alnx.hi);
    const double w = -crmath::expm1(p.blny.hi);  // 1 - y^b
    double as = a, bs = b;
    if (a + b < RAISE_BELOW) {
        as = a * RAISE;
        bs = b * RAISE;
    }
    return (bs * xa + as * w) / (as + bs);
}

// k with q 2^k in [2^-85, 2^-84), for 0 < q < 2^-84: each step is exact.
int raise_exponent(double q)
{
    int k = 0;
    while (q * TWO_32 < SCALED_BELOW) {
        q = q * TWO_32;
        k += 32;
    }
    while (q < SCALED_FROM) {
        q = q * 2.0;
        ++k;
    }
    return k;
}

TwoDouble scaled(TwoDouble v, double s)
{
    return {v.hi * s, v.lo * s};
}

// An upper bound of log2 z for a positive z from its exponent alone:
// log2 z < k + 1 for z = m 2^k, 1 <= m < 2 (+Inf and NaN give 1025).
double log2_ceiling(double z)
{
    return static_cast<double>(static_cast<int>((crmath::bits_of(z) >> 52) & 0x7FF) - 1022);
}

// An upper bound of ln I_x(a, b) below the switch point for a, b >= 10,
// with no logarithm taken. I = front F / a with F = 2F1(a + b, 1; a + 1; x),
// a series whose terms fall by at most max(x, (a + b) x / (a + 1)) each,
// so that F < a + b + 2 below the switch point; front = pref exp(e) with
// e = a L(-lam/a) + b L(lam/b) + mu (beta_front.h), L(u) = ln(1 + u) - u <=
// -3u^2 / (6 + 4u) for every u > -1 (the difference of the two sides is 0
// at u = 0 and its derivative is 4u^3 / ((6 + 4u)^2 (1 + u))), and
// 0 < mu < mu(a + b) < 1 / (12 (a + b)). With 6a - 4 lam = 2a + 4(a + b)x
// and 6b + 4 lam = 2b + 4(a + b)y:
//   ln I < -3 lam^2 (1/(2a + 4(a + b)x) + 1/(2b + 4(a + b)y)) + 1/(12(a + b))
//          + ln(pref (a + b + 2) / a).
// Its roundings are a few units in the last place of terms that are either
// far below the thresholds or small, beside margins of several units.
double log_bound(double a, double b, const BetaPoint& p)
{
    const double s = a + b;
    const double l = p.lam.hi;
    const double e = -(3.0 * (l * l)) * (1.0 / (2.0 * a + 4.0 * (s * p.x)) + 1.0 / (2.0 * b + 4.0 * (s * p.y))) +
        1.0 / (12.0 * s);
    const double r = (s + 2.0) / a;
    const double z2 = ((a * INV_2PI) * (b / s)) * (r * r);  // (pref (a + b + 2) / a)^2
    return e + HALF_LN2 * log2_ceiling(z2);
}

// pref exp(e) as the front factor carries it.
double front_value(double pref, TwoDouble e)
{
    return (pref * crmath::exp(e.hi)) * (1.0 + e.lo);
}

// I_x(a, b) as its power series, for b below 1: x^a / B(a, b), the front
// factor f of the point without its b ln y, times the series.
double series_tail(double a, double b, double x, const FrontFactor& f, TwoDouble blny)
{
    return front_value(f.pref, td_add(f.e, {-blny.hi, -blny.lo})) * beta_power_series(a, b, x);
}

// I_x(a, b) for x below the switch point, f its front factor.
double lower_tail(double a, double b, const BetaPoint& p, const FrontFactor& f)
{
    if (f.e.hi < CHECK_BELOW && f.e.hi + crmath::log(f.pref * (((a + b) + 2.0) / a)) < UNDERFLOW_FROM) return 0.0;
    const double cf = beta_cf_paired(a, b, p.x, p.lam);
    const double v = front_value(f.pref, f.e) * (cf / a);
    // A value near 1 carries its few units of rounding above 1 too.
    return v > 1.0 ? 1.0 : v;
}

double general_point(double a, double b, const BetaPoint& p);

}  // namespace

double incomplete_beta_point(double a, double b, const BetaPoint& p)
{
    if (a <= BOTH_SMALL && b <= BOTH_SMALL) return both_small(a, b, p);
    if (a < SCALED_BELOW && b > BOTH_SMALL) {
        // 1 - I_y(b, a), I_y(b, a) in proportion to a: at most 2^-53 (1490 +
        // 2/b) of 1.
        const int k = raise_exponent(a);
        const double a0 = a * crmath::pow2(k);
        BetaPoint q = p;
        q.alnx = scaled(p.alnx, crmath::pow2(k));
        q.lam = td_add(p.lam, crmath::two_prod(a0 - a, p.y));  // a0 - (a0 + b) x
        return 1.0 - general_point(b, a0, swapped(q)) * crmath::pow2(-k);
    }
    if (b < SCALED_BELOW && a > BOTH_SMALL) {
        const int k = raise_exponent(b);
        const double b0 = b * crmath::pow2(k);
        BetaPoint q = p;
        q.blny = scaled(p.blny, crmath::pow2(k));
        q.lam = td_add(p.lam, crmath::two_prod(-(b0 - b), p.x));  // a - (a + b0) x
        return general_point(a, b0, q) * crmath::pow2(-k);
    }
    return general_point(a, b, p);
}

namespace {

double general_point(double a, double b, const BetaPoint& p)
{
    if (a >= BETA_TEMME_FROM && b >= BETA_TEMME_FROM) return beta_temme(a, b, p);
    const bool stirling = a >= BETA_STIRLING_FROM && b >= BETA_STIRLING_FROM;
    if (p.x < (a + 1.0) / ((a + b) + 2.0)) {
        if (stirling && log_bound(a, b, p) < UNDERFLOW_FROM) return 0.0;
        const FrontFactor f = beta_front(a, b, p);
        const double v = lower_tail(a, b, p, f);
        // The mirror of the branches below: with a below 1, a value near 1
        // carries its front factor's rounding, of order |ln a| units, where
        // its complement I_y(b, a) comes from the same series of positive
        // terms (y^b / B(a, b) the front factor without x^a) or, x below
        // 0.05, in proportion to a.
        if (v > 0.5 && a < 1.0 && p.y <= SERIES_UP_TO) {
            const double w = series_tail(b, a, p.y, f, p.alnx);
            if (w >= 0.0 && w < 0.5) return 1.0 - w;
        }
        if (v > 0.5 && a <= SMALL_B && p.y > SERIES_UP_TO && b * p.x <= SMALL_B_AY) {
            const double w = beta_small_b(b, a, p.x);
            if (w >= 0.0 && w < 0.5) return 1.0 - w;
        }
        return v;
    }
    const BetaPoint q = swapped(p);
    if (stirling && log_bound(b, a, q) < ONE_FROM) return 1.0;
    // The front factor is the same for I_x(a, b) and I_y(b, a).
    const FrontFactor f = beta_front(b, a, q);
    const double w = lower_tail(b, a, q, f);
    // Past the switch point with b below 1, I_x(a, b) is small when w is
    // near 1, and 1 - w would carry w's rounding magnified; the series of
    // I_x(a, b) itself has only positive terms there and is short enough
    // up to x = 0.95. x^a / B(a, b) is the front factor without y^b.
    if (w > 0.5 && b < 1.0 && p.x <= SERIES_UP_TO) {
        const double v = series_tail(a, b, p.x, f, p.blny);
        if (v >= 0.0 && v < 0.5) return v;
    }
    // Beyond x = 0.95 that series grows long; there I_x(a, b) comes from
    // T0 = y^b Gamma(a + b) / (Gamma(a) Gamma(1 + b)) and its own series in y,
    // 1 - T0 formed from ln T0 without the large terms it cancels.
    if (w > 0.5 && b < SMALL_B_PAST_BELOW && p.x > SERIES_UP_TO && a * p.y <= SMALL_B_PAST_AY) {
        const double v = beta_small_b(a, b, p.y);
        if (v >= 0.0 && v < 0.5) return v;
    }
    return 1.0 - w;
}

}  // namespace

NUMTBX_FP_STRICT_END
