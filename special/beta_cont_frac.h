// Continued fraction F of the regularized incomplete beta function,
// I_x(a, b) = x^a (1 - x)^b / B(a, b) * F / a, by the modified Lentz method:
//   F = 1 / (1 + e1 / (1 + e2 / (1 + ...))),
//   e(2m)     =  m (b - m) x / ((a + 2m - 1)(a + 2m)),
//   e(2m + 1) = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)).
//
// Each step applies one even and one odd term; the evaluation stops after the
// step whose factor is within 2^-52 of 1, or after 100 steps, and returns the
// value it has either way. It converges quickly for x < (a + 1) / (a + b + 2).
// Nothing is checked: a NaN gives NaN after 100 steps; a zero denominator
// gives what IEEE arithmetic gives.
#pragma once

double beta_cont_frac(double a, double b, double x);
