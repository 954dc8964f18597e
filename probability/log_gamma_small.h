// ln Gamma(q) for 0 < q < 20 as hi + lo, to about 2^-50 absolute (the
// product below in doubles; the large terms as pairs): shifted up by the recurrence to z = q + n >= 10, then
// Stirling's series,
//   ln Gamma(q) = (z - 1/2) ln z - z + ln(2 pi)/2 + mu(z) - ln(q (q + 1) ... (q + n - 1)),
// the rounding of q + n is carried
// by one step of ln Gamma's derivative. Not the plug-in lanczoslog (2e-10).
#pragma once

#include "beta_point.h"

TwoDouble log_gamma_small(double q);
