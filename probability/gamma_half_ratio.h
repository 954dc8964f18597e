// Gamma(a + 1/2) / Gamma(a) for a > 0 in three parts, so that a caller can
// fold the exponential into one of its own:
//   Gamma(a + 1/2) / Gamma(a) = q sqrt(z) exp(sigma),
// z = a + n >= 10 (n = 0 from a = 10 on), q = prod over j < n of
// (a + j) / (a + j + 1/2), and sigma(z) = ln Gamma(z + 1/2) - ln Gamma(z)
// - ln(z)/2 by its asymptotic series
//   sigma(z) = sum over k >= 1 of (2^(1 - 2k) - 2) B_2k / (2k (2k - 1) z^(2k - 1)),
// eight terms (the first left out below 4e-18 at z = 10), about -1/(8z).
// q carries up to 2n + 1 roundings (a few 1e-16 relative), sigma a few
// units of 2^-53 of itself. Finite a only; a below about 1e-300 loses q to
// the subnormals.
#pragma once

struct GammaHalfRatio {
    double q, z, sigma;
};

GammaHalfRatio gamma_half_ratio(double a);
