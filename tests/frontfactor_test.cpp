#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

double call3(const char* name, double a, double b, double x)
{
    const ArrayPtr aa = scalar(a), ab = scalar(b), ax = scalar(x);
    const Result res = call(name, 1, {&aa, &ab, &ax});
    EXPECT_TRUE(res.ok) << name << "(" << a << ", " << b << ", " << x << "): " << res.message;
    if (!res.ok) return NaN;
    EXPECT_EQ(res.outputs.at(0).m, 1u);
    EXPECT_EQ(res.outputs.at(0).n, 1u);
    return res.outputs[0].v.at(0);
}

double frontfactor(double a, double b, double x)
{
    return call3("frontfactor", a, b, x);
}

struct Case {
    double a, b, x;
    uint64_t bits;
    const char* why;
};

// Bits from an independent script: the Lanczos log-gamma in its written
// order, D = (g_s - g_a) - g_b, E = (D + a ln x) + b ln(1 - x), exp(E),
// with the same libm.
const Case exact_cases[] = {
    {2, 3, 0.4, 0x3fda8ac5c13fd0db, "12 * 0.4^2 * 0.6^3 = 0.41472, 6e-16 above"},
    {1, 1, 0.5, 0x3fd0000000000002, "0.25, two units above"},
    {0.5, 0.5, 0.5, 0x3fc45f306dc9c693, "1/(2 pi), 1.4e-14 below"},
    {3.5, 1.25, 0.3, 0x3faab1b629a9a59b, "non-integer shapes"},
    {10, 20, 0.25, 0x3fe362742312678d, "larger shapes: D is a difference of large log-gammas"},
    {2.76, 5.67, 0.38, 0x3fdff0d379d8c9c3, "g_s - (g_a + g_b) would give ...c9bb"},
    {2, 3, 0.0, 0x0000000000000000, "x = 0: ln 0 = -Inf, exp(-Inf) = 0"},
    {2, 3, 1.0, 0x0000000000000000, "x = 1: ln(1 - 1) = -Inf"},
    {0, 3, 0.5, 0x0000000000000000, "a = 0: log_gamma(0) = +Inf makes D = -Inf"},
};

TEST(frontfactor, BitForBit)
{
    for (const Case& c : exact_cases)
        EXPECT_EQ(bits(frontfactor(c.a, c.b, c.x)), c.bits)
            << "frontfactor(" << c.a << ", " << c.b << ", " << c.x << "): " << c.why;
}

TEST(frontfactor, ClosedForms)
{
    EXPECT_NEAR(frontfactor(2, 3, 0.4), 12 * 0.4 * 0.4 * 0.6 * 0.6 * 0.6, 1e-14);
    EXPECT_NEAR(frontfactor(1, 1, 0.5), 0.25, 1e-14);
    EXPECT_NEAR(frontfactor(0.5, 0.5, 0.5), 1 / (2 * M_PI), 1e-13);
}

