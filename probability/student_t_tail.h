// Pr(T > t) for Student's t with df > 0 degrees of freedom:
// 1/2 I_x(df/2, 1/2) with x = df / (df + t^2), from w = t^2/df formed as a
// pair. Its front factor is exp(sigma - a ln(1 + w)) q sqrt(z y) / sqrt(pi)
// (a = df/2, y = 1 - x, Gamma(a + 1/2)/Gamma(a) by gamma_half_ratio.h), one
// logarithm and one exponential; the continued fraction is
// beta_cf_paired.h, and above its switch point the tail is
// 1/2 (1 - I_y(1/2, a)). x is never rounded on the way into ln x, so that t
// near 0 and df up to 1e16 lose nothing. Tails below 2^-1076 (and 1 - tail
// above 1 - 2^-56) are settled by a bound from the exponents of t and df
// alone. df from 1e16 and df = Inf give the normal tail (with its term in
// 1/df). Relative error below 1e-14 where the tail is at least 1e-300
// (worst measured 6.5e-15, near t = sqrt(3) at large df where 1 - I_y loses
// up to a factor 11; typically 1e-16).
// NaN for NaN arguments or df <= 0; tail(+-0) = 1/2 exactly, tail(+Inf) = 0,
// tail(-Inf) = 1; tail(-t) = 1 - tail(t); at most 1/2 for t > 0.
#pragma once

double student_t_tail(double t, double df);
