#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The table (tests/cases/pairstat.tsv) holds the bits of short series, the
// errors and the slots; here are the closed forms, long series and sweeps.
TEST(Pairstat, ClosedFormsOfTheHeadlineCase)
{
    const ArrayPtr x = row({1, 2, 3, 4}), y = row({1, 3, 2, 4}), df = scalar(2);
    const Result res = call("pairstat", 1, {&x, &y, &df});
    ASSERT_TRUE(res.ok);
    const std::vector<double>& v = res.outputs[0].v;
    EXPECT_EQ(v[0], std::nextafter(0.8, 0.0));
    EXPECT_NEAR(v[1], std::log(3.0), 4e-16);
    EXPECT_NEAR(v[2], 4 * std::sqrt(2.0) / 3, 1e-15);
}

std::vector<double> pairstat_row(const std::vector<double>& xv, const std::vector<double>& yv, double dfv)
{
    const ArrayPtr x = matrix(1, xv.size(), xv), y = matrix(1, yv.size(), yv), df = scalar(dfv);
    const Result res = call("pairstat", 1, {&x, &y, &df});
    EXPECT_TRUE(res.ok) << res.message;
    if (!res.ok) return {NaN, NaN, NaN};
    return res.outputs.at(0).v;
}

TEST(Pairstat, NearCollinearSeriesKeepRWithinOne)
{
    // Length 1000, y a multiple of x: rounding carries the unclamped r up to
    // 4 units past +-1. Clamped, r is +-1 and z and t are those of r = +-1.
    const uint64_t z_one = 0x40375f57369e9343;  // ln(2 / 1e-20) / 2
    const uint64_t t_one = 0x424a0155a43e7182;  // sqrt(998 / 2e-20)
    std::vector<double> x(1000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.001 * static_cast<double>(i) + 0.1;
    for (double factor : {0.3, -0.3, 7.0, -7.0}) {
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i) y[i] = factor * x[i];
        const std::vector<double> v = pairstat_row(x, y, 998);
        const uint64_t sign = factor < 0 ? 0x8000000000000000u : 0;
        EXPECT_EQ(v[0], factor < 0 ? -1.0 : 1.0) << "factor " << factor;
        EXPECT_NEAR(v[1], from_bits(z_one | sign), 4e-15) << "factor " << factor;
        EXPECT_EQ(bits(v[2]), t_one | sign) << "factor " << factor;
    }
}

TEST(Pairstat, ConstantSeriesGiveExactZeros)
{
    // The rounded mean of these series misses their value, so their centred
    // values would be rounding noise of one sign; the first element is the
    // mean, exactly. Short constant series are rows of the case table.
    struct Constant {
        double x, y;  // the value of each series; NaN: 1, 2, 3, ...
        size_t n;
    };
    const Constant cases[] = {
        {0.1, 0.7, 1000}, {0.1, NaN, 1000}, {NaN, 0.7, 33},
    };
    for (const Constant& c : cases) {
        std::vector<double> x(c.n), y(c.n);
        for (size_t i = 0; i < c.n; ++i) {
            x[i] = std::isnan(c.x) ? static_cast<double>(i + 1) : c.x;
            y[i] = std::isnan(c.y) ? static_cast<double>(i + 1) : c.y;
        }
        const std::vector<double> v = pairstat_row(x, y, static_cast<double>(c.n) - 2);
        for (double e : v) EXPECT_EQ(bits(e), 0u) << c.x << " and " << c.y << ", n = " << c.n;
    }
}

TEST(Pairstat, RDoesNotDependOnTheScaleOfTheData)
{
    // Scaling by a power of two is exact in every sum, centring and square
    // root, so r, z and t keep the bits of the unscaled data wherever no
    // square underflows; a guard added to a nonzero deviation would show
    // below 2^-13.
    for (int k : {-500, -300, -66, -20, -14, -13, -1, 0, 1, 13, 300, 500}) {
        std::vector<double> x = {1, 2, 3, 4};
        for (double& e : x) e = std::ldexp(e, k);
        const std::vector<double> v = pairstat_row(x, {1, 3, 2, 4}, 2);
        EXPECT_EQ(bits(v[0]), 0x3fe9999999999999u) << "x scaled by 2^" << k;
        EXPECT_EQ(bits(v[1]), bits(pairstat_row({1, 2, 3, 4}, {1, 3, 2, 4}, 2)[1])) << "x scaled by 2^" << k;
        EXPECT_EQ(bits(v[2]), 0x3ffe2b7dddfefa64u) << "x scaled by 2^" << k;
    }
}

TEST(Pairstat, TwoOutputsAskedIsReportedByTheHost)
{
    const ArrayPtr x = row({1, 2, 3, 4}), y = row({1, 3, 2, 4}), df = scalar(2);
    const Result res = call("pairstat", 2, {&x, &y, &df});
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.host_fault);
    EXPECT_EQ(res.identifier, "mexhost:unassignedOutputs");
}

}  // namespace
