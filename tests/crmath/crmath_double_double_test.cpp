// The exact steps of crmath_double_double.h. An exact step is checked
// against the exact result in integer arithmetic: hi + lo must be the sum or
// product itself and hi its nearest double; log_pair against mpmath.
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "bits.h"
#include "crmath_double_double.h"

namespace {

using support::bits;
using support::from_bits;
using I128 = __int128;

// v = m 2^e with m an integer of at most 53 bits (v finite, nonzero).
struct Scaled {
    int64_t m;
    int e;
};

Scaled scaled(double v)
{
    int e;
    const double f = std::frexp(v, &e);  // v = f 2^e, 0.5 <= |f| < 1
    return {static_cast<int64_t>(std::ldexp(f, 53)), e - 53};
}

// v 2^-e0 as an integer, for v a multiple of 2^e0 (0 stays 0).
I128 at_scale(double v, int e0)
{
    if (v == 0.0) return 0;
    const Scaled s = scaled(v);
    // A product, not a shift: m may be negative.
    if (s.e >= e0) return static_cast<I128>(s.m) * (static_cast<I128>(1) << (s.e - e0));
    const int drop = e0 - s.e;
    EXPECT_TRUE(drop < 53 && s.m % (int64_t{1} << drop) == 0) << std::hexfloat << v << " is not a multiple of 2^" << e0;
    return drop < 53 ? s.m / (int64_t{1} << drop) : 0;
}

// lo at most half a unit in the last place of hi: hi is the rounded value.
bool rounded(crmath::TwoDouble p)
{
    if (p.lo == 0.0) return true;
    const double ulp = std::nextafter(std::fabs(p.hi), INFINITY) - std::fabs(p.hi);
    return std::fabs(p.lo) <= 0.5 * ulp;
}

// Random doubles with exponents in [-e_range, e_range] and both signs.
struct Draw {
    std::mt19937_64 gen{20261221};
    double operator()(int e_range)
    {
        const uint64_t mant = gen() & ((uint64_t{1} << 52) - 1);
        const int e = static_cast<int>(gen() % (2 * e_range + 1)) - e_range;
        const uint64_t sign = gen() & 1;
        return from_bits((sign << 63) | (static_cast<uint64_t>(e + 1023) << 52) | mant);
    }
};

TEST(CrmathDoubleDouble, TwoProdIsTheExactProduct)
{
    Draw draw;
    for (int i = 0; i < 200000; ++i) {
        const double a = draw(400), b = draw(400);
        const crmath::TwoDouble p = crmath::two_prod(a, b);
        const Scaled sa = scaled(a), sb = scaled(b);
        const int e0 = sa.e + sb.e;
        const I128 exact = static_cast<I128>(sa.m) * sb.m;
        ASSERT_TRUE(at_scale(p.hi, e0) + at_scale(p.lo, e0) == exact)
            << "two_prod(" << std::hexfloat << a << ", " << b << ") = " << p.hi << " + " << p.lo;
        ASSERT_TRUE(rounded(p)) << "two_prod(" << std::hexfloat << a << ", " << b << "): hi not the nearest";
        const crmath::TwoDouble s = crmath::two_square(a);
        ASSERT_TRUE(at_scale(s.hi, 2 * sa.e) + at_scale(s.lo, 2 * sa.e) == static_cast<I128>(sa.m) * sa.m)
            << "two_square(" << std::hexfloat << a << ") = " << s.hi << " + " << s.lo;
        ASSERT_TRUE(rounded(s)) << "two_square(" << std::hexfloat << a << "): hi not the nearest";
    }
}

TEST(CrmathDoubleDouble, TwoSumIsTheExactSum)
{
    Draw draw;
    for (int i = 0; i < 200000; ++i) {
        // Exponents within 60 of each other, so that the exact sum fits 128 bits.
        const double a = draw(30), b = draw(30);
        const Scaled sa = scaled(a), sb = scaled(b);
        const int e0 = sa.e < sb.e ? sa.e : sb.e;
        const I128 exact = at_scale(a, e0) + at_scale(b, e0);
        const crmath::TwoDouble s = crmath::two_sum(a, b);
        ASSERT_TRUE(at_scale(s.hi, e0) + at_scale(s.lo, e0) == exact)
            << "two_sum(" << std::hexfloat << a << ", " << b << ") = " << s.hi << " + " << s.lo;
        ASSERT_TRUE(rounded(s)) << "two_sum(" << std::hexfloat << a << ", " << b << "): hi not the nearest";
        // fast_two_sum takes the larger first.
        const bool a_first = std::fabs(a) >= std::fabs(b);
        const crmath::TwoDouble f = a_first ? crmath::fast_two_sum(a, b) : crmath::fast_two_sum(b, a);
        ASSERT_EQ(bits(f.hi), bits(s.hi)) << "fast_two_sum(" << std::hexfloat << a << ", " << b << ")";
        ASSERT_EQ(bits(f.lo), bits(s.lo)) << "fast_two_sum(" << std::hexfloat << a << ", " << b << ")";
    }
}

TEST(CrmathDoubleDouble, ExactStepsOnNamedValues)
{
    struct Case {
        crmath::TwoDouble got;
        uint64_t hi, lo;
        const char* why;
    };
    const double one_up = 0x1.0000000000001p+0;  // 1 + 2^-52
    const Case cases[] = {
        {crmath::two_prod(one_up, one_up), 0x3FF0000000000002, 0x3970000000000000,
         "(1 + 2^-52)^2 = 1 + 2^-51 + 2^-104"},
        {crmath::two_square(one_up), 0x3FF0000000000002, 0x3970000000000000, "the same by two_square"},
        {crmath::two_prod(0x1p+600, 0x1p-700), 0x39B0000000000000, 0x0000000000000000,
         "powers of two: no error"},
        {crmath::two_sum(1.0, 0x1p-60), 0x3FF0000000000000, 0x3C30000000000000, "2^-60 kept in lo"},
        {crmath::two_sum(0x1p-60, 1.0), 0x3FF0000000000000, 0x3C30000000000000, "either order"},
        {crmath::two_sum(0x1p+53, 1.0), 0x4340000000000000, 0x3FF0000000000000,
         "a tie rounds to even; lo holds the 1"},
        {crmath::two_sum(1.0, -1.0), 0x0000000000000000, 0x0000000000000000, "cancellation to +0"},
        {crmath::fast_two_sum(1.0, -0x1p-54), 0x3FF0000000000000, 0xBC90000000000000,
         "-2^-54 under half a unit of 1: kept in lo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bits(c.got.hi), c.hi) << c.why;
        EXPECT_EQ(bits(c.got.lo), c.lo) << c.why;
    }
}

TEST(CrmathDoubleDouble, SplitHalvesHave26Bits)
{
    Draw draw;
    for (int i = 0; i < 100000; ++i) {
        const double a = draw(900);
        double hi, lo;
        crmath::split(a, hi, lo);
        ASSERT_EQ(bits(hi + lo), bits(a)) << "split(" << std::hexfloat << a << ")";
        const Scaled sh = scaled(hi);
        ASSERT_EQ(sh.m & ((int64_t{1} << 27) - 1), 0) << "split(" << std::hexfloat << a << "): hi " << hi;
        if (lo != 0.0) {
            const int64_t lo_mant = scaled(lo).m;
            const int64_t m = lo_mant < 0 ? -lo_mant : lo_mant;
            ASSERT_EQ(m & ((int64_t{1} << 27) - 1), 0) << "split(" << std::hexfloat << a << "): lo " << lo;
        }
    }
}

TEST(CrmathDoubleDouble, Pow2)
{
    EXPECT_EQ(bits(crmath::pow2(0)), 0x3FF0000000000000u);
    EXPECT_EQ(bits(crmath::pow2(-1022)), 0x0010000000000000u) << "the least normal";
    EXPECT_EQ(bits(crmath::pow2(1023)), 0x7FE0000000000000u) << "the largest power of two";
    EXPECT_EQ(bits(crmath::pow2(-100)), 0x39B0000000000000u);
}

// ln x = H + L with H the nearest double of ln x and L that of the rest:
// mpmath at 300 bits (tests/reference/log_pair_values.py prints these rows).
// log_pair is within 2^-70 of it, log_quick within 2^-61.
TEST(CrmathDoubleDouble, LogPairWithin2ToMinus70)
{
    struct Case {
        double x;
        uint64_t hi, lo;
        const char* why;
    };
    const Case cases[] = {
        {0x1.0000000000000p+1, 0x3FE62E42FEFA39EF, 0x3C7ABC9E3B39803F, "ln 2"},
        {0x1.0000000000000p-1, 0xBFE62E42FEFA39EF, 0xBC7ABC9E3B39803F, "-ln 2"},
        {0x1.4000000000000p+3, 0x40026BB1BBB55516, 0xBCAF48AD494EA3E9, "ln 10"},
        {0x1.8000000000000p+1, 0x3FF193EA7AAD030B, 0xBC9A256F99CAABEB, "ln 3"},
        {0x1.2a05f20000000p+33, 0x4037069E2AA2AA5B, 0xBCBC6B626E89338F, "a large argument"},
        {0x1.56e1fc2f8f359p-997, 0xC085963447F87FB5, 0xBD1AA670D35324E6, "a small argument"},
        {0x0.0000000000001p-1022, 0xC0874385446D71C3, 0xBD28E569FA8EE781, "the least subnormal"},
        {0x1.fffffffffffffp+1023, 0x40862E42FEFA39EF, 0x3D1A9C9E3B39803F, "the largest double"},
        {0x1.ccccccccccccdp-1, 0xBFBAF8E8210A415C, 0x3C562ED262461C3C, "below 1"},
        {0x1.199999999999ap+0, 0x3FB8663F793C46CC, 0x3C5B55A66E0B30EF, "above 1"},
        {0x1.6a09e667f3bcdp-1, 0xBFD62E42FEFA39EE, 0x3C3716FDFDBC882E, "near 1/sqrt 2"},
        {0x1.6a09e667f3bcdp+0, 0x3FD62E42FEFA39F0, 0x3C7C2E0E1B1548C2, "near sqrt 2, where the cells change"},
        {0x1.0000000000001p+0, 0x3CAFFFFFFFFFFFFF, 0x3615555555555554, "one unit above 1"},
        {0x1.fffffffffffffp-1, 0xBCA0000000000000, 0xB940000000000000, "one unit below 1"},
    };
    for (const Case& c : cases) {
        const crmath::TwoDouble l = crmath::log_pair(c.x);
        const double hi = from_bits(c.hi), lo = from_bits(c.lo);
        // The two hi lie within a few units of each other: their difference is exact.
        const double error = (l.hi - hi) + (l.lo - lo);
        EXPECT_LE(std::fabs(error), 0x1p-70 * std::fabs(hi))
            << "log_pair(" << std::hexfloat << c.x << ") = " << l.hi << " + " << l.lo << ": " << c.why;
        EXPECT_TRUE(rounded(l)) << "log_pair(" << std::hexfloat << c.x << "): not normalised";
        const crmath::TwoDouble q = crmath::log_quick(c.x);
        const double quick_error = (q.hi - hi) + (q.lo - lo);
        EXPECT_LE(std::fabs(quick_error), 0x1p-61 * std::fabs(hi))
            << "log_quick(" << std::hexfloat << c.x << ") = " << q.hi << " + " << q.lo << ": " << c.why;
    }
}

}  // namespace
