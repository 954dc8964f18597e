// Fisher's z transform of a correlation coefficient with a guard g added to
// both terms of the ratio:
//   z = ln(((1 + r) + g) / ((1 - r) + g)) * 0.5
// With g > 0, r = +-1 gives a finite z. A ratio of 0 gives -Inf, a zero
// denominator +Inf, a negative ratio NaN.
#pragma once

#include "crmath.h"

inline double fisher_z(double r, double guard)
{
    const double p = (1.0 + r) + guard;
    const double q = (1.0 - r) + guard;
    return crmath::log(p / q) * 0.5;
}
