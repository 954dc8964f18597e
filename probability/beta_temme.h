// I_x(a, b) for a, b >= BETA_TEMME_FROM by the uniform asymptotic expansion
// in r = a + b at p = a / r, q = b / r: with -r eta^2 / 2 = a ln(x/p) +
// b ln(y/q) (the exponent of the front factor without its Stirling part),
// eta of the sign of x - p and z = eta sqrt(r),
//   I_x(a, b) = Phi(z) - e^mu phi(z) (c0(eta) + c1(eta) / r) / sqrt(r),
// mu = mu(r) - mu(a) - mu(b), c0 = sqrt(pq)/(x - p) - 1/eta and c1 its next
// term, both by their Taylor series in u = eta / sqrt(pq), |u| below 1.3e-3
// wherever I is neither 0 nor 1 in doubles. The terms left out are of
// relative order u^6 and 1/min(a, b)^2 (below 1e-17). phi(z) comes from the
// exponent as a pair, never from a rounded z, so deep tails keep their
// digits. Valid for every finite pair of shapes from BETA_TEMME_FROM up to
// the end of the double range, where the continued fraction would need more
// steps than it is given.
#pragma once

#include "beta_point.h"

constexpr double BETA_TEMME_FROM = 1e9;

double beta_temme(double a, double b, const BetaPoint& p);
