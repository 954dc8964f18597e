// I_x(a, b), the regularized incomplete beta function, for one element.
// NaN for x outside [0, 1], a <= 0, b <= 0 or any NaN; I_0 = 0, I_1 = 1;
// an infinite shape gives the limit (a = Inf: 0 below x = 1; b = Inf: 1
// above x = 0; both: NaN). Relative error near 1e-15 for shapes up to 1e7
// where the value is not tiny, growing to a few 1e-14 as the value falls
// toward 1e-300 (the rounding of ln x inside a ln x); see docs/accuracy.md.
#pragma once

double incomplete_beta(double x, double a, double b);
