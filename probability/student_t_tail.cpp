#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "student_t_tail.h"

#include <cmath>
#include <limits>

#include "crmath.h"
#include "beta_cf_paired.h"
#include "beta_power_series.h"
#include "beta_small_b.h"
#include "gamma_half_ratio.h"
#include "normal_tail.h"
#include "probability_constants.h"
#include "two_double.h"

namespace {

// Past this t, t^2 would overflow: r = df/t^2 is formed in doubles.
constexpr double SQUARE_UP_TO = 1e150;
// Below 2^-60 the tail is 1/2 - c t with c < 0.4: 1/2 to the nearest double
// (and t^2/df could underflow).
constexpr double HALF_BELOW = 8.673617379884035e-19;  // 0x3C30000000000000
// Up to this df, 1/2 - Pr(T > t) for finite t is below 2^-55: the tail is 1/2
// to the nearest double (and a = df/2 below 2^-1024 would make 1/a overflow).
// With B(a, 1/2) >= 1/a, 1 - I_x(a, 1/2) <= a ln(4/x), x = df/(df + t^2), so
// 1/2 - Pr(T > t) <= (df/4) ln(4 (1 + t^2/df)) <= (df/4) 2166 at every double.
constexpr double HALF_UP_TO = 1e-20;
// From this df on, Pr(T > t) = Q(t) + phi(t) (t^3 + t) / (4 df), the normal
// tail and the first term of its expansion in 1/df, within 1.3e-21 relative
// (mpmath, t up to 37.5; the next term is of order t^8/df^2 against Q), past
// which both tails are below 1e-300 and decrease in t. The beta route loses
// its accuracy from df near 1e17 (at df = 1e18, t = 10 it gave 0.5 for
// 7.6e-24); at 1e16 and below it is within 1e-15.
constexpr double NORMAL_FROM = 1e16;

// The normal tail and its first term in 1/df.
double large_df_tail(double t, double df)
{
    const double q = normal_tail(t);
    const double u = std::fabs(t);
    if (!(u < NORMAL_ZERO_FROM)) return q;
    const double c = INV_SQRT_2PI * crmath::exp(-0.5 * (u * u)) * ((u * u + 1.0) * u) / (4.0 * df);
    return t > 0.0 ? q + c : q - c;
}

// Up to this w = t^2/df it is formed as a pair; beyond it x = df/t^2 to its
// last bit and ln(1 + w) = ln w.
constexpr double W_UP_TO = 1e300;
// 1 / sqrt(pi)
constexpr double INV_SQRT_PI = 0.5641895835477563;  // 0x3FE20DD750429B6D
// Pr(T > t) <= x^a / (2 sqrt(pi a y)) for t > 0 (below), and with
// ln(1 + w) > k ln 2 for w = t^2/df >= 2^k, k from the exponents alone:
// a k above this many halvings puts the tail below 2^-1076 (it rounds to 0)
// at every df above HALF_UP_TO, where 1/sqrt(pi a y) < 2^34 (y >= 1/2).
constexpr double ZERO_FROM = 1115.0;
// The same below 2^-56, where 1 - Pr(T > t) rounds to 1.
constexpr double ONE_FROM = 90.0;
// Up to this x the power series of I_x(a, 1/2) takes the place of 1 - w when
// w = I_y(1/2, a) is above SERIES_FROM (w is at most about 0.92 there, where
// 1 - w magnifies w's rounding up to 11 times).
constexpr double SERIES_UP_TO = 0.95;
constexpr double SERIES_FROM = 0.75;
// Up to this a (2^-10) a value near 1 below the switch point is formed as 1
// less its complement.
constexpr double COMPLEMENT_UP_TO = 9.765625e-4;  // 0x3F50000000000000
// beta_small_b takes ln x; a subnormal x (t^2/df beyond 2^1022) has lost
// bits, and v itself is then near enough to 1 - I_y(1/2, a).
constexpr double DBL_MIN_NORMAL = std::numeric_limits<double>::min();  // 0x0010000000000000
// Up to this a, beta_small_b takes the complement I_y(1/2, a) for x < 0.05.
constexpr double SMALL_A = 0.1;

// A lower bound of log2(t^2/df) from the exponents of t and df:
// t >= 2^et, df < 2^(ed + 1).
double log2_ratio_floor(double t, double df)
{
    const int et = static_cast<int>((crmath::bits_of(t) >> 52) & 0x7FF) - 1023;
    const int ed = static_cast<int>((crmath::bits_of(df) >> 52) & 0x7FF) - 1023;
    return static_cast<double>(2 * et - ed - 1);
}

// ln(1 + w) for w = hi + lo > 0, to about 2^-61 of itself, from the exact
// split 1 + hi = W + e and inv = 1/W (to a unit): ln W + (e + lo) / W, the
// square of the last term (below 2^-106) left out.
TwoDouble log1p_pair(TwoDouble big, double lo, double inv)
{
    const double d = (big.lo + lo) * inv;
    if (big.hi == 1.0) return crmath::two_sum(d, 0.0);
    const TwoDouble l = crmath::log_quick(big.hi);
    return td_add(crmath::two_sum(l.hi, l.lo), d);
}

// 2 Pr(T > t) for t > 0: I_x(a, 1/2) with a = df/2, x = 1/(1 + w), w = t^2/df.
// Its front factor x^a y^(1/2) / B(a, 1/2) with 1/B(a, 1/2) =
// Gamma(a + 1/2) / (Gamma(a) sqrt(pi)) = q sqrt(z) exp(sigma) / sqrt(pi) is
//   exp(sigma - a ln(1 + w)) q sqrt(z y) / sqrt(pi),
// one logarithm and one exponential, the exponent as a pair: its rounding
// is the only part of the front factor that grows with |e|.
double two_tail(double t, double df)
{
    const double a = 0.5 * df;
    BetaPoint p;
    TwoDouble l1;  // ln(1 + w)
    if (t < SQUARE_UP_TO && (t * t) / df < W_UP_TO) {
        // One division for x = 1/(1 + w); y, lam and the low part of
        // ln(1 + w) are products with it, each within a unit or two.
        const TwoDouble t2 = crmath::two_square(t);
        const TwoDouble w = td_div(t2, df);
        const TwoDouble w1 = crmath::two_sum(1.0, w.hi);
        p.x = 1.0 / w1.hi;
        p.y = w.hi * p.x;
        l1 = log1p_pair(w1, w.lo, p.x);
        // lam = a - (a + 1/2) x = (t^2 - 1) / (2 (1 + w)).
        const TwoDouble t2m1 = td_add(t2, -1.0);
        p.lam = {(t2m1.hi + t2m1.lo) * (0.5 * p.x), 0.0};
    } else {
        // t^2 or w would overflow (w > 1e300): x = df/t^2 to its last bit and
        // ln(1 + w) = 2 ln t - ln df, 1/w far below the rounding of either.
        const TwoDouble lt = crmath::log_quick(t);
        const TwoDouble ld = crmath::log_quick(df);
        l1 = td_add(crmath::two_sum(2.0 * lt.hi, -ld.hi), 2.0 * lt.lo - ld.lo);
        p.x = (df / t) / t;
        p.y = 1.0;
        p.lam = {a, 0.0};
    }
    const GammaHalfRatio g = gamma_half_ratio(a);
    const TwoDouble e = td_add(td_mul({-l1.hi, -l1.lo}, a), g.sigma);
    const double front = ((crmath::exp(e.hi) * (1.0 + e.lo)) * (g.q * std::sqrt(g.z * p.y))) * INV_SQRT_PI;
    if (p.x < (a + 1.0) / (a + 2.5)) {
        const double v = front * (beta_cf_paired(a, 0.5, p.x, p.lam) / a);
        if (v > 0.5 && a <= COMPLEMENT_UP_TO) {
            // With a small, a value near 1 is 1 less a complement I_y(1/2, a)
            // in proportion to a, and its own few units of rounding would be
            // large beside it (1/2 less 1e-17 would not round to 1/2): that
            // complement directly, from its own series of positive terms
            // (y^(1/2) / B(a, 1/2) the front factor without x^a) or, x below
            // 0.05, in proportion to a.
            double w = -1.0;
            if (p.y <= SERIES_UP_TO)
                w = ((crmath::exp(g.sigma) * (g.q * std::sqrt(g.z * p.y))) * INV_SQRT_PI) *
                    beta_power_series(0.5, a, p.y);
            else if (a <= SMALL_A && p.x >= DBL_MIN_NORMAL)
                w = beta_small_b(0.5, a, p.x);
            if (w >= 0.0 && w < 0.5) return 1.0 - w;
        }
        return v > 1.0 ? 1.0 : v;
    }
    // Above the switch point: 1 - I_y(1/2, a), the front factor the same.
    const double w = front * (beta_cf_paired(0.5, a, p.y, {-p.lam.hi, -p.lam.lo}) / 0.5);
    if (w > SERIES_FROM && p.x <= SERIES_UP_TO) {
        // I_x(a, 1/2) small as 1 - w, which would carry w's rounding
        // magnified more than three times: its own series of positive terms,
        // x^a / B(a, 1/2) the front factor without y^(1/2).
        const double v = (front / std::sqrt(p.y)) * beta_power_series(a, 0.5, p.x);
        if (v >= 0.0 && v < 0.5) return v;
    }
    return w > 1.0 ? 0.0 : 1.0 - w;
}

}  // namespace

double student_t_tail(double t, double df)
{
    if (!(df > 0.0) || t != t) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(t) < HALF_BELOW) return 0.5;
    if (df >= NORMAL_FROM) return large_df_tail(t, df);
    if (std::isinf(t)) return t > 0.0 ? 0.0 : 1.0;
    if (df <= HALF_UP_TO) return 0.5;
    const double u = std::fabs(t);
    // Pr(T > u) <= x^a / (2 sqrt(pi a y)) from I_x(a, 1/2) = x^a S / B(a, 1/2),
    // S = sum of (1/2)_j x^j / (j! (a + j)) <= 1 / (a sqrt(y)), and
    // Gamma(a + 1/2) / Gamma(a) <= sqrt(a): settled without a logarithm.
    const double bound = (0.5 * df) * log2_ratio_floor(u, df);
    if (t < 0.0) return bound > ONE_FROM ? 1.0 : 1.0 - 0.5 * two_tail(u, df);
    return bound > ZERO_FROM ? 0.0 : 0.5 * two_tail(u, df);
}

NUMTBX_FP_STRICT_END
