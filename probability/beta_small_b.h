// I_x(a, b) for b below 1 and x near 1 (y = 1 - x exact, y <= 0.05) with
// a y <= 2, where I_x(a, b) is small and 1 - I_y(b, a) would lose it:
//   I_y(b, a) = T0 (1 + b S),  T0 = y^b Gamma(a + b) / (Gamma(a) Gamma(1 + b)),
//   S = sum over j >= 1 of (1 - a)_j y^j / (j! (b + j)),
//   I_x(a, b) = -expm1(ln T0) - T0 b S.
// ln T0 = b ln(z y) + (ln Gamma(a + b) - ln Gamma(a) - b ln z) - ln Gamma(1 + b),
// z = a + n >= 10, with no large term: b ln y and b ln z, which cancel for a
// large a, are one logarithm of the pair z y; the gamma difference comes
// from Stirling's series with expm1 for the tails' differences, in
// proportion to b, and ln Gamma(1 + b) from series in b or b - 1 to about
// 1e-17 absolute; so 1 - T0 keeps its digits. S alternates while j < a, its
// terms at most e^(a y) / j: with a y <= 2 little is lost. Relative error
// a few 1e-15 (the two parts of I cancel by up to about 8 as b nears 1).
#pragma once

double beta_small_b(double a, double b, double y);
