// I_x(a, b) at a point formed by the caller (beta_point.h), for finite
// a, b > 0 and 0 < x < 1. Below the switch point x < (a + 1) / (a + b + 2)
// the front factor times the paired continued fraction gives I directly;
// above it the same is done for I_y(b, a) and I is 1 minus it, but where
// that leaves a small I as 1 minus a value near 1 with b below 1, I comes
// from its own series (x up to 0.95) or, beyond, from beta_small_b. For a, b >= 10 an upper bound of the front factor
// without a logarithm first settles the values that round to 0 (below the
// switch point) or to 1 (above it). Below the switch point with a below 1
// a value near 1 is 1 less its complement from the same series (y up to
// 0.95) or in proportion to a. Shapes both up to 2^-30 take the limit form
// (b x^a + a (1 - y^b)) / (a + b); a shape below 2^-84 beside one above
// 2^-30 is raised by a power of two, and the part of I in proportion to it
// scaled back, so that subnormal shapes give neither NaN nor Inf. Every
// value lies in [0, 1]. The one computed directly carries the
// accuracy of its parts (about 1e-16, a few 1e-15 at worst). Both shapes
// from BETA_TEMME_FROM take the uniform expansion (beta_temme.h), where the
// fraction would need too many steps.
#pragma once

#include "beta_point.h"

double incomplete_beta_point(double a, double b, const BetaPoint& p);
