#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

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

struct Case {
    double r, df, tiny;
    uint64_t t, z;  // expected bits; any NaN is written as 0x7ff8000000000000
    const char* why;
};

// Bits from an independent script: t = r * pow(df / (((1 - r) + tiny) *
// ((1 + r) + tiny)), 0.5) and z = ln(((1 + r) + tiny) / ((1 - r) + tiny)) * 0.5,
// with the same libm.
const Case exact_cases[] = {
    {0.5, 10, 0, 0x3ffd363d1848dcbf, 0x3fe193ea7aad030b, "z = artanh 0.5 = ln(3)/2 to rounding"},
    {-0.75, 25, 0.001, 0xc016a04da1966497, 0xbfef146fc206c719, "the guard enters both ratios"},
    {1, 10, 1e-20, 0x4214d333957bfdd9, 0x40375f57369e9343, "r = 1 with a guard: finite t and z"},
    {-1, 10, 1e-20, 0xc214d333957bfdd9, 0xc0375f57369e9343, "r = -1 with a guard"},
    {0, 10, 0, 0x0000000000000000, 0x0000000000000000, "r = 0: n = q, z exactly 0"},
    {0, 10, 1e-20, 0x0000000000000000, 0x0000000000000000, "r = 0 with a guard"},
    {1, 10, 0, 0x7ff0000000000000, 0x7ff0000000000000, "r = 1, tiny 0: q = 0"},
    {-1, 10, 0, 0xfff0000000000000, 0xfff0000000000000, "r = -1, tiny 0: n = 0"},
    {2, 10, 0, 0x7ff8000000000000, 0x7ff8000000000000, "r = 2: negative ratios"},
    {0.3, -5, 0, 0x7ff8000000000000, 0x3fd3cf2b50617c97, "negative df: t NaN, z unchanged"},
    {0.3, 1e300, 0, 0x5ef8984292be15eb, 0x3fd3cf2b50617c97, "huge df: z unchanged"},
    {0.5, 0, 0, 0x0000000000000000, 0x3fe193ea7aad030b, "df = 0: t = 0"},
    // pow and sqrt part at -0 and -Inf.
    {0.5, -0.0, 0, 0x0000000000000000, 0x3fe193ea7aad030b, "pow(-0, 0.5) = +0; sqrt would give -0"},
    {0.5, -Inf, 0, 0x7ff0000000000000, 0x3fe193ea7aad030b, "pow(-Inf, 0.5) = +Inf; sqrt would give NaN"},
};

uint64_t canonical(double v)
{
    return std::isnan(v) ? 0x7ff8000000000000 : bits(v);
}

TEST(rsignif, BitForBit)
{
    for (const Case& c : exact_cases) {
        const Pair p = rsignif(c.r, c.df, c.tiny);
        EXPECT_EQ(canonical(p.t), c.t) << "t of rsignif(" << c.r << ", " << c.df << ", " << c.tiny << "): " << c.why;
        EXPECT_EQ(canonical(p.z), c.z) << "z of rsignif(" << c.r << ", " << c.df << ", " << c.tiny << "): " << c.why;
    }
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

TEST(rsignif, OutputsFollowTheNumberAsked)
{
    const ArrayPtr r = scalar(0.5), df = scalar(10), tiny = scalar(0);
    for (int nlhs : {0, 1}) {
        // The host gives max(1, nlhs) slots and faults a write past them.
        const Result res = call("rsignif", nlhs, {&r, &df, &tiny});
        ASSERT_TRUE(res.ok) << "nlhs " << nlhs << ": " << res.message;
        ASSERT_EQ(res.outputs.size(), 1u) << "nlhs " << nlhs;
        ASSERT_TRUE(res.outputs[0].present) << "nlhs " << nlhs;
        EXPECT_EQ(bits(res.outputs[0].v.at(0)), 0x3ffd363d1848dcbfu) << "nlhs " << nlhs << ": slot 1 holds t";
    }
    {
        const Result res = call("rsignif", 2, {&r, &df, &tiny});
        ASSERT_TRUE(res.ok) << res.message;
        ASSERT_EQ(res.outputs.size(), 2u);
        EXPECT_EQ(bits(res.outputs[0].v.at(0)), 0x3ffd363d1848dcbfu);
        EXPECT_EQ(bits(res.outputs[1].v.at(0)), 0x3fe193ea7aad030bu);
    }
    {
        const Result res = call("rsignif", 3, {&r, &df, &tiny});
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.identifier, "mexhost:unassignedOutputs") << "there is no third output";
    }
}

TEST(rsignif, OnlyFirstElementsCount)
{
    const ArrayPtr r = row({0.5, 2}), df = column({10, -1}), tiny = matrix(2, 2, {0, 1, 1, 1});
    const Result res = call("rsignif", 2, {&r, &df, &tiny});
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(res.outputs.size(), 2u);
    EXPECT_EQ(bits(res.outputs[0].v.at(0)), 0x3ffd363d1848dcbfu);
    EXPECT_EQ(bits(res.outputs[1].v.at(0)), 0x3fe193ea7aad030bu);
}

TEST(rsignif, ComplexInputIsRefused)
{
    const ArrayPtr z = complex_row({0.5}, {0.25}), r = scalar(0.5), df = scalar(10), tiny = scalar(0);
    for (int nlhs : {1, 2})
        expect_errors("rsignif", nlhs, {
            {{&z, &df, &tiny}, "The first input is not a real full double array!"},
            {{&r, &z, &tiny}, "The second input is not a real full double array!"},
            {{&r, &df, &z}, "The third input is not a real full double array!"},
        });
}

TEST(rsignif, ErrorsInTheirOrder)
{
    const ArrayPtr v = scalar(0.5), none = empty(), none01 = empty(0, 1);
    const ArrayPtr s1 = of_class(mxSINGLE_CLASS, 1, 1), se = of_class(mxSINGLE_CLASS, 0, 0);
    const ArrayPtr i1 = of_class(mxINT64_CLASS, 1, 1), c1(standin::create_cell(1, 1));
    const ArrayPtr sp(standin::create_sparse(v.get()));
    const std::vector<ErrorCase> cases = {
        {{}, "You have to input three parameters!"},
        {{&v, &v}, "You have to input three parameters!"},
        {{&v, &v, &v, &v}, "You have to input three parameters!"},
        {{&none, &v, &v}, "r is empty!"},
        {{&v, &none, &none}, "df is empty!"},
        {{&v, &v, &none01}, "tiny is empty!"},
        // Emptiness is tested before the class.
        {{&s1, &v, &se}, "tiny is empty!"},
        {{&c1, &v, &v}, "The first input is not a real full double array!"},
        {{&v, &s1, &v}, "The second input is not a real full double array!"},
        {{&v, &v, &i1}, "The third input is not a real full double array!"},
        {{&v, &v, &sp}, "The third input is not a real full double array!"},
    };
    for (int nlhs : {1, 2}) expect_errors("rsignif", nlhs, cases);
}

}  // namespace
