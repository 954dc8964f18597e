// The front factor x^a y^b / B(a, b) of I_x(a, b) as pref * exp(e.hi) * (1 + e.lo),
// with the large terms of its logarithm summed as pairs:
//  - a, b >= 10: x0 = a/(a + b); by Stirling's series
//      pref = sqrt(a b / (2 pi (a + b))),
//      e = a L(x/x0 - 1) + b L(y/y0 - 1) + mu(a + b) - mu(a) - mu(b),
//    L(u) = ln(1 + u) - u, x/x0 - 1 = -lam/a and y/y0 - 1 = lam/b: no
//    cancellation between a ln x, b ln y and ln B(a, b), however large
//    (p.alnx and p.blny are not read);
//  - one shape p >= 10, the other q < 10:
//      e = p ln w + q ln z + q ln(p + q) + (p - 1/2) L(q/p) - q/(2p)
//          + mu(p + q) - mu(p) - ln Gamma(q);
//  - both below 10: e = a ln x + b ln y + ln Gamma(a + b) - ln Gamma(a) - ln Gamma(b).
// Relative error a few units of 2^-53 times (1 + |e| / 50) or so: the
// largest part, the rounding of ln x or ln y inside a ln x, grows with |e|
// up to about 700 where the factor leaves the double range.
#pragma once

#include "beta_point.h"
#include "probability_constants.h"

// Shapes from here on take Stirling's series (and p.alnx, p.blny go unread
// when both do).
constexpr double BETA_STIRLING_FROM = STIRLING_FROM;

struct FrontFactor {
    double pref;
    TwoDouble e;
};

FrontFactor beta_front(double a, double b, const BetaPoint& p);

// s L(-t/s) = s ln(1 - t/s) + t as a pair, L(u) = ln(1 + u) - u: the terms
// of e above (t = lam for s = a, t = -lam for s = b). Its exact products
// split s: for s up to about 1.3e300.
TwoDouble beta_scaled_l(double s, TwoDouble t);
