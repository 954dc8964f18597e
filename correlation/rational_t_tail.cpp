#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "rational_t_tail.h"

#include <cmath>

#include "crmath.h"

namespace {

// df at or below TAIL_SENTINEL_DF gets TAIL_SENTINEL in place of a probability.
constexpr double TAIL_SENTINEL_DF = 4.0;    // 0x4010000000000000
constexpr double TAIL_SENTINEL = 99999.99;  // 0x40F869FFD70A3D71
constexpr double TAIL_HALF = 0.5;           // 0x3FE0000000000000

// A_i = (c0 + h(c1 + h(c2 + h(c3 + h c4)))) / (1 - h(p - h q)), h = 1/df.
struct TailRow {
    double c0, c1, c2, c3, c4, p, q;
};

constexpr TailRow TAIL_ROWS[5] = {
    {0.09979441, -0.581821, 1.390993, -1.222452, 2.151185, 5.537409, 11.42343},
    {0.04431742, -0.2206018, -0.03317253, 5.679969, -12.96519, 5.166733, 13.49862},
    {0.009694901, -0.1408854, 1.88993, -12.75532, 25.77532, 4.233736, 14.3963},
    {-9.187228e-05, 0.03789901, -1.280346, 9.249528, -19.08115, 2.777816, 16.46132},
    {0.000579602, -0.02763334, 0.4517029, -2.657697, 5.127212, 0.5657187, 21.83269},
};

double coefficient(const TailRow& r, double h)
{
    const double n = r.c0 + h * (r.c1 + h * (r.c2 + h * (r.c3 + h * r.c4)));
    const double d = 1.0 - h * (r.p - h * r.q);
    return n / d;
}

}  // namespace

double rational_t_tail(double t, double df)
{
    if (df <= TAIL_SENTINEL_DF) return TAIL_SENTINEL;
    const double u = std::fabs(t);
    const double h = 1.0 / df;
    double a[5];
    for (int i = 0; i < 5; ++i) a[i] = coefficient(TAIL_ROWS[i], h);
    const double b = 1.0 + u * (a[0] + u * (a[1] + u * (a[2] + u * (a[3] + u * a[4]))));
    // One correctly rounded power: b^-8 by repeated squaring or 1 / b^8
    // rounds at every step and gives other bits.
    const double p = TAIL_HALF * crmath::pow_neg8(b);
    // A NaN t is not < 0 and keeps P.
    return t < 0.0 ? 1.0 - p : p;
}

NUMTBX_FP_STRICT_END
