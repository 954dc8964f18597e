#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const uint64_t SENTINEL = 0x40F869FFD70A3D71;  // 99999.99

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

struct Case {
    double t, df;
    uint64_t bits;
    const char* why;
};

// Bits from the written nesting of N_i, D_i and B, each operation rounded,
// with 0.5 * pow(B, -8.0) from the same libm (an independent script).
const Case exact_cases[] = {
    {2, 10, 0x3fa2c8dbe490e975, "headline case, about 0.0367"},
    {-2, 10, 0x3feed37241b6f169, "t < 0 gives 1 - P of |t|"},
    {1, 30, 0x3fc4d1e0525942e3, "about 0.163"},
    {2, 4.000000000000001, 0x3fadb7a235b486fe, "the next double above 4 is computed, about 0.058"},
    {1, Inf, 0x3fc44e9b9323b748, "h = 0: each A_i is its c0"},
    {1, 4.5, 0x3fc78d8cf8c27b67, "df close to 4: the h terms weigh most"},
    {-3, 5, 0x3fef86cab721d66a, "negative t just above the sentinel range"},
    {0.25, 12, 0x3fd9d179eeb1df17, "small |t|"},
    {0, 10, 0x3fe0000000000000, "t = 0: B = 1, exactly 0.5"},
    {-0.0, 7, 0x3fe0000000000000, "t = -0: exactly 0.5 too"},
    {Inf, 10, 0x0000000000000000, "t = +Inf: B = Inf, pow gives 0"},
    {-Inf, 10, 0x3ff0000000000000, "t = -Inf: 1 - 0"},
    {2, 4, SENTINEL, "df = 4 exactly is at or below 4"},
    {NaN, 4, SENTINEL, "t is not used at or below 4"},
    {2, 0, SENTINEL, "df = 0"},
    {-2, -3, SENTINEL, "negative df"},
    {2, -Inf, SENTINEL, "df = -Inf"},
};

TEST(tailt, BitForBit)
{
    for (const Case& c : exact_cases)
        EXPECT_EQ(bits(tailt(c.t, c.df)), c.bits) << "tailt(" << c.t << ", " << c.df << "): " << c.why;
}

TEST(tailt, NaNPassesThrough)
{
    EXPECT_TRUE(std::isnan(tailt(2, NaN))) << "a NaN df is not <= 4";
    EXPECT_TRUE(std::isnan(tailt(-2, NaN))) << "a NaN df is not <= 4";
    EXPECT_TRUE(std::isnan(tailt(NaN, 10))) << "a NaN t above 4";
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

TEST(tailt, OnlyFirstElementsCount)
{
    const ArrayPtr t = row({2, -5, NaN}), df = column({10, 3});
    const Result res = call("tailt", 1, {&t, &df});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs[0].m, 1u);
    ASSERT_EQ(res.outputs[0].n, 1u);
    EXPECT_EQ(bits(res.outputs[0].v[0]), 0x3fa2c8dbe490e975u);
}

TEST(tailt, ComplexInputIsRefused)
{
    const ArrayPtr z = complex_row({-2}, {7}), t = scalar(-2), df = scalar(10);
    expect_errors("tailt", 1, {
        {{&z, &df}, "The first input is not a real full double array!"},
        {{&t, &z}, "The second input is not a real full double array!"},
    });
}

TEST(tailt, NoOutputAskedStillFillsSlotOne)
{
    const ArrayPtr t = scalar(2), df = scalar(3);
    const Result res = call("tailt", 0, {&t, &df});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs.size(), 1u);
    ASSERT_TRUE(res.outputs[0].present);
    EXPECT_EQ(bits(res.outputs[0].v.at(0)), SENTINEL);
}

TEST(tailt, ErrorsInTheirOrder)
{
    const ArrayPtr t = scalar(2), df = scalar(10), none = empty(), none30 = empty(3, 0);
    const ArrayPtr s1 = of_class(mxSINGLE_CLASS, 1, 1), se = of_class(mxSINGLE_CLASS, 0, 0);
    const ArrayPtr i1 = of_class(mxINT32_CLASS, 1, 1);
    const ArrayPtr sp(standin::create_sparse(df.get()));
    const std::vector<ErrorCase> cases = {
        {{}, "Two inputs!"},
        {{&t}, "Two inputs!"},
        {{&t, &df, &df}, "Two inputs!"},
        {{&none, &none}, "t is empty!"},
        {{&none, &df}, "t is empty!"},
        {{&t, &none30}, "df is empty!"},
        // Emptiness is tested before the class.
        {{&se, &df}, "t is empty!"},
        {{&s1, &none}, "df is empty!"},
        {{&s1, &df}, "The first input is not a real full double array!"},
        {{&t, &i1}, "The second input is not a real full double array!"},
        {{&t, &sp}, "The second input is not a real full double array!"},
    };
    expect_errors("tailt", 1, cases);
}

}  // namespace
