/*
 * Sums Stirling's correction by Horner's rule in 1/z^2, so one division serves all eight terms,
 * smallest first.
 */
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "stirling_tail.h"
#include "probability_constants.h"

double stirling_tail(double z)
{
    const double r = 1.0 / z;
    const double r2 = r * r;
    const double* s = STIRLING;
    return r * (s[0] + r2 * (s[1] + r2 * (s[2] + r2 * (s[3] + r2 * (s[4] + r2 * (s[5] + r2 * (s[6] + r2 * s[7])))))));
}

NUMTBX_FP_STRICT_END
