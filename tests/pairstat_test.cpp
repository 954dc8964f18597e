#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

struct RowCase {
    const char* why;
    std::vector<double> x, y;
    double df;
    uint64_t r, z, t;  // expected bits
};

// Bits follow the written order: sums in index order, divisor n, r from three
// divisions left to right, 1e-20 added to a standard deviation only when it
// is exactly 0.
const RowCase row_cases[] = {
    {"r one unit below 0.8; z one unit below ln 3; t near 4*sqrt(2)/3",
     {1, 2, 3, 4}, {1, 3, 2, 4}, 2, 0x3fe9999999999999, 0x3ff193ea7aad030a, 0x3ffe2b7dddfefa64},
    {"identical series: sx = sy = sqrt(2) makes r one unit below 1",
     {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 3, 0x3fefffffffffffff, 0x4032b7059397b540, 0x419bb6291e8cc783},
    {"r exactly 1: q = 1e-20, z = ln(2e20)/2, t = sqrt(2/(2e-20)) = 1e10",
     {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 2, 0x3ff0000000000000, 0x40375f57369e9343, 0x4202a05f20000000},
    {"r exactly -1 gives the negatives",
     {0.1, 0.2, 0.3}, {-0.1, -0.2, -0.3}, 2, 0xbff0000000000000, 0xc0375f57369e9343, 0xc202a05f20000000},
    {"centred x all zero: the guard gives r = 0 instead of 0/0",
     {1, 1, 1}, {2, 5, 7}, 4, 0, 0, 0},
    {"single-element pair", {3}, {7}, 5, 0, 0, 0},
    {"dividing by n after the deviations would change the last bit of r",
     {7, 4, 8, 9, 0}, {6, 8, 2, 8, 8}, 2, 0xbfdcf01f32a2522f, 0xbfdf31ac95ab8bad, 0xbfe6f0f910e7998a},
};

TEST(Pairstat, RowBitForBit)
{
    for (const RowCase& c : row_cases) {
        const ArrayPtr x = matrix(1, c.x.size(), c.x), y = matrix(c.y.size(), 1, c.y), df = scalar(c.df);
        const Result res = call("pairstat", 1, {&x, &y, &df});
        ASSERT_TRUE(res.ok) << c.why << ": " << res.message;
        const Value& out = res.outputs.at(0);
        ASSERT_EQ(out.m, 1u) << c.why;
        ASSERT_EQ(out.n, 3u) << c.why;
        EXPECT_EQ(bits(out.v[0]), c.r) << c.why;
        EXPECT_EQ(bits(out.v[1]), c.z) << c.why;
        EXPECT_EQ(bits(out.v[2]), c.t) << c.why;
    }
}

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

TEST(Pairstat, ValuesPassThroughByIeeeRules)
{
    const ArrayPtr x = row({1, 2, 3, 4}), y = row({1, 3, 2, 4});
    {
        const ArrayPtr df = scalar(-2);
        const Result res = call("pairstat", 1, {&x, &y, &df});
        ASSERT_TRUE(res.ok);
        EXPECT_EQ(bits(res.outputs[0].v[0]), 0x3fe9999999999999u) << "negative df leaves r";
        EXPECT_TRUE(std::isnan(res.outputs[0].v[2])) << "negative df makes t NaN";
    }
    {
        const ArrayPtr df = row({2, 100, NaN});
        const Result res = call("pairstat", 1, {&x, &y, &df});
        ASSERT_TRUE(res.ok);
        EXPECT_EQ(bits(res.outputs[0].v[2]), 0x3ffe2b7dddfefa64u) << "only the first df counts";
    }
    {
        const ArrayPtr xn = row({1, NaN, 3, 4}), df = scalar(2);
        const Result res = call("pairstat", 1, {&xn, &y, &df});
        ASSERT_TRUE(res.ok);
        for (double v : res.outputs[0].v) EXPECT_TRUE(std::isnan(v)) << "a NaN in x";
    }
    {
        const ArrayPtr xi = row({1, Inf, 3, 4}), df = scalar(2);
        const Result res = call("pairstat", 1, {&xi, &y, &df});
        ASSERT_TRUE(res.ok);
        EXPECT_TRUE(std::isnan(res.outputs[0].v[0])) << "Inf - Inf in the centring";
    }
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
    // mean, exactly.
    struct Constant {
        double x, y;  // the value of each series; NaN: 1, 2, 3, ...
        size_t n;
    };
    const Constant cases[] = {
        {0.1, 0.7, 1000}, {0.7, 0.1, 10}, {0.3, -0.3, 7}, {0.1, NaN, 1000}, {NaN, 0.7, 33},
        {1e308, 2.5, 10},   // the sum would overflow
        {-4e-310, 1e-3, 5},  // subnormal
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

TEST(Pairstat, ShapesDoNotMatterOnlyCounts)
{
    const ArrayPtr x = matrix(2, 2, {1, 2, 3, 4}), y = column({1, 3, 2, 4}), df = scalar(2);
    const Result res = call("pairstat", 1, {&x, &y, &df});
    ASSERT_TRUE(res.ok);
    EXPECT_EQ(bits(res.outputs[0].v[0]), 0x3fe9999999999999u);
}

TEST(Pairstat, ComplexInputIsRefused)
{
    // Only the elements past the first carry imaginary parts: the whole
    // series would be read by its real part alone.
    const ArrayPtr z = complex_row({1, 2, 3, 4}, {0, -9, 5, 1e300});
    const ArrayPtr x = row({1, 2, 3, 4}), y = row({1, 3, 2, 4}), df = scalar(2), zdf = complex_row({2}, {1});
    expect_errors("pairstat", 1, {
        {{&z, &y, &df}, "The first input is not a real full double array!"},
        {{&x, &z, &df}, "The second input is not a real full double array!"},
        {{&x, &y, &zdf}, "The third input is not a real full double array!"},
    });
}

TEST(Pairstat, NoOutputAskedStillFillsSlotOne)
{
    const ArrayPtr x = row({1, 2, 3, 4}), y = row({1, 3, 2, 4}), df = scalar(2);
    const Result res = call("pairstat", 0, {&x, &y, &df});
    ASSERT_TRUE(res.ok);
    ASSERT_EQ(res.outputs.size(), 1u);
    ASSERT_TRUE(res.outputs[0].present);
    EXPECT_EQ(res.outputs[0].n, 3u);
}

TEST(Pairstat, ErrorsInTheirOrder)
{
    const ArrayPtr a4 = row({1, 2, 3, 4}), b4 = row({1, 3, 2, 4}), a5 = row({1, 2, 3, 4, 5}), df = scalar(2);
    const ArrayPtr none = empty(), none01 = empty(0, 1);
    const ArrayPtr s4 = of_class(mxSINGLE_CLASS, 1, 4), s3 = of_class(mxSINGLE_CLASS, 1, 3);
    const ArrayPtr i1 = of_class(mxINT8_CLASS, 1, 1), l4 = of_class(mxLOGICAL_CLASS, 4, 1);
    const ArrayPtr c4(standin::create_cell(1, 4)), ch4(standin::create_char("abcd"));
    const ArrayPtr sp4(standin::create_sparse(b4.get()));
    const std::vector<ErrorCase> cases = {
        {{}, "Three input!"},
        {{&a4, &b4}, "Three input!"},
        {{&a4, &b4, &df, &df}, "Three input!"},
        {{&none, &b4, &df}, "The first is empty!"},
        {{&none, &none, &none}, "The first is empty!"},
        {{&a4, &none01, &df}, "The second is empty!"},
        {{&a4, &b4, &none}, "The third is empty!"},
        {{&a5, &b4, &df}, "Two inputs should have the same length!"},
        {{&a4, &a5, &df}, "Two inputs should have the same length!"},
        // The class checks come after every check above.
        {{&s3, &b4, &df}, "Two inputs should have the same length!"},
        {{&s4, &b4, &df}, "The first input is not a real full double array!"},
        {{&c4, &b4, &df}, "The first input is not a real full double array!"},
        {{&ch4, &b4, &df}, "The first input is not a real full double array!"},
        {{&a4, &l4, &df}, "The second input is not a real full double array!"},
        {{&a4, &sp4, &df}, "The second input is not a real full double array!"},
        {{&a4, &b4, &i1}, "The third input is not a real full double array!"},
    };
    expect_errors("pairstat", 1, cases);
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
