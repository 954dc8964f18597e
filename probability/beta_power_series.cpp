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
    double c = 1.0;  // (1 - b)_j x^j / j!, j even
    double sum = 1.0 / a;
    for (int j = 1; j < SERIES_MAX_TERMS; j += 2) {
        const double d1 = j, d2 = d1 + 1.0;
        const double u = (d1 - b) * x, v = (d2 - b) * x;
        const double s1 = a + d1, s2 = a + d2;
        // Terms j and j + 1 over one division, c u / (j (a + j)) and
        // c u v / (j (j + 1)(a + j + 1)); the chain from pair to pair is the
        // one multiplication of c.
        const double inv = 1.0 / ((d1 * d2) * (s1 * s2));
        const double uv = u * v;
        const double t1 = c * ((u * (d2 * s2)) * inv);
        const double t2 = c * ((uv * s1) * inv);
        c = c * ((uv * (s1 * s2)) * inv);
        sum = sum + t1;
        sum = sum + t2;
        if (t2 <= sum * SERIES_TOLERANCE) return sum;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

NUMTBX_FP_STRICT_END
