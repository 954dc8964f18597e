#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

double call3(const char* name, double a, double b, double x)
{
    const ArrayPtr aa = scalar(a), ab = scalar(b), ax = scalar(x);
    const Result res = call(name, 1, {&aa, &ab, &ax});
    EXPECT_TRUE(res.ok) << name << "(" << a << ", " << b << ", " << x << "): " << res.message;
    if (!res.ok) return NaN;
    EXPECT_EQ(res.outputs.at(0).m, 1u);
    EXPECT_EQ(res.outputs.at(0).n, 1u);
    return res.outputs[0].v.at(0);
}

double frontfactor(double a, double b, double x)
{
    return call3("frontfactor", a, b, x);
}

TEST(frontfactor, ClosedForms)
{
    EXPECT_NEAR(frontfactor(2, 3, 0.4), 12 * 0.4 * 0.4 * 0.6 * 0.6 * 0.6, 1e-14);
    EXPECT_NEAR(frontfactor(1, 1, 0.5), 0.25, 1e-14);
    EXPECT_NEAR(frontfactor(0.5, 0.5, 0.5), 1 / (2 * M_PI), 1e-13);
}

// I_x(a, b) = frontfactor * contfrac / a where the fraction converges
// (x < (a + 1)/(a + b + 2)). References: closed forms I_x(1, b) = 1 - (1-x)^b
// and I_x(a, 1) = x^a, and mpmath.betainc(a, b, 0, x, regularized=True) at 40
// digits. The log-gamma error (2e-10 in each of three values) bounds the
// relative error.
TEST(frontfactor, WithContfracGivesTheRegularizedIncompleteBeta)
{
    const struct {
        double a, b, x, exact;
        const char* source;
    } cases[] = {
        {1, 4, 0.25, 0.68359375, "1 - 0.75^4"},
        {5, 1, 0.6, 0.07776, "0.6^5"},
        {2, 3, 0.4, 0.5248, "1 - 0.6^4 - 4 * 0.4 * 0.6^3"},
        {3.5, 1.25, 0.3, 0.021760471289191620172, "mpmath"},
        {10, 20, 0.25, 0.16630494959787944786, "mpmath"},
        {0.5, 0.5, 0.2, 0.29516723530086655719, "mpmath; equals (2/pi) asin(sqrt 0.2)"},
    };
    for (const auto& c : cases) {
        const double i = frontfactor(c.a, c.b, c.x) * call3("contfrac", c.a, c.b, c.x) / c.a;
        EXPECT_NEAR(i, c.exact, 1e-9 * c.exact) << "I_" << c.x << "(" << c.a << ", " << c.b << "), " << c.source;
    }
}

}  // namespace
