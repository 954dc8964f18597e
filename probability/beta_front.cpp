#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_front.h"

#include <cmath>

#include "log1pmx.h"
#include "log_gamma_small.h"
#include "probability_constants.h"
#include "stirling_tail.h"
#include "two_double.h"

namespace {

constexpr double SERIES_UP_TO = 8.0;
constexpr double PAIR_SERIES_UP_TO = 9.5367431640625e-07;  // 2^-20, 0x3EB0000000000000

// s L(u) with u = -t / s, that is s ln(1 + u) + t, for t = lam (s = a) or
// t = -lam (s = b). Where s L(u) is small (s u^2 <= 8, |s L(u)| below 4) the
// series in doubles is exact enough; further out the logarithm is taken of
// 1 + u = (s - t) / s formed as a pair and summed as pairs, so that neither
// u near -1 nor a sum of hundreds (a value near the end of the double range)
// costs accuracy.
TwoDouble scaled_l(double s, TwoDouble t)
{
    const double u = -(t.hi + t.lo) / s;
    if (s * (u * u) <= SERIES_UP_TO && std::fabs(u) <= 0.5) return crmath::two_prod(s, log1pmx(u));
    if (std::fabs(u) <= PAIR_SERIES_UP_TO) {
        // 1 + u rounds to 1 or nearly so (shapes beyond 1e12 near the mean):
        // -s u^2/2 from u as a pair, then s u^3 (1/3 - u/4 + u^2/5 - u^3/6),
        // the next term below 2^-80 of s u^2.
        const TwoDouble uu = td_div({-t.hi, -t.lo}, s);
        const TwoDouble u2 = td_add(crmath::two_square(uu.hi), 2.0 * (uu.hi * uu.lo));
        const TwoDouble su2 = td_mul(u2, s);
        const double v = uu.hi;
        const double rest = (su2.hi * v) * (1.0 / 3.0 + v * (-0.25 + v * (0.2 - v / 6.0)));
        return td_add({-0.5 * su2.hi, -0.5 * su2.lo}, rest);
    }
    const TwoDouble r = td_div(td_add(crmath::two_sum(s, -t.hi), -t.lo), s);
    const TwoDouble lnr = td_add(crmath::log_pair(r.hi), r.lo / r.hi);
    return td_add(td_mul(lnr, s), t);
}

}  // namespace

TwoDouble beta_scaled_l(double s, TwoDouble t)
{
    return scaled_l(s, t);
}

FrontFactor beta_front(double a, double b, const BetaPoint& p)
{
    if (a >= BETA_STIRLING_FROM && b >= BETA_STIRLING_FROM) {
        const double s = a + b;
        const TwoDouble ta = scaled_l(a, p.lam);
        const TwoDouble tb = scaled_l(b, {-p.lam.hi, -p.lam.lo});
        const double mu = (stirling_tail(s) - stirling_tail(a)) - stirling_tail(b);
        const double pref = std::sqrt((a * INV_2PI) * (b / s));
        return {pref, td_add(td_add(ta, tb), mu)};
    }
    if (a >= BETA_STIRLING_FROM || b >= BETA_STIRLING_FROM) {
        const bool a_large = a >= b;
        const double big = a_large ? a : b;
        const double q = a_large ? b : a;
        const TwoDouble big_term = a_large ? p.alnx : p.blny;
        const TwoDouble q_term = a_large ? p.blny : p.alnx;
        const double s = big + q;
        const double u = q / big;
        const double rest = ((big - 0.5) * log1pmx(u) - 0.5 * u) +
            (stirling_tail(s) - stirling_tail(big));
        TwoDouble e = td_add(td_add(big_term, q_term), td_mul(crmath::log_pair(s), q));
        const TwoDouble lg = log_gamma_small(q);
        e = td_add(e, {-lg.hi, -lg.lo});
        return {1.0, td_add(e, rest)};
    }
    const TwoDouble ga = log_gamma_small(a);
    const TwoDouble gb = log_gamma_small(b);
    TwoDouble e = td_add(td_add(p.alnx, p.blny), log_gamma_small(a + b));
    e = td_add(e, {-ga.hi, -ga.lo});
    return {1.0, td_add(e, {-gb.hi, -gb.lo})};
}

NUMTBX_FP_STRICT_END
