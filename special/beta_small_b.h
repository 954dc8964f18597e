// I_x(a, b) for a small b (b <= 0.1) and x near 1 with a y <= 1.5, y = 1 - x
// exact, where I_x(a, b) is small and 1 - I_y(b, a) would lose it:
//   I_y(b, a) = T0 (1 + b S),  T0 = y^b Gamma(a + b) / (Gamma(a) Gamma(1 + b)),
//   S = sum over j >= 1 of (1 - a)_j y^j / (j! (b + j)),
//   I_x(a, b) = -expm1(ln T0) - T0 b S.
// Every part of ln T0 = b ln y + (ln Gamma(a + b) - ln Gamma(a)) - ln Gamma(1 + b)
// is formed in proportion to b (the gamma difference from Stirling's series
// at a + n >= 10 with expm1 for the tails' differences, ln Gamma(1 + b) by
// its series in b), so 1 - T0 keeps its digits; S alternates while j < a, its
// terms at most e^(a y) / j: with a y <= 1.5 little is lost. Relative error
// about 1e-15 where the two parts of I do not cancel (a y up to about 1).
#pragma once

double beta_small_b(double a, double b, double y);
