// Q(t) = Pr(Z > t) for a standard normal Z. exp(-t^2/2) is taken from t^2
// as an exact pair, never from a rounded t/sqrt(2). For 0 < t < 1.5,
// Q = 1/2 - phi(t) (t + t^3/3 + t^5/15 + ...), all terms positive; from
// 1.5 up (where 1/2 less the sum would lose up to 20 units near t = 2),
// Q = phi(t) / (t + 1/(t + 2/(t + 3/(t + ...)))) (Laplace's continued
// fraction) by Lentz's method. Relative error within about 3e-15 near
// t = 1.5 (the fraction's steps, the sum's cancellation), a few units in
// the last place further out, down to the normal numbers (t near 37.5); 0
// from t = 40 (Q below 1e-349).
// Q(0) = 1/2 exactly, Q(-t) = 1 - Q(t), Q(+-Inf) = 0, 1, NaN stays NaN.
#pragma once

double normal_tail(double t);

// Laplace's continued fraction t + 1/(t + 2/(t + 3/(t + ...))) = phi(t) / Q(t)
// for t >= 1.5, by Lentz's method, to CF_TOLERANCE a step.
double mills_fraction(double t);
