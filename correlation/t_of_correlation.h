// Student's t of a correlation coefficient r with df degrees of freedom and a
// guard g added to both terms of the denominator:
//   t = r * (df / (((1 - r) + g) * ((1 + r) + g)))^0.5
// taken with the general power function, not sqrt as pairstat's t is (they
// differ at -0 and -Inf). With g = 0, r = +-1 and df > 0 give +-Inf; a negative ratio gives NaN.
#pragma once

#include "crmath.h"

inline double t_of_correlation(double r, double df, double guard)
{
    const double q = (1.0 - r) + guard;
    const double p = (1.0 + r) + guard;
    return r * crmath::pow_half(df / (q * p));
}
