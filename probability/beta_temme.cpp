#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_temme.h"

#include <cmath>

#include "beta_front.h"
#include "crmath.h"
#include "normal_tail.h"
#include "probability_constants.h"
#include "stirling_tail.h"
#include "two_double.h"

namespace {

// Below this |z| Phi(z) is taken from normal_tail (its sensitivity to z,
// z^2 units, is small); from here on phi(z) from the exponent pair times
// Laplace's continued fraction for Q(z) / phi(z).
constexpr double MILLS_FROM = 2.0;

// Q(t) / phi(t) for t >= 2.
double mills_ratio(double t)
{
    return 1.0 / mills_fraction(t);
}

// s L(-t/s) (beta_front.h); a shape from 2^996 on, where its exact products
// would overflow, at s 2^-100 and t 2^-100 (the same u = -t/s), scaled back.
TwoDouble shape_term(double s, TwoDouble t)
{
    if (s < SPLIT_SAFE_BELOW) return beta_scaled_l(s, t);
    const TwoDouble v = beta_scaled_l(s * SPLIT_SCALE_DOWN, {t.hi * SPLIT_SCALE_DOWN, t.lo * SPLIT_SCALE_DOWN});
    return {v.hi * SPLIT_SCALE_UP, v.lo * SPLIT_SCALE_UP};
}

}  // namespace

double beta_temme(double a, double b, const BetaPoint& p)
{
    const double r = a + b;
    const double mu = (stirling_tail(r) - stirling_tail(a)) - stirling_tail(b);
    const TwoDouble g = td_add(shape_term(a, p.lam), shape_term(b, {-p.lam.hi, -p.lam.lo}));  // -z^2 / 2
    const double half_z2 = g.hi + g.lo < 0.0 ? -(g.hi + g.lo) : 0.0;
    const double za = std::sqrt(2.0 * half_z2);
    const bool below = p.lam.hi + p.lam.lo > 0.0;  // x < p
    if (za >= NORMAL_ZERO_FROM) return below ? 0.0 : 1.0;
    const double z = below ? -za : za;
    // The coefficients in p, q: p - q, pq and p^2 + pq + q^2 = 1 - pq.
    const double pq_r = (a / r) * b;  // p q r
    const double d = (a - b) / r;
    const double pq = pq_r / r;
    const double sq = 1.0 - pq;
    const double k0 = d / 3.0;
    const double k1 = sq / 12.0;
    const double k2 = (d * (2.0 + pq)) / 135.0;
    const double k3 = (sq * sq) / 864.0;
    const double k4 = -((d * (2.0 + pq)) * sq) / 5670.0;
    const double u = z / std::sqrt(pq_r);
    const double c0 = k0 + u * (k1 + u * (k2 + u * (k3 + u * k4)));  // c0 sqrt(pq)
    const double c1 = 2.0 * k2 + u * (3.0 * k3 + u * (4.0 * k4));    // c1 sqrt(pq)^3
    // e^mu (c0 + c1 / r) / sqrt(r), with sqrt(pq) gathered into pq r.
    const double corr = (crmath::exp(mu) * (c0 + c1 / pq_r)) / std::sqrt(pq_r);
    if (za < MILLS_FROM) {
        const double phi = (crmath::exp(g.hi) * (1.0 + g.lo)) * INV_SQRT_2PI;
        return normal_tail(-z) - phi * corr;
    }
    const double phi = (crmath::exp(g.hi) * (1.0 + g.lo)) * INV_SQRT_2PI;
    const double m = mills_ratio(za);
    if (below) return phi * (m - corr);
    return 1.0 - phi * (m + corr);
}

NUMTBX_FP_STRICT_END
