#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "student_t_tail.h"

#include <cmath>
#include <limits>

#include "crmath.h"
#include "incomplete_beta_point.h"
#include "normal_tail.h"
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
// 1/sqrt(2 pi)
constexpr double INV_SQRT_2PI = 0.3989422804014327;  // 0x3FD9884533D43651
// Past this |t|, phi(t) is 0 in doubles (and t^3 could overflow).
constexpr double PHI_ZERO_FROM = 40.0;

// The normal tail and its first term in 1/df.
double large_df_tail(double t, double df)
{
    const double q = normal_tail(t);
    const double u = std::fabs(t);
    if (!(u < PHI_ZERO_FROM)) return q;
    const double c = INV_SQRT_2PI * crmath::exp(-0.5 * (u * u)) * ((u * u + 1.0) * u) / (4.0 * df);
    return t > 0.0 ? q + c : q - c;
}

// 2 Pr(T > t) for t > 0.
double two_tail(double t, double df)
{
    const double a = 0.5 * df;
    BetaPoint p;
    if (t < SQUARE_UP_TO && t * t <= df) {
        const TwoDouble t2 = td_square(t);
        const TwoDouble w = td_div(t2, df);
        const TwoDouble w1 = td_add(w, 1.0);  // 1 + w
        const TwoDouble l1 = td_log1p(w);
        const TwoDouble lw = td_add(td_log(w.hi), w.lo / w.hi);
        p.x = 1.0 / w1.hi;
        p.y = w.hi / w1.hi;
        p.alnx = td_mul({-l1.hi, -l1.lo}, a);
        p.blny = td_mul(td_add(lw, {-l1.hi, -l1.lo}), 0.5);
        p.lam = td_div(td_add(t2, -1.0), td_mul(w1, 2.0));
    } else {
        TwoDouble r, t2m1_over_t2, lr;
        if (t < SQUARE_UP_TO) {
            const TwoDouble t2 = td_square(t);
            r = td_div({df, 0.0}, t2);
            t2m1_over_t2 = td_div(td_add(t2, -1.0), t2);
            lr = td_add(td_log(r.hi), r.lo / r.hi);
        } else {
            // r may underflow; its logarithm is taken from df and t.
            r = {(df / t) / t, 0.0};
            t2m1_over_t2 = {1.0, 0.0};
            const TwoDouble lt = td_log(t);
            lr = td_add(td_log(df), {-2.0 * lt.hi, -2.0 * lt.lo});
        }
        const TwoDouble r1 = td_add(r, 1.0);  // 1 + r
        const TwoDouble l1 = td_log1p(r);
        p.x = r.hi / r1.hi;
        p.y = 1.0 / r1.hi;
        p.alnx = td_mul(td_add(lr, {-l1.hi, -l1.lo}), a);
        p.blny = td_mul({-l1.hi, -l1.lo}, 0.5);
        p.lam = td_div(td_mul(t2m1_over_t2, a), r1);
    }
    return incomplete_beta_point(a, 0.5, p);
}

}  // namespace

double student_t_tail(double t, double df)
{
    if (!(df > 0.0) || t != t) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(t) < HALF_BELOW) return 0.5;
    if (df >= NORMAL_FROM) return large_df_tail(t, df);
    if (std::isinf(t)) return t > 0.0 ? 0.0 : 1.0;
    if (df <= HALF_UP_TO) return 0.5;
    if (t < 0.0) return 1.0 - 0.5 * two_tail(-t, df);
    return 0.5 * two_tail(t, df);
}

NUMTBX_FP_STRICT_END