TEST(frontfactor, NaNWhereTheEndsGetNoSpecialCase)
{
    const struct {
        double a, b, x;
        const char* why;
    } cases[] = {
        {0, 3, 0.0, "0 * ln 0 = 0 * -Inf"},
        {2, 0, 1.0, "0 * ln(1 - 1) = 0 * -Inf"},
        {2, 3, -0.1, "ln of a negative x"},
        {2, 3, 1.5, "ln of a negative 1 - x"},
        {NaN, 3, 0.5, "NaN a"},
        {2, NaN, 0.5, "NaN b"},
        {2, 3, NaN, "NaN x"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(std::isnan(frontfactor(c.a, c.b, c.x)))
            << "frontfactor(" << c.a << ", " << c.b << ", " << c.x << "): " << c.why;
}

// I_x(a, b) = frontfactor * contfrac / a where the fraction converges
// (x < (a + 1)/(a + b + 2)). References: closed forms I_x(1, b) = 1 - (1-x)^b
// and I_x(a, 1) = x^a, and mpmath.betainc(a, b, 0, x, regularized=True) at 40
// digits. The log-gamma error (2e-10 in each of three values) bounds the
// relative error.
TEST(frontfactor, WithContfracGivesTheRegularizedIncompleteBeta)
{
    const struct {
        double a, b, x, exact;
        const char* source;
    } cases[] = {
        {1, 4, 0.25, 0.68359375, "1 - 0.75^4"},
        {5, 1, 0.6, 0.07776, "0.6^5"},
        {2, 3, 0.4, 0.5248, "1 - 0.6^4 - 4 * 0.4 * 0.6^3"},
        {3.5, 1.25, 0.3, 0.021760471289191620172, "mpmath"},
        {10, 20, 0.25, 0.16630494959787944786, "mpmath"},
        {0.5, 0.5, 0.2, 0.29516723530086655719, "mpmath; equals (2/pi) asin(sqrt 0.2)"},
    };
    for (const auto& c : cases) {
        const double i = frontfactor(c.a, c.b, c.x) * call3("contfrac", c.a, c.b, c.x) / c.a;
        EXPECT_NEAR(i, c.exact, 1e-9 * c.exact) << "I_" << c.x << "(" << c.a << ", " << c.b << "), " << c.source;
    }
}

TEST(frontfactor, OnlyFirstElementsCount)
{
    const ArrayPtr a = row({2, 0}), b = column({3, NaN}), x = matrix(2, 2, {0.4, 7, 7, 7});
    const Result res = call("frontfactor", 1, {&a, &b, &x});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs[0].m, 1u);
    ASSERT_EQ(res.outputs[0].n, 1u);
    EXPECT_EQ(bits(res.outputs[0].v[0]), 0x3fda8ac5c13fd0dbu);
}

TEST(frontfactor, ComplexInputIsRefused)
{
    const ArrayPtr z = complex_row({0.4}, {0.5}), a = scalar(2), b = scalar(3), x = scalar(0.4);
    expect_errors("frontfactor", 1, {
        {{&z, &b, &x}, "The first input is not a real full double array!"},
        {{&a, &z, &x}, "The second input is not a real full double array!"},
        {{&a, &b, &z}, "The third input is not a real full double array!"},
    });
}

TEST(frontfactor, NoOutputAskedStillFillsSlotOne)
{
    const ArrayPtr a = scalar(1), b = scalar(1), x = scalar(0.5);
    const Result res = call("frontfactor", 0, {&a, &b, &x});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs.size(), 1u);
    ASSERT_TRUE(res.outputs[0].present);
    EXPECT_EQ(bits(res.outputs[0].v.at(0)), 0x3fd0000000000002u);
}

TEST(frontfactor, ErrorsInTheirOrder)
{
    const ArrayPtr v = scalar(0.5), none = empty(), none10 = empty(1, 0);
    const ArrayPtr s1 = of_class(mxSINGLE_CLASS, 1, 1), se = of_class(mxSINGLE_CLASS, 0, 1);
    const ArrayPtr u1 = of_class(mxUINT8_CLASS, 1, 1), ch(standin::create_char("a"));
    const ArrayPtr sp(standin::create_sparse(v.get()));
    const std::vector<ErrorCase> cases = {
        {{}, "Three input!"},
        {{&v, &v}, "Three input!"},
        {{&v, &v, &v, &v}, "Three input!"},
        {{&none, &none, &v}, "The first input is empty!"},
        {{&none, &v, &v}, "The first input is empty!"},
        {{&v, &none10, &v}, "The second input is empty!"},
        {{&v, &v, &none}, "The thrid input is empty!"},
        // Emptiness is tested before the class.
        {{&s1, &v, &se}, "The thrid input is empty!"},
        {{&s1, &v, &v}, "The first input is not a real full double array!"},
        {{&v, &ch, &v}, "The second input is not a real full double array!"},
        {{&v, &v, &u1}, "The third input is not a real full double array!"},
        {{&v, &v, &sp}, "The third input is not a real full double array!"},
    };
    expect_errors("frontfactor", 1, cases);
}

}  // namespace
