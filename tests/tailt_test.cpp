#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

double tailt(double t, double df)
{
    const ArrayPtr at = scalar(t), adf = scalar(df);
    const Result res = call("tailt", 1, {&at, &adf});
    EXPECT_TRUE(res.ok) << "tailt(" << t << ", " << df << "): " << res.message;
    if (!res.ok) return NaN;
    EXPECT_EQ(res.outputs.at(0).m, 1u);
    EXPECT_EQ(res.outputs.at(0).n, 1u);
    return res.outputs[0].v.at(0);
}

// Exact Student-t tails from mpmath: 0.5 * betainc(df/2, 1/2, 0, df/(t^2 + df),
// regularized=True), and 0.5 * erfc(1/sqrt 2) for df = Inf. The approximation
// is good to a few parts in 1e4 here; a wrong coefficient is off by far more.
TEST(tailt, CloseToTheExactTail)
{
    const struct {
        double t, df, exact, tol;
    } cases[] = {
        {2, 10, 0.03669401738537019, 2e-5},
        {1, 30, 0.16265430771301506, 2e-6},
        {3, 100, 0.00170395767166473, 1e-5},
        {-1.5, 7.5, 0.9127597147067679, 1e-4},
        {0.5, 5, 0.3191494358204644, 5e-4},
        {1, Inf, 0.15865525393145707, 2e-5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tailt(c.t, c.df), c.exact, c.tol) << "tailt(" << c.t << ", " << c.df << ")";
}

}  // namespace
