// I_x(a, b) and its complement 1 - I_x(a, b) at a point formed by the caller
// (beta_point.h), for finite a, b > 0 and 0 < x < 1. Below the switch point
// x < (a + 1) / (a + b + 2) the front factor times the paired continued
// fraction gives I directly; above it the same is done for I_y(b, a). The
// one computed directly carries the accuracy of its two parts (about 1e-15
// where it is not small, a few units of 2^-53 times (1 + |ln I| / 50) in the
// tails); the other is 1 minus it. NaN where the fraction does not converge
// (shapes beyond about 1e12).
#pragma once

#include "beta_point.h"

struct BetaPair {
    double lower, upper;  // I_x(a, b), 1 - I_x(a, b)
};

BetaPair incomplete_beta_pair(double a, double b, const BetaPoint& p);
