// ln Gamma as a pair (the front factor's), against mpmath.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "bits.h"
#include "crmath_double_double.h"
#include "log_gamma_small.h"

using support::from_bits;

namespace {

// ln Gamma(q) = H + L with H the nearest double and L that of the rest:
// mpmath at 300 bits (tests/reference/log_gamma_values.py prints these
// rows): the roots, the centres of the table and the points half-way
// between them, the switch of ln q's accuracy, the ends of the range.
// Within 3e-19 plus 2^-61 |ln q| below 1, and 4e-18 from 10 on.
TEST(LogGammaSmall, WithinItsBound)
{
    struct Case {
        double q;
        uint64_t hi, lo;
        const char* why;
    };
    const Case cases[] = {
        {0x1.0000000000000p+0, 0x0000000000000000, 0x0000000000000000, "ln Gamma(1) = 0, a root"},
        {0x1.0000000000000p+1, 0x0000000000000000, 0x0000000000000000, "ln Gamma(2) = 0, a root"},
        {0x1.0000000000000p-1, 0x3FE250D048E7A1BD, 0x3C57ABF2AD8D5088, "ln(pi)/2"},
        {0x1.8000000000000p+0, 0xBFBEEB95B094C191, 0xBC5346863F58B075, "a centre, h = 0"},
        {0x1.0000000000001p+0, 0xBCA2788CFC6FB617, 0xB943DFF468AFE8C1, "one unit above the root at 1"},
        {0x1.fffffffffffffp+0, 0xBC9B0EE6072093CD, 0x3929B49DED209D5F, "one unit below the root at 2"},
        {0x1.762d86356be3fp+0, 0xBFBF19B9BCC38A42, 0x3C4F095C88D5A6CD, "the minimum"},
        {0x1.0800000000000p+0, 0xBF91A9237A60525D, 0xBC07AA7AB0BDA979, "half-way between two centres"},
        {0x1.07fffffffffffp+0, 0xBF91A9237A60523B, 0xBC348EBD04C40970, "just below half-way"},
        {0x1.f000000000000p-1, 0x3F934E608857DCD5, 0xBC33E7C527DD2D76, "half-way below 1: the row of 1 + 31/32, h = 1/32"},
        {0x1.999999999999ap-4, 0x4002058E35F3DEEE, 0xBC97AD885B23066B, "a bench shape"},
        {0x1.0000000000000p-10, 0x401BB9402EEDC991, 0x3CBFCECB166C9D8C, "where ln q is first taken to 2^-61"},
        {0x1.fffffffffffffp-11, 0x401BB9402EEDC992, 0xBCB8300E332A5FF1, "the last one to 2^-70"},
        {0x1.79ca10c924223p-67, 0x4047069E2AA2AA5B, 0xBCCA7190E275D945, "a small shape"},
        {0x0.0000000000001p-1022, 0x40874385446D71C3, 0x3D28E569FA8EE781, "the least subnormal"},
        {0x1.a666666666666p+1, 0x3FEF964FC1BF8D41, 0xBC7E2F360D9207B1, "between the centres"},
        {0x1.c7e6b74dce58dp+2, 0x401B3F19D4E6CBD1, 0xBCA602BB9095EF44, "between the centres"},
        {0x1.3ffffffffffffp+3, 0x40299A8921A7F7CD, 0x3C9529F78FF6602C, "the last below the table's end"},
        {0x1.4000000000000p+3, 0x40299A8921A7F7CF, 0x3CC2C1F5D62D30AF, "Stirling's series from here on"},
        {0x1.d000000000000p+3, 0x4037DCDE38E22919, 0xBCD37E335F23C06B, "Stirling's series"},
        {0x1.3ffffffffffffp+4, 0x4043AB8153363983, 0x3CEB706B112B2C8C, "the largest a + b of two shapes below 10"},
    };
    for (const Case& c : cases) {
        const TwoDouble g = log_gamma_small(c.q);
        const double hi = from_bits(c.hi), lo = from_bits(c.lo);
        // The two hi lie within a few units of each other: their difference is exact.
        const double error = (g.hi - hi) + (g.lo - lo);
        const double bound = c.q >= 10.0 ? 4e-18 : 3e-19 + (c.q < 1.0 ? 0x1p-61 * std::fabs(std::log(c.q)) : 0.0);
        EXPECT_LE(std::fabs(error), bound)
            << "log_gamma_small(" << std::hexfloat << c.q << ") = " << g.hi << " + " << g.lo << ": " << c.why;
    }
}

// Every centre j/16 from 1 to 9, and the ends of its cell, against the
// recurrence ln Gamma(q + 1) = ln Gamma(q) + ln q: the two sides come from
// different rows (or from Stirling's series at 10), so a wrong coefficient
// or a cell chosen one off shows.
TEST(LogGammaSmall, RowsAgreeWithTheRecurrence)
{
    for (int j = 16; j <= 144; ++j) {
        for (double h : {-0x1p-5, 0.0, 0x1p-5}) {
            const double q = j / 16.0 + h;
            const TwoDouble g0 = log_gamma_small(q), g1 = log_gamma_small(q + 1.0);
            const crmath::TwoDouble lq = crmath::log_pair(q);
            // g1 - g0 - ln q with the sums of the large parts exact.
            const crmath::TwoDouble d = crmath::two_sum(g1.hi, -g0.hi), e = crmath::two_sum(d.hi, -lq.hi);
            const double gap = e.hi + (((d.lo + e.lo) + g1.lo) - g0.lo - lq.lo);
            EXPECT_LE(std::fabs(gap), q + 1.0 >= 10.0 ? 5e-18 : 1e-18) << "q = " << q;
        }
    }
}

}  // namespace
