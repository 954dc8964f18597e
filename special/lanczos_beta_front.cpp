#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "lanczos_beta_front.h"

#include "crmath.h"
#include "lanczos_log_gamma.h"

double lanczos_beta_front(double a, double b, double x)
{
    // The sum is rounded to a double before lanczos_log_gamma takes it.
    const double s = a + b;
    const double d = (lanczos_log_gamma(s) - lanczos_log_gamma(a)) - lanczos_log_gamma(b);
    const double e = (d + a * crmath::log(x)) + b * crmath::log(1.0 - x);
    return crmath::exp(e);
}

NUMTBX_FP_STRICT_END
