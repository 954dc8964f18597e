#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const double CF_FLOOR = from_bits(0x034FFFFFFFFFFFFE);  // 2^-970 - 2^-1022

double contfrac(double a, double b, double x)
{
    const ArrayPtr aa = scalar(a), ab = scalar(b), ax = scalar(x);
    const Result res = call("contfrac", 1, {&aa, &ab, &ax});
    EXPECT_TRUE(res.ok) << "contfrac(" << a << ", " << b << ", " << x << "): " << res.message;
    if (!res.ok) return NaN;
    EXPECT_EQ(res.outputs.at(0).m, 1u);
    EXPECT_EQ(res.outputs.at(0).n, 1u);
    return res.outputs[0].v.at(0);
}

struct Case {
    double a, b, x;
    uint64_t bits;
    const char* why;
};

// No libm function is involved: the bits follow from the written grouping of
// the start, the even and odd halves and the stopping test, replayed step by
// step in an independent script.
const Case exact_cases[] = {
    {1, 1, 0.0, 0x3ff0000000000000, "x = 0: both partial numerators 0, one step"},
    {2, 3, 0.0, 0x3ff0000000000000, "x = 0 with other shapes"},
    {1, 1, 0.5, 0x4000000000000000, "2.0 after one step"},
    {1, 1, 1.0, 0x7c90000000000001, "first d exactly 0, floored: 1 / CF_FLOOR"},
    {1, 1, 2.0, 0xbff0000000000000, "odd half makes d and c exactly 0: both floored, delta = 1, -1.0"},
    {5, 1, 0.6, 0x4004000000000000, "b = 1: the first even term is 0, 2.5 after one step"},
    {2, 3, 0.4, 0x40043f35ba781946, "205/81 three units low, after three steps"},
    {1, 4, 0.3, 0x4005197b933eccee, "four steps"},
    {0.5, 0.5, 0.2, 0x3ff28bc0635d1512, "six steps"},
    {3.5, 1.25, 0.3, 0x3ff75f6bcf444019, "seven steps"},
    {10, 20, 0.25, 0x4005f67d28727ddf, "ten steps"},
    {9.89, 9.62, 0.31, 0x40013c6a7f1367f1, "shapes with full mantissas: regrouping a partial numerator shows"},
    {8.67, 0.85, 0.76, 0x401008464bbda349, "fourteen steps, b - m negative from m = 1"},
    {1e5, 1e5, 0.5, 0x408183ffa2d0b035, "converges at step 243, past the first 100"},
};

TEST(contfrac, BitForBit)
{
    for (const Case& c : exact_cases)
        EXPECT_EQ(bits(contfrac(c.a, c.b, c.x)), c.bits)
            << "contfrac(" << c.a << ", " << c.b << ", " << c.x << "): " << c.why;
}

TEST(contfrac, ClosedForms)
{
    // Three steps of rounding leave it three units (4.4e-16 each) low.
    EXPECT_NEAR(contfrac(2, 3, 0.4), 205.0 / 81.0, 2e-15) << "the fraction's exact value";
    EXPECT_EQ(contfrac(1, 1, 1.0), 1 / CF_FLOOR) << "the floor is 2^-970 - 2^-1022, not 2^-970";
}

TEST(contfrac, NaNStaysNaN)
{
    EXPECT_TRUE(std::isnan(contfrac(NaN, 1, 0.5))) << "NaN a";
    EXPECT_TRUE(std::isnan(contfrac(1, NaN, 0.5))) << "NaN b";
    EXPECT_TRUE(std::isnan(contfrac(1, 1, NaN))) << "NaN x";
    EXPECT_TRUE(std::isnan(contfrac(1, Inf, 0.5))) << "b = Inf: Inf * -0 in the first even half";
}

// Shapes whose fraction needs hundreds to hundreds of thousands of steps,
// against 40-digit values: a B(a, a) 2^(2a - 1) where x = 1/2 and a = b, a
// high-precision evaluation of the fraction elsewhere. Their relative error
// grows with the steps taken; stopping at step 100 was off by 12% at 1e6.
TEST(contfrac, ConvergesPastOneHundredSteps)
{
    struct Far {
        double a, b, x, f, rel;
    };
    const Far cases[] = {
        {1e6, 1e6, 0.5, 1772.4540724622612378, 1e-12},
        {1e8, 1e8, 0.5, 17724.538531210833423, 1e-10},
        {1e6, 1e5, 0.9, 99.901284741708981491, 1e-12},
        {1e5, 1e6, 0.09, 92.730843534795560994, 1e-12},
        {1e15, 1e15, 0.4999999999999, 56049512.263886715139, 2e-7},
    };
    for (const Far& c : cases)
        EXPECT_NEAR(contfrac(c.a, c.b, c.x), c.f, c.f * c.rel) << "contfrac(" << c.a << ", " << c.b << ", " << c.x << ")";
}

