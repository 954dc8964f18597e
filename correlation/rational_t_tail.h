// Upper-tail probability Pr(T > t) of Student's t distribution with df
// degrees of freedom, by a closed rational approximation: five coefficients,
// each a rational function of 1/df, form a polynomial B in |t|, and the tail
// of |t| is 0.5 * B^-8.
//
// df <= 4 gives the sentinel 99999.99 whatever t is; a NaN df is not <= 4 and
// gives NaN. t = +-0 gives exactly 0.5, t = +Inf gives 0 and t = -Inf 1.
// The approximation is near the exact tail for moderate t (about 0.0367 at
// t = 2, df = 10), not to full precision.
#pragma once

double rational_t_tail(double t, double df);
