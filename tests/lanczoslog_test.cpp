#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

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

struct Case {
    double x;
    uint64_t bits;
    const char* why;
};

// Bits from an independent script in the written order: t_j = c_j / (x + j)
// summed from j = 1, + c0, (ser * scale) / x, then ln q + ((w ln u) - u),
// with the same libm log. A wrong constant, a run-time sqrt(2 pi) or another
// grouping moves at least one of these.
const Case exact_cases[] = {
    {1, 0xbcc0000000000000, "-2^-51 where ln Gamma is 0"},
    {2, 0xbcc0000000000000, "-2^-51 where ln Gamma is 0"},
    {0.5, 0x3fe250d048e7a340, "ln sqrt(pi) + 4.3e-14"},
    {10, 0x40299a8921a7f8e4, "ln 9! + 4.9e-13"},
    {1.5, 0xbfbeeb95b094c2e0, "a value near the minimum of Gamma"},
    {100, 0x40767225b4879b8b, "large x, the Stirling terms dominate"},
    {1e-6, 0x402ba18a8631c2c4, "small x, the quotient dominates"},
    {0.029, 0x400c31f9d5da59e4, "ser * (scale / x) would give ...59e0"},
    {2.191, 0x3fb79208fbe58a80, "ser * (scale / x) would give ...8aa0"},
    {5.8039377503842824e-307, 0x40860914a8761a43, "the smallest x whose quotient stays finite"},
    {5.803937750384282e-307, 0x7ff0000000000000, "one unit lower the quotient overflows: +Inf"},
    {2.55e305, 0x7fefe001fb1fd3b0, "near the top, w * ln u still finite"},
    {2.57e305, 0x7ff0000000000000, "w * ln u overflows: +Inf"},
    {0.0, 0x7ff0000000000000, "+0: q = +Inf"},
    {-2, 0x7ff0000000000000, "-2 is not reflected: c2 / +0 makes q = +Inf"},
};

TEST(lanczoslog, BitForBit)
{
    for (const Case& c : exact_cases)
        EXPECT_EQ(bits(lanczoslog(c.x)), c.bits) << "lanczoslog(" << c.x << "): " << c.why;
}

TEST(lanczoslog, NaNAtTheEdges)
{
    const struct {
        double x;
        const char* why;
    } cases[] = {
        {-0.0, "-0: q = -Inf"},
        {-0.5, "not reflected: negative q"},
        {-1, "not rejected: c1 / 0 = +Inf, q = -Inf"},
        {Inf, "Inf - Inf in the last step"},
        {NaN, "NaN"},
    };
    for (const auto& c : cases) EXPECT_TRUE(std::isnan(lanczoslog(c.x))) << "lanczoslog(" << c.x << "): " << c.why;
}

TEST(lanczoslog, ClosedForms)
{
    EXPECT_NEAR(lanczoslog(1), 0.0, 2e-15);
    EXPECT_NEAR(lanczoslog(2), 0.0, 2e-15);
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
        const double x = std::pow(10.0, -6.0 + 9.0 * i / n);
        EXPECT_NEAR(lanczoslog(x), std::lgamma(x), 2e-10) << "lanczoslog(" << x << ")";
    }
}

TEST(lanczoslog, OnlyTheFirstElementCounts)
{
    const ArrayPtr x = matrix(2, 2, {10, -1, NaN, 0});
    const Result res = call("lanczoslog", 1, {&x});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs[0].m, 1u);
    ASSERT_EQ(res.outputs[0].n, 1u);
    EXPECT_EQ(bits(res.outputs[0].v[0]), 0x40299a8921a7f8e4u);
}

TEST(lanczoslog, ComplexInputIsRefused)
{
    // A zero imaginary part is still a complex array.
    const ArrayPtr z = complex_row({0.5}, {-3}), zero = complex_row({0.5}, {0});
    expect_errors("lanczoslog", 1, {
        {{&z}, "The first input is not a real full double array!"},
        {{&zero}, "The first input is not a real full double array!"},
    });
}

TEST(lanczoslog, NoOutputAskedStillFillsSlotOne)
{
    const ArrayPtr x = scalar(10);
    const Result res = call("lanczoslog", 0, {&x});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs.size(), 1u);
    ASSERT_TRUE(res.outputs[0].present);
    EXPECT_EQ(bits(res.outputs[0].v.at(0)), 0x40299a8921a7f8e4u);
}

TEST(lanczoslog, ErrorsInTheirOrder)
{
    const ArrayPtr x = scalar(2), none = empty(), none05 = empty(0, 5);
    const ArrayPtr s1 = of_class(mxSINGLE_CLASS, 1, 1), se = of_class(mxSINGLE_CLASS, 1, 0);
    const ArrayPtr l1 = of_class(mxLOGICAL_CLASS, 1, 1), c1(standin::create_cell(1, 1));
    const ArrayPtr sp(standin::create_sparse(x.get()));
    const std::vector<ErrorCase> cases = {
        {{}, "Only input!"},
        {{&x, &x}, "Only input!"},
        {{&none, &none}, "Only input!"},
        {{&none}, "The first time series is empty!"},
        {{&none05}, "The first time series is empty!"},
        // Emptiness is tested before the class.
        {{&se}, "The first time series is empty!"},
        {{&s1}, "The first input is not a real full double array!"},
        {{&l1}, "The first input is not a real full double array!"},
        {{&c1}, "The first input is not a real full double array!"},
        {{&sp}, "The first input is not a real full double array!"},
    };
    expect_errors("lanczoslog", 1, cases);
}

}  // namespace