TEST(contfrac, UnconvergedFractionIsNaN)
{
    // x far above 1: the fraction oscillates for all 2^22 steps.
    EXPECT_TRUE(std::isnan(contfrac(0.5, 0.5, 3))) << "never converges";
}

TEST(contfrac, IncompleteBetaOfEqualShapesAtOneHalfIsOneHalf)
{
    // I_1/2(a, a) = 1/2 exactly; the front factor loses accuracy with a.
    for (double a : {1e6, 1e8}) {
        const ArrayPtr aa = scalar(a), ax = scalar(0.5);
        const Result ff = call("frontfactor", 1, {&aa, &aa, &ax});
        ASSERT_TRUE(ff.ok) << ff.message;
        EXPECT_NEAR(ff.outputs.at(0).v.at(0) * contfrac(a, a, 0.5) / a, 0.5, 1e-6) << "a = b = " << a;
    }
}

TEST(contfrac, OnlyFirstElementsCount)
{
    const ArrayPtr a = row({2, 9}), b = column({3, NaN}), x = matrix(2, 2, {0.4, 0, 0, 0});
    const Result res = call("contfrac", 1, {&a, &b, &x});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs[0].m, 1u);
    ASSERT_EQ(res.outputs[0].n, 1u);
    EXPECT_EQ(bits(res.outputs[0].v[0]), 0x40043f35ba781946u);
}

TEST(contfrac, ComplexInputIsRefused)
{
    // Read by its real part alone, 1 + 1i would give the result of 1.
    const ArrayPtr z = complex_row({1}, {1}), a = scalar(1), b = scalar(1), x = scalar(0.5);
    expect_errors("contfrac", 1, {
        {{&z, &b, &x}, "The first input is not a real full double array!"},
        {{&a, &z, &x}, "The second input is not a real full double array!"},
        {{&a, &b, &z}, "The third input is not a real full double array!"},
    });
}

TEST(contfrac, NoOutputAskedStillFillsSlotOne)
{
    const ArrayPtr a = scalar(1), b = scalar(1), x = scalar(0.5);
    const Result res = call("contfrac", 0, {&a, &b, &x});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs.size(), 1u);
    ASSERT_TRUE(res.outputs[0].present);
    EXPECT_EQ(bits(res.outputs[0].v.at(0)), 0x4000000000000000u);
}

TEST(contfrac, ErrorsInTheirOrder)
{
    const ArrayPtr v = scalar(0.5), none = empty(), none20 = empty(2, 0);
    const ArrayPtr s1 = of_class(mxSINGLE_CLASS, 1, 1), se = of_class(mxSINGLE_CLASS, 0, 0);
    const ArrayPtr i1 = of_class(mxINT16_CLASS, 1, 1), l1 = of_class(mxLOGICAL_CLASS, 1, 1);
    const ArrayPtr sp(standin::create_sparse(v.get()));
    const std::vector<ErrorCase> cases = {
        {{}, "Three input!"},
        {{&v, &v}, "Three input!"},
        {{&v, &v, &v, &v}, "Three input!"},
        {{&none, &none, &none}, "The first input is empty!"},
        {{&v, &none20, &v}, "The second input is empty!"},
        {{&v, &none, &none}, "The second input is empty!"},
        {{&v, &v, &none}, "The third input is empty!"},
        // Emptiness is tested before the class.
        {{&s1, &se, &v}, "The second input is empty!"},
        {{&s1, &v, &v}, "The first input is not a real full double array!"},
        {{&v, &sp, &v}, "The second input is not a real full double array!"},
        {{&v, &v, &i1}, "The third input is not a real full double array!"},
        {{&v, &v, &l1}, "The third input is not a real full double array!"},
    };
    expect_errors("contfrac", 1, cases);
}

}  // namespace
