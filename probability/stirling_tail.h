// mu(z) = ln Gamma(z) - ((z - 1/2) ln z - z + ln(2 pi) / 2), the tail of
// Stirling's series, for z >= 10: eight terms B_2k / (2k (2k - 1) z^(2k - 1)),
// the first left out below 2e-18 (absolute) at z = 10. Positive, about
// 1 / (12 z); +Inf gives 0.
#pragma once

double stirling_tail(double z);
