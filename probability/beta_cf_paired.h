// F with I_x(a, b) = x^a y^b / B(a, b) * F / a, y = 1 - x: the continued
// fraction of I_x(a, b) with its terms taken in pairs (its odd part),
//   1/F = beta_0 + g_1 / (beta_1 + g_2 / (beta_2 + ...)),
//   beta_m = 1 + e(2m) + e(2m + 1),  g_m = -e(2m - 1) e(2m),
// e(2m) = m (b - m) x / ((a + 2m - 1)(a + 2m)),
// e(2m + 1) = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)),
// evaluated by the forward recurrence of its convergents, rescaled by powers
// of two. 1 + e(2m + 1) is formed from lam = a - (a + b) x,
// never as a difference of rounded terms, so x near 1 with a large, or x near
// a / (a + b), loses nothing. For x < (a + 1) / (a + b + 2); the steps grow
// like max(a, b)^(1/3) there (about a thousand at a = b = 1e7) and after
// 2^16 without convergence the result is NaN. Error about 2^-53 times the
// square root of the steps.
#pragma once

#include "beta_point.h"

double beta_cf_paired(double a, double b, double x, TwoDouble lam);
