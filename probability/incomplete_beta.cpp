#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "incomplete_beta.h"

#include <cmath>
#include <limits>

#include "beta_front.h"
#include "crmath.h"
#include "incomplete_beta_point.h"
#include "probability_constants.h"
#include "two_double.h"

namespace {

// Integer shapes up to this take the binomial sum.
constexpr double BINOMIAL_UP_TO = 20.0;
constexpr int BINOMIAL_SIZE = 20;

TwoDouble pair_mul(TwoDouble u, TwoDouble v)
{
    const TwoDouble p = crmath::two_prod(u.hi, v.hi);
    return crmath::two_sum(p.hi, p.lo + (u.hi * v.lo + u.lo * v.hi));
}

// I_x(a, b) for integers a, b <= 20: with n = a + b - 1,
//   I = sum over j = a ... n of C(n, j) x^j y^(n - j),
// every term positive, the powers and the sum as pairs (y = 1 - x exact as
// a pair), so that the one rounding of the result leaves it within about
// half a unit in the last place. C(n, j) <= C(39, 19) is an exact double.
double binomial_sum(double x, int a, int b)
{
    const int n = a + b - 1;
    const TwoDouble xs{x, 0.0};
    const TwoDouble ys = crmath::two_sum(1.0, -x);
    TwoDouble xp{1.0, 0.0};
    for (int j = 0; j < a; ++j) xp = pair_mul(xp, xs);  // x^a
    TwoDouble yp[BINOMIAL_SIZE];                           // y^k, k = 0 ... b - 1
    yp[0] = {1.0, 0.0};
    for (int k = 1; k < b; ++k) yp[k] = pair_mul(yp[k - 1], ys);
    double c = 1.0;  // C(n, a)
    for (int j = 1; j <= a; ++j) c = c * (n - a + j) / j;
    TwoDouble sum{0.0, 0.0};
    for (int j = a; j <= n; ++j) {
        sum = td_add(sum, td_mul(pair_mul(xp, yp[n - j]), c));
        xp = pair_mul(xp, xs);
        c = c * (n - j) / (j + 1);
    }
    return sum.hi + sum.lo;
}


}  // namespace

double incomplete_beta(double x, double a, double b)
{
    // NaN arguments fail every test below.
    if (!(x >= 0.0 && x <= 1.0 && a > 0.0 && b > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return 0.0;
    if (x == 1.0) return 1.0;
    if (std::isinf(a) || std::isinf(b)) {
        if (std::isinf(a) && std::isinf(b)) return std::numeric_limits<double>::quiet_NaN();
        return std::isinf(a) ? 0.0 : 1.0;
    }
    // Equal shapes are symmetric about 1/2: I_(1/2)(a, a) = 1/2 exactly.
    if (x == 0.5 && a == b) return 0.5;
    // A shape of 1 has the closed forms I_x(a, 1) = x^a and I_x(1, b) =
    // 1 - y^b, from the logarithm as a pair: within one unit in the last place.
    if (b == 1.0) {
        if (a == 1.0) return x;
        const TwoDouble l = td_mul(crmath::log_pair(x), a);
        const double e = crmath::exp(l.hi);
        return e + e * l.lo;
    }
    if (a == 1.0) {
        const TwoDouble l = td_mul(x < 0.5 ? td_log1p({-x, 0.0}) : crmath::log_pair(1.0 - x), b);
        return -crmath::expm1(l.hi) - crmath::exp(l.hi) * l.lo;
    }
    if (a <= BINOMIAL_UP_TO && b <= BINOMIAL_UP_TO && a == std::floor(a) && b == std::floor(b))
        return binomial_sum(x, static_cast<int>(a), static_cast<int>(b));
    // x is exact, and so is y = 1 - x from x = 1/2 on; below, y is rounded
    // and ln y and lam come from x: ln y = ln(1 - x) from the pair 1 - x,
    // which is y itself from 1/2 on.
    const double y = 1.0 - x;
    // a ln x and b ln y enter the front factor only where a shape is below
    // BETA_STIRLING_FROM; the logarithms are not taken otherwise.
    TwoDouble alnx{0.0, 0.0}, blny{0.0, 0.0};
    if (a < BETA_STIRLING_FROM || b < BETA_STIRLING_FROM) {
        alnx = td_mul(crmath::log_pair(x), a);
        blny = td_mul(td_log1p({-x, 0.0}), b);
    }
    // The exact products below split their factors (times 2^27 + 1): from
    // a + b = 2^996 on, lam is formed at shapes 2^-100 times as large and
    // scaled back, both exactly.
    const bool huge = a + b >= SPLIT_SAFE_BELOW;
    const double sa = huge ? a * SPLIT_SCALE_DOWN : a, sb = huge ? b * SPLIT_SCALE_DOWN : b;
    const TwoDouble s = crmath::two_sum(sa, sb);
    // lam = a - (a + b) x below 1/2 and (a + b) y - b from there, from the
    // exact one of x and y: both are sign (p - c) with p = (a + b) v, so
    // that the one form takes its operands by the side of 1/2.
    const bool below_half = x < 0.5;
    const double v = below_half ? x : y, c = below_half ? sa : sb, sign = below_half ? -1.0 : 1.0;
    const TwoDouble pv = crmath::two_prod(s.hi, v);
    const TwoDouble r = crmath::two_sum(pv.hi, -c);
    const TwoDouble d = crmath::two_sum(r.hi, r.lo + (pv.lo + s.lo * v));
    TwoDouble lam{sign * d.hi, sign * d.lo};
    if (huge) lam = {lam.hi * SPLIT_SCALE_UP, lam.lo * SPLIT_SCALE_UP};
    const BetaPoint p{x, y, alnx, blny, lam};
    return incomplete_beta_point(a, b, p);
}

NUMTBX_FP_STRICT_END
