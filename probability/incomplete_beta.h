// I_x(a, b), the regularized incomplete beta function, for one element.
// NaN for x outside [0, 1], a <= 0, b <= 0 or any NaN; I_0 = 0, I_1 = 1;
// an infinite shape gives the limit (a = Inf: 0 below x = 1; b = Inf: 1
// above x = 0; both: NaN). A shape of 1 takes the closed forms:
// I_x(1, 1) = x exactly, I_x(a, 1) = x^a and I_x(1, b) = 1 - y^b within one
// unit in the last place; integer shapes up to 20 the binomial sum, within
// about one unit. Relative error about 1e-16 typically, within
// 1e-14 for shapes 1e-3 to 1e7 where the value is at least 1e-300 (a
// few 1e-15 for a shape below 1e-3, down to the least subnormal); a small
// I past the switch point with b >= 1 is 1 minus the larger half, which
// costs up to about 8 times its rounding; see docs/accuracy.md.
#pragma once

double incomplete_beta(double x, double a, double b);
