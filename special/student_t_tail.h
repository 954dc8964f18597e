// Pr(T > t) for Student's t with df > 0 degrees of freedom:
// 1/2 I_x(df/2, 1/2) with x = df / (df + t^2), by incomplete_beta_point. x is
// never rounded on the way: with w = t^2/df (or r = df/t^2 once t^2 > df)
// formed as a pair, ln x = -ln(1 + w), ln(1 - x) = ln w - ln(1 + w) and
// lam = (t^2 - 1) / (2 (1 + w)) all come from t and df, so that t near 0 and
// df up to 1e9 and beyond lose nothing. df = Inf gives the normal tail.
// NaN for NaN arguments or df <= 0; tail(+-0) = 1/2 exactly, tail(+Inf) = 0,
// tail(-Inf) = 1; tail(-t) = 1 - tail(t).
#pragma once

double student_t_tail(double t, double df);
