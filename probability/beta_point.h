// A point (x, a, b) of the regularized incomplete beta function I_x(a, b),
// with what its routines need formed by the caller from exact inputs:
// y = 1 - x, a ln x and b ln y as unevaluated sums hi + lo, and
// lam = a - (a + b) x as hi + lo. Each of x, y is either exact or within a
// few units in the last place; lam keeps its accuracy where x is close to
// a / (a + b), which a rounded x or y would not.
#pragma once

#include "two_double.h"

struct BetaPoint {
    double x, y;
    TwoDouble alnx, blny;
    TwoDouble lam;
};

// The same point for I_y(b, a) = 1 - I_x(a, b).
inline BetaPoint swapped(const BetaPoint& p)
{
    return {p.y, p.x, p.blny, p.alnx, {-p.lam.hi, -p.lam.lo}};
}
