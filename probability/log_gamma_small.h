// ln Gamma(q) for 0 < q < 20 as hi + lo. Below 10 from a table of Taylor
// series about the centres j/16 (log_gamma_table.h), |h| <= 1/32:
//   ln Gamma(q) = T_j(q - j/16) for q >= 1,
//   ln Gamma(q) = T_(16 + j)(q - j/16) - ln q below 1,
// within 3e-19 absolute plus 2^-61 |ln q| below 1 (2^-70 below 2^-10);
// from 10 Stirling's series, (q - 1/2) ln q - q + ln(2 pi)/2 + mu(q) as
// pairs, within 4e-18 absolute (mu's rounding). Not the plug-in
// lanczoslog (2e-10).
#pragma once

#include "beta_point.h"

TwoDouble log_gamma_small(double q);
