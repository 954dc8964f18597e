#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_front_factor.h"

#include "crmath.h"
#include "log_gamma.h"

double beta_front_factor(double a, double b, double x)
{
    // The sum is rounded to a double before log_gamma takes it.
    const double s = a + b;
    const double d = (log_gamma(s) - log_gamma(a)) - log_gamma(b);
    const double e = (d + a * crmath::log(x)) + b * crmath::log(1.0 - x);
    return crmath::exp(e);
}

NUMTBX_FP_STRICT_END
