#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_power_series.h"
#include "probability_constants.h"

#include <limits>

namespace {

constexpr int SERIES_MAX_TERMS = 1 << 14;

}  // namespace

double beta_power_series(double a, double b, double x)
{
    double c = 1.0;  // (1 - b)_j x^j / j!
    double sum = 1.0 / a;
    for (int j = 1; j <= SERIES_MAX_TERMS; ++j) {
        const double dj = j;
        // The ratio apart from c, so that the chain from term to term is one
        // multiplication (the division waits on nothing).
        c = c * (((dj - b) * x) / dj);
        const double term = c / (a + dj);
        sum = sum + term;
        if (term <= sum * SERIES_TOLERANCE) return sum;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

NUMTBX_FP_STRICT_END
