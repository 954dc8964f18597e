// ln Gamma(x) by the six-term Lanczos approximation
//   ln(scale * (c1/(x+1) + ... + c6/(x+6) + c0) / x) + (x + 0.5) ln(x + 5.5) - (x + 5.5).
//
// For 1e-6 <= x <= 1000 the result is within 2e-10 of ln Gamma(x). Nothing is
// reflected or rejected; the edges are whatever the arithmetic gives:
// +0 -> +Inf, -0 -> NaN, positive x below about 5.8e-307 -> +Inf (the
// quotient overflows), x above about 2.56e305 -> +Inf, +Inf -> NaN (Inf - Inf),
// negative x -> NaN or +-Inf (-0.5 and -1 NaN, -2 +Inf), NaN -> NaN.
#pragma once

double lanczos_log_gamma(double x);
