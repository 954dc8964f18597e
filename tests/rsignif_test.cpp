#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

struct Pair {
    double t, z;
};

Pair rsignif(double r, double df, double tiny)
{
    const ArrayPtr ar = scalar(r), adf = scalar(df), atiny = scalar(tiny);
    const Result res = call("rsignif", 2, {&ar, &adf, &atiny});
    EXPECT_TRUE(res.ok) << "rsignif(" << r << ", " << df << ", " << tiny << "): " << res.message;
    if (!res.ok || res.outputs.size() != 2) return {NaN, NaN};
    for (const Value& out : res.outputs) {
        EXPECT_EQ(out.m, 1u);
        EXPECT_EQ(out.n, 1u);
    }
    return {res.outputs[0].v.at(0), res.outputs[1].v.at(0)};
}

TEST(rsignif, ClosedForms)
{
    const Pair half = rsignif(0.5, 10, 0);
    // atanh(0.5) = ln(3) / 2 = 0.5493061443340548457 (mpmath); a compiler's
    // folding of std::atanh need not be the nearest double.
    EXPECT_NEAR(half.z, 0.5493061443340548457, 1e-16);
    EXPECT_NEAR(half.t, std::sqrt(10 / 0.75) * 0.5, 1e-15);
    // 0.5 ln(2 / 1e-20) from mpmath: 23.37242452022043...
    EXPECT_NEAR(rsignif(1, 10, 1e-20).z, 23.37242452022043, 1e-14);
}

// The table holds the slots at nlhs 0, 1 and 2; a third is the host's to refuse.
TEST(rsignif, ThreeOutputsAskedIsReportedByTheHost)
{
    const ArrayPtr r = scalar(0.5), df = scalar(10), tiny = scalar(0);
    const Result res = call("rsignif", 3, {&r, &df, &tiny});
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.host_fault);
    EXPECT_EQ(res.identifier, "mexhost:unassignedOutputs") << "there is no third output";
}

}  // namespace
