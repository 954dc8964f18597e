// Q(t) = Pr(Z > t) for a standard normal Z. exp(-t^2/2) is taken from t^2
// as an exact pair, never from a rounded t/sqrt(2). For 0 < t < 2,
// Q = 1/2 - phi(t) (t + t^3/3 + t^5/15 + ...), all terms positive; from 2
// up, Q = phi(t) / (t + 1/(t + 2/(t + 3/(t + ...)))) (Laplace's continued
// fraction) by Lentz's method. Relative error a few units in the last place
// down to the normal numbers (t near 37.5); 0 from t = 40 (Q below 1e-349).
// Q(0) = 1/2 exactly, Q(-t) = 1 - Q(t), Q(+-Inf) = 0, 1, NaN stays NaN.
#pragma once

double normal_tail(double t);
