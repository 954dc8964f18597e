// Continued fraction F of the regularized incomplete beta function,
// I_x(a, b) = x^a (1 - x)^b / B(a, b) * F / a, by the modified Lentz method:
//   F = 1 / (1 + e1 / (1 + e2 / (1 + ...))),
//   e(2m)     =  m (b - m) x / ((a + 2m - 1)(a + 2m)),
//   e(2m + 1) = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)).
//
// Each step applies one even and one odd term; the evaluation stops after the
// step whose factor is within 2^-52 of 1 and returns f. It converges for
// x < (a + 1) / (a + b + 2), within a few hundred steps for shapes up to 1e6
// and about 440 thousand at a = b = 1e15. A fraction that has not converged
// after 2^22 steps gives NaN rather than an unconverged value. Nothing is
// checked: a NaN gives NaN; a zero denominator gives what IEEE arithmetic
// gives.
#pragma once

double beta_cont_frac(double a, double b, double x);
