#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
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

TEST(contfrac, ClosedForms)
{
    // Three steps of rounding leave it three units (4.4e-16 each) low.
    EXPECT_NEAR(contfrac(2, 3, 0.4), 205.0 / 81.0, 2e-15) << "the fraction's exact value";
    EXPECT_EQ(contfrac(1, 1, 1.0), 1 / CF_FLOOR) << "the floor is 2^-970 - 2^-1022, not 2^-970";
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

}  // namespace
