/*
 * Checks lanczoslog, called through the plug-in interface one scalar at a time, against closed
 * forms, high-precision constants and std::lgamma. The wrapper reports a failed call as a test
 * failure and returns NaN, which also fails the EXPECT_NEAR that receives it, so a failed call
 * cannot pass as a number.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

double lanczoslog(double x)
{
    const ArrayPtr ax = scalar(x);
    const Result res = call("lanczoslog", 1, {&ax});
    EXPECT_TRUE(res.ok) << "lanczoslog(" << x << "): " << res.message;
    if (!res.ok) return NaN;
    EXPECT_EQ(res.outputs.at(0).m, 1u);
    EXPECT_EQ(res.outputs.at(0).n, 1u);
    return res.outputs[0].v.at(0);
}

TEST(lanczoslog, ClosedForms)
{
    EXPECT_NEAR(lanczoslog(1), 0.0, 2e-15);
    EXPECT_NEAR(lanczoslog(2), 0.0, 2e-15);
    // Gamma(1/2) is sqrt(pi), and Gamma(10) is 9! = 362880.
    EXPECT_NEAR(lanczoslog(0.5), 0.5 * std::log(M_PI), 1e-13);
    EXPECT_NEAR(lanczoslog(10), std::log(362880.0), 1e-12);
}

// mpmath.loggamma at 40 digits.
TEST(lanczoslog, WithinTheStatedBoundOfHighPrecisionValues)
{
    const struct {
        double x, lngamma;
    } cases[] = {
        {1e-6, 13.81550998074943171445974},   {0.001, 6.907178885383853661683681},
        {0.1, 2.252712651734205902006238},    {0.3, 1.095797994818075560562999},
        {0.75, 0.203280951431295371481433},   {1.25, -0.0982718364218131614638538},
        {2.5, 0.2846828704729191596324947},   {7.0, 6.579251212010100995060178},
        {33.3, 82.60372358165494300781847},   {123.456, 469.605547129929483500194},
        {500.0, 2605.115850361733892658674},  {1000.0, 5905.220423209181211826077},
    };
    for (const auto& c : cases) EXPECT_NEAR(lanczoslog(c.x), c.lngamma, 2e-10) << "lanczoslog(" << c.x << ")";
}

// std::lgamma is good to about 1e-15 relative, far inside the 2e-10 bound.
TEST(lanczoslog, WithinTheStatedBoundOverTheWholeRange)
{
    const int n = 3000;
    for (int i = 0; i <= n; ++i) {
        // The exponent runs evenly from -6 to 3: i = 0 gives 1e-6, i = 1000 gives 1e-3 and i =
        // 3000 gives 1000.
        const double x = std::pow(10.0, -6.0 + 9.0 * i / n);
        EXPECT_NEAR(lanczoslog(x), std::lgamma(x), 2e-10) << "lanczoslog(" << x << ")";
    }
}

}  // namespace
