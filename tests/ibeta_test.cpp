// ibeta against the committed mpmath grid (tests/reference/ibeta_grid.tsv),
// in one elementwise call; the special values, the elementwise rule and the
// errors are rows of the shared case table (tests/cases/ibeta.tsv).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "bits.h"
#include "grid_file.h"
#include "plugin_call.h"

using namespace support;

namespace {

std::vector<double> ibeta(const std::vector<double>& x, const std::vector<double>& a, const std::vector<double>& b)
{
    const ArrayPtr ax = matrix(x.size(), 1, x), aa = matrix(a.size(), 1, a), ab = matrix(b.size(), 1, b);
    const Result r = call("ibeta", 1, {&ax, &aa, &ab});
    EXPECT_TRUE(r.ok) << r.message;
    return r.ok ? r.outputs.at(0).v : std::vector<double>(x.size(), NAN);
}

// Relative error at most 1e-13 where the value is at least 1e-300, except
// where the smaller of I and 1 - I is one minus the larger (past the switch
// point x = (a + 1)/(a + b + 2)): there the larger one's few units in the
// last place grow by their ratio, 1e-15 (1 - I)/I allowed.
TEST(ibeta, GridWithinItsBound)
{
    const auto grid = read_grid("ibeta_grid.tsv");
    ASSERT_GT(grid.size(), 400u);
    std::vector<double> x, a, b;
    for (const auto& g : grid) {
        x.push_back(g[0]);
        a.push_back(g[1]);
        b.push_back(g[2]);
    }
    const std::vector<double> got = ibeta(x, a, b);
    double worst = 0;
    size_t checked = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        const double exact = grid[i][3], comp = grid[i][4];
        if (exact < 1e-300) continue;
        const bool past = x[i] >= (a[i] + 1) / ((a[i] + b[i]) + 2);
        const double bound = 1e-13 + (past ? 1e-15 * comp / exact : 0.0);
        const double err = std::fabs(got[i] - exact) / exact;
        worst = std::max(worst, err);
        ++checked;
        EXPECT_LE(err, bound) << "ibeta(" << x[i] << ", " << a[i] << ", " << b[i] << ") = " << got[i]
                              << ", exact " << exact;
    }
    std::printf("ibeta grid: %zu points checked, worst relative error %.3g\n", checked, worst);
}

// I_x(a, b) + I_(1-x)(b, a) = 1, both computed (1 - x exact for x >= 1/2):
// within a few units in the last place of 1 (the larger half's error, as
// where the smaller comes from its own series).
TEST(ibeta, SymmetryToRounding)
{
    const auto grid = read_grid("ibeta_grid.tsv");
    std::vector<double> x, a, b, y;
    for (const auto& g : grid) {
        if (g[0] < 0.5) continue;
        x.push_back(g[0]);
        a.push_back(g[1]);
        b.push_back(g[2]);
        y.push_back(1 - g[0]);
    }
    const std::vector<double> i1 = ibeta(x, a, b), i2 = ibeta(y, b, a);
    for (size_t k = 0; k < x.size(); ++k)
        EXPECT_NEAR(i1[k] + i2[k], 1.0, 2e-15) << "x = " << x[k] << ", a = " << a[k] << ", b = " << b[k];
}

// Small shapes, down to the least subnormal, on both sides of the limits
// the routine leans on (2^-84 and 2^-30): every value stays in [0, 1], and
// I_x(a, b) + I_(1-x)(b, a) = 1 holds to rounding (1 - x exact for x >= 1/2).
// The values themselves are case-table rows from mpmath.
TEST(ibeta, SmallShapesStayInRange)
{
    const std::vector<double> shapes = {5e-324, 1e-310, 1e-300, 1e-200, 1e-40, 2e-26, 6e-26, 1e-20, 1e-16,
                                        9e-10,  1e-9,   1e-6,   1e-3,   0.5,   3,     1e3,   1e12};
    const std::vector<double> xs = {5e-324, 1e-300, 1e-30, 1e-5, 0.1, 0.5, 0.75, 0.9, 0.999, 0.99999999999999989};
    std::vector<double> x, a, b, y;
    for (double sa : shapes)
        for (double sb : shapes)
            for (double sx : xs) {
                if (sa > 1e-3 && sb > 1e-3) continue;
                x.push_back(sx);
                a.push_back(sa);
                b.push_back(sb);
                y.push_back(1 - sx);
            }
    const std::vector<double> i1 = ibeta(x, a, b), i2 = ibeta(y, b, a);
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_TRUE(i1[k] >= 0.0 && i1[k] <= 1.0) << "ibeta(" << x[k] << ", " << a[k] << ", " << b[k] << ") = " << i1[k];
        if (x[k] >= 0.5) {
            EXPECT_NEAR(i1[k] + i2[k], 1.0, 4.5e-16) << "x = " << x[k] << ", a = " << a[k] << ", b = " << b[k];
        }
    }
}

