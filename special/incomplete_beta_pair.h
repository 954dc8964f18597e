// I_x(a, b) and its complement 1 - I_x(a, b) at a point formed by the caller
// (beta_point.h), for finite a, b > 0 and 0 < x < 1. Below the switch point
// x < (a + 1) / (a + b + 2) the front factor times the paired continued
// fraction gives I directly; above it the same is done for I_y(b, a), and
// where that leaves a small I as 1 minus a value near 1 with b below 1, I
// comes from its own series (x up to 0.95) or, for b up to 0.1 and
// a y <= 1.5, from beta_small_b. The one computed directly carries the
// accuracy of its parts (about 1e-16, a few 1e-15 at worst); the other is
// 1 minus it. NaN where the fraction does not converge (shapes beyond about
// 1e12).
#pragma once

#include "beta_point.h"

struct BetaPair {
    double lower, upper;  // I_x(a, b), 1 - I_x(a, b)
};

BetaPair incomplete_beta_pair(double a, double b, const BetaPoint& p);
