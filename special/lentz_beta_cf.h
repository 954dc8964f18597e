// F with I_x(a, b) = x^a (1 - x)^b / B(a, b) * F / a, evaluated with Lentz's
// recurrence and a floor against zero divisors:
//   F = 1 / (1 + e1 / (1 + e2 / (1 + ...))),
//   e(2m)     =  m (b - m) x / ((a + 2m - 1)(a + 2m)),
//   e(2m + 1) = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)).
//
// A step takes an even and an odd term together; the loop ends once a
// step's factor lies within 2^-52 of 1. Below x = (a + 1) / (a + b + 2) that
// takes a few hundred steps for shapes up to 1e6 and about 440 thousand at
// a = b = 1e15; after 2^22 steps without it the result is NaN, since the
// value in hand would be no approximation. Arguments go in unchecked: NaN
// propagates, and a zero denominator yields IEEE infinities or NaN.
#pragma once

double lentz_beta_cf(double a, double b, double x);