// Shapes from 1e9 to 1e300, x from 40 spreads below the mean to 40 above:
// no NaN, every value in [0, 1], non-decreasing in x, and I_x(a, b) +
// I_(1-x)(b, a) = 1 to rounding. Values against mpmath are case-table rows.
TEST(ibeta, LargeShapesAreADistribution)
{
    const std::vector<double> shapes = {1e9, 3.7e10, 1e12, 2.5e13, 1e16, 1e40, 1e100, 1e200, 1e300};
    for (double a : shapes)
        for (double b : shapes) {
            const double p = a / (a + b), spread = std::sqrt((p * (b / (a + b))) / (a + b));
            std::vector<double> x, y;
            for (int k = -40; k <= 40; ++k) {
                const double v = p + k * spread;
                if (!(v > 0.0 && v < 1.0) || (!x.empty() && v == x.back())) continue;
                x.push_back(v);
                y.push_back(1.0 - v);
            }
            const std::vector<double> i1 = ibeta(x, std::vector<double>(x.size(), a), std::vector<double>(x.size(), b));
            const std::vector<double> i2 = ibeta(y, std::vector<double>(x.size(), b), std::vector<double>(x.size(), a));
            for (size_t k = 0; k < x.size(); ++k) {
                EXPECT_TRUE(i1[k] >= 0.0 && i1[k] <= 1.0) << "ibeta(" << x[k] << ", " << a << ", " << b << ") = " << i1[k];
                if (k > 0) {
                    EXPECT_GE(i1[k], i1[k - 1]) << "x = " << x[k] << ", a = " << a << ", b = " << b;
                }
                if (x[k] >= 0.5) {
                    EXPECT_NEAR(i1[k] + i2[k], 1.0, 4.5e-16) << "x = " << x[k] << ", a = " << a << ", b = " << b;
                }
            }
        }
}

// I_x(1, 1) = x, the same double, for x across [0, 1] and its subnormals.
TEST(ibeta, UniformIsX)
{
    std::vector<double> x;
    for (int k = 0; k < 4000; ++k) x.push_back(std::ldexp(static_cast<double>((k * 2654435761u) % 1000003u) / 1000003.0, -(k % 1080)));
    const std::vector<double> got = ibeta(x, std::vector<double>(x.size(), 1.0), std::vector<double>(x.size(), 1.0));
    for (size_t k = 0; k < x.size(); ++k) EXPECT_EQ(bits(got[k]), bits(x[k])) << "ibeta(" << x[k] << ", 1, 1)";
}

// One elementwise call gives each element the bits of its own scalar call.
TEST(ibeta, ElementsAsTheirScalarCalls)
{
    const std::vector<double> x = {0.1, 0.5, 0.999, 1e-5}, a = {2, 1e3, 0.5, 1e-3}, b = {3, 1e3, 7e6, 50};
    const std::vector<double> all = ibeta(x, a, b);
    for (size_t k = 0; k < x.size(); ++k)
        EXPECT_EQ(bits(all[k]), bits(ibeta({x[k]}, {a[k]}, {b[k]})[0])) << k;
}

// A call large enough to run on several threads gives every element the bits
// of the same element in calls too small for more than one: the elements
// are independent, whichever thread takes them.
TEST(ibeta, ALargeCallHasTheBitsOfSmallOnes)
{
    const size_t n = 100003, piece = 4096;
    std::vector<double> x(n), a(n), b(n);
    for (size_t i = 0; i < n; ++i) {
        // Weyl sequences: x uniform, the shapes log-uniform in [1e-3, 1e7].
        x[i] = std::fmod(static_cast<double>(i) * 0.6180339887498949, 1.0);
        a[i] = std::pow(10.0, 10.0 * std::fmod(static_cast<double>(i) * 1.4142135623730951, 1.0) - 3.0);
        b[i] = std::pow(10.0, 10.0 * std::fmod(static_cast<double>(i) * 1.7320508075688772, 1.0) - 3.0);
    }
    const std::vector<double> all = ibeta(x, a, b);
    size_t differ = 0;
    for (size_t i0 = 0; i0 < n; i0 += piece) {
        const size_t i1 = std::min(n, i0 + piece);
        const std::vector<double> part = ibeta({x.begin() + i0, x.begin() + i1}, {a.begin() + i0, a.begin() + i1},
                                               {b.begin() + i0, b.begin() + i1});
        for (size_t i = i0; i < i1; ++i) differ += bits(all[i]) != bits(part[i - i0]);
    }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
