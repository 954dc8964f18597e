// Special values and a few exact results of the crmath functions. Finite
// expected values are mpmath at 300 bits rounded once (tests/reference).
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "bits.h"
#include "crmath.h"

namespace {

// Serves as an argument and as an expected result. As an expected result it is matched by bit
// pattern, so the sign counts: -INF does not pass for INF.
const double INF = std::numeric_limits<double>::infinity();
// As an expected value this only selects the NaN branch of check. Its own bit pattern is not
// compared with anything.
const double NaN = std::numeric_limits<double>::quiet_NaN();

using support::bits;
using support::from_bits;

// One table row. The tables fill it by position, and x and expected have the same type, so a
// swapped pair would still compile and test the wrong thing.
struct Case {
    // Handed to the function unchanged. Hex literals give the exact double, which matters in rows
    // that sit one unit from a limit.
    double x;
    double expected;  // NaN: any NaN
    // Printed only when the row fails, to say which property broke.
    const char* why;
};

// Runs one row through f. The EXPECT macros record a failure and go on, so one bad row does not
// hide those after it. The name is used only in the messages.
void check(const char* name, double (*f)(double), const Case& c)
{
    const double y = f(c.x);
    // Only a NaN differs from itself. This relies on IEEE comparisons: a build that assumes no
    // NaNs could fold the test to false and send the NaN rows to the bit comparison.
    if (c.expected != c.expected) {
        // The sign and payload of the NaN are left open.
        EXPECT_TRUE(y != y) << name << "(" << c.x << ") = " << y << ": " << c.why;
    } else {
        // Bits instead of ==, because == takes +0 and -0 as equal and would let log(1) = -0
        // through. There is no tolerance: a result one unit off fails.
        EXPECT_EQ(bits(y), bits(c.expected)) << name << "(" << std::hexfloat << c.x << ") = " << y
                                             << ", expected " << c.expected << ": " << c.why;
    }
}

// The neighbours of 1 show the rounding. ln(1 - 2^-53) is about -2^-53 - 2^-107, and 2^-107 is a
// quarter of the spacing there, so the result is -2^-53. ln(1 + 2^-52) is about 2^-52 - 2^-105, a
// full spacing below 2^-52, so the result is the next double down.
TEST(CrmathSpecial, Log)
{
    // -0 and -2^-1074 differ only in the lowest bit, yet the first must give -Inf and the second
    // NaN.
    const Case cases[] = {
        {+0.0, -INF, "log(+0) = -Inf"},
        {-0.0, -INF, "log(-0) = -Inf"},
        {-1.0, NaN, "log of a negative number"},
        {-INF, NaN, "log(-Inf)"},
        {-0x1p-1074, NaN, "negative subnormal"},
        {INF, INF, "log(+Inf) = +Inf"},
        {NaN, NaN, "NaN in, NaN out"},
        {1.0, +0.0, "log(1) = +0, not -0"},
        {2.0, from_bits(0x3FE62E42FEFA39EF), "ln 2"},
        {0.5, from_bits(0xBFE62E42FEFA39EF), "-ln 2"},
        {10.0, from_bits(0x40026BB1BBB55516), "ln 10"},
        {0x1.5bf0a8b145769p+1, 1.0, "the double nearest e"},
        {0x1p-1074, from_bits(0xC0874385446D71C3), "least subnormal"},
        {0x1p-1022, from_bits(0xC086232BDD7ABCD2), "least normal"},
        {0x1.fffffffffffffp+1023, from_bits(0x40862E42FEFA39EF), "largest double"},
        {0x1.fffffffffffffp-1, -0x1p-53, "one unit below 1: -2^-53 to rounding"},
        {0x1.0000000000001p+0, from_bits(0x3CAFFFFFFFFFFFFF), "one unit above 1: just below 2^-52"},
    };
    // The qualified name picks the crmath function and not the C library's log.
    for (const Case& c : cases) check("log", crmath::log, c);
}

// Taking log of the rounded sum 1 + x would fail the small rows: 1 + 2^-60 rounds to 1 and gives
// 0, where 2^-60 is expected. At x = 2^-53, x - x^2/2 = 2^-53 - 2^-107 is exactly midway between x
// and the double below it, so the cubic term decides the result.
TEST(CrmathSpecial, Log1p)
{
    // The nearest double to ln(1 + x) (mpmath at 400 bits), and the special
    // values.
    const Case cases[] = {
        {-1.0, -INF, "log1p(-1) = -Inf"},
        {-2.0, NaN, "below -1"},
        {-INF, NaN, "log1p(-Inf)"},
        {INF, INF, "log1p(+Inf) = +Inf"},
        {NaN, NaN, "NaN in, NaN out"},
        {+0.0, +0.0, "log1p(+0) = +0"},
        {-0.0, -0.0, "log1p(-0) = -0"},
        {0x1p-1074, 0x1p-1074, "least subnormal: x itself"},
        {-0x1p-1074, -0x1p-1074, "negative least subnormal"},
        {0x1p-60, 0x1p-60, "below 2^-53: x itself"},
        {0x1p-53, 0x1p-53, "2^-53: 1 + x ties to 1, x^3/3 lifts it off the midpoint below x"},
        {0x1.0000000000001p-53, from_bits(0x3CA0000000000001), "just above 2^-53: 1 + x rounds up, t = -2^-53 + ..."},
        {-0x1p-54, -0x1p-54, "-2^-54: 1 + x ties to 1"},
        {-0x1.0000000000001p-54, from_bits(0xBC90000000000001), "just below -2^-54: 1 + x = 1 - 2^-53"},
        {1.0, from_bits(0x3FE62E42FEFA39EF), "ln 2"},
        {-0.5, from_bits(0xBFE62E42FEFA39EF), "-ln 2: 1 + x exact"},
        {0x1.8p-1, from_bits(0x3FE1E85F5E7040D0), "ln 1.75"},
        {0x1.fffffffffffffp-2, from_bits(0x3FD9F323ECBF984B), "just below 1/2: the rounding error of 1 + x carried"},
        {3.0, from_bits(0x3FF62E42FEFA39EF), "ln 4"},
        {0x1p-30, from_bits(0x3E0FFFFFFFC00000), "2^-30"},
        {-0x1p-30, from_bits(0xBE10000000200000), "-2^-30"},
        {1e-10, from_bits(0x3DDB7CDFD9D1D693), "1e-10"},
        {-0.9999999999999999, from_bits(0xC0425E4F7B2737FA), "next to -1"},
        {0x1p52, from_bits(0x404205966F2B4F12), "2^52: 1 + x exact"},
        {0x1p53, from_bits(0x40425E4F7B2737FA), "2^53: 1 + x ties to 2^53, t = 1"},
        {0x1p60, from_bits(0x4044CB5ECF0A9650), "2^60: t/w alone"},
        {0x1.fffffffffffffp+1023, from_bits(0x40862E42FEFA39EF), "largest double"},
    };
    for (const Case& c : cases) check("log1p", crmath::log1p, c);
}

// The rows at -37 and -38 bracket the point where the result becomes -1. Half the spacing just
// above -1 is 2^-54, about 5.6e-17. e^-38 is about 3.1e-17 and rounds away; e^-37 is about 8.5e-17
// and moves the result one unit.
TEST(CrmathSpecial, Expm1)
{
    // The nearest double to e^x - 1 (mpmath at 400 bits), and the special
    // values.
    const Case cases[] = {
        {+0.0, +0.0, "expm1(+0) = +0"},
        {-0.0, -0.0, "expm1(-0) = -0"},
        {INF, INF, "expm1(+Inf) = +Inf"},
        {-INF, -1.0, "expm1(-Inf) = -1"},
        {NaN, NaN, "NaN in, NaN out"},
        {710.0, INF, "overflow"},
        {0x1.62e42fefa39efp+9, from_bits(0x7FEFFFFFFFFFFF2A), "EXP_OVERFLOW: the largest finite result"},
        {-40.0, -1.0, "e^-40 below half a unit of 1"},
        {-38.0, -1.0, "-38: the first x sent to -1"},
        {-37.0, from_bits(0xBFEFFFFFFFFFFFFF), "-37: one unit above -1"},
        {0x1p-60, 0x1p-60, "below 2^-54: x itself"},
        {-1e-300, -1e-300, "tiny negative: x itself"},
        {0x1p-54, 0x1p-54, "2^-54"},
        {-0x1p-54, -0x1p-54, "-2^-54"},
        {0x1.62e42fefa39efp-11, from_bits(0x3F46302F17467628), "ln 2 / 1024: the reduction's edge"},
        {-0x1.62e42fefa39efp-11, from_bits(0xBF462C571F840F7A), "-ln 2 / 1024"},
        {0x1.62e42fefa39efp-10, from_bits(0x3F56321B687027A8), "ln 2 / 512: one step of the table"},
        {-0.6931471805599453, from_bits(0xBFE0000000000000), "-ln 2 rounded: -1/2 to rounding"},
        {-1.0, from_bits(0xBFE43A54E4E98864), "1/e - 1"},
        {0.5, from_bits(0x3FE4C2531C3C0D38), "sqrt(e) - 1"},
        {1.0, from_bits(0x3FFB7E151628AED3), "e - 1"},
        {1e-5, from_bits(0x3EE4F8BC681CDFB6), "1e-5"},
        {1e-10, from_bits(0x3DDB7CDFD9DDA4E3), "1e-10: the low bits of x kept"},
        {-1e-10, from_bits(0xBDDB7CDFD9D1D693), "-1e-10"},
        {0x1p-30, from_bits(0x3E10000000200000), "2^-30"},
        {40.0, from_bits(0x438A220D397972EB), "e^40 - 1: 1 within the last bits"},
        {700.0, from_bits(0x7F0D945DF4F8EC8E), "e^700 - 1 = e^700 to rounding"},
    };
    for (const Case& c : cases) check("expm1", crmath::expm1, c);
}

// Neighbouring doubles bracket both ends of the range, so a cutoff misplaced by one unit fails a
// row.
TEST(CrmathSpecial, Exp)
{
    // Subnormal results have fewer bits, in steps of 2^-1074: 0x55 for x = -740 means 85 *
    // 2^-1074. Rounding first to 53 bits and then again to that step can miss the nearest value.
    const Case cases[] = {
        {+0.0, 1.0, "exp(+0) = 1"},
        {-0.0, 1.0, "exp(-0) = 1"},
        {INF, INF, "exp(+Inf) = +Inf"},
        {-INF, +0.0, "exp(-Inf) = +0"},
        {NaN, NaN, "NaN in, NaN out"},
        {1.0, from_bits(0x4005BF0A8B145769), "e"},
        {-1.0, from_bits(0x3FD78B56362CEF38), "1/e"},
        {0.5, from_bits(0x3FFA61298E1E069C), "sqrt e"},
        {0x1p-54, 1.0, "within half a unit of 1"},
        {-0x1p-53, 0x1.fffffffffffffp-1, "one unit below 1"},
        {0x1.62e42fefa39efp+9, from_bits(0x7FEFFFFFFFFFFF2A), "largest x with a finite result"},
        {0x1.62e42fefa39f0p+9, INF, "one unit higher overflows"},
        {1000.0, INF, "overflow"},
        {-0x1.6232bdd7abcd2p+9, from_bits(0x001000000000007C), "near the least normal"},
        {-708.5, from_bits(0x000E6CF6D08897AC), "subnormal result"},
        {-740.0, from_bits(0x0000000000000055), "subnormal result with 7 bits"},
        {-0x1.74910d52d3051p+9, 0x1p-1074, "smallest x with a non-zero result"},
        {-0x1.74910d52d3052p+9, +0.0, "one unit lower underflows to +0"},
        {-1000.0, +0.0, "underflow"},
    };
    for (const Case& c : cases) check("exp", crmath::exp, c);
}

// The limits follow from the exponent times -8: 2^-127 gives 2^1016, still finite, while 2^-128
// gives 2^1024, past the largest double. At the other end 2^134 gives 2^-1072, which is four times
// the least subnormal, and 2^135 gives 2^-1080, less than half of it, hence +0.
TEST(CrmathSpecial, PowNeg8)
{
    const Case cases[] = {
        {+0.0, INF, "pow(+0, -8) = +Inf"},
        {-0.0, INF, "pow(-0, -8) = +Inf"},
        {INF, +0.0, "pow(+Inf, -8) = +0"},
        {-INF, +0.0, "pow(-Inf, -8) = +0"},
        {NaN, NaN, "NaN in, NaN out"},
        {1.0, 1.0, "pow(1, -8) = 1"},
        {-1.0, 1.0, "an even power: the sign goes"},
        {2.0, 0x1p-8, "exact"},
        {-0.5, 256.0, "exact"},
        {3.0, from_bits(0x3F23FA39AB547995), "1/6561"},
        {7.0, from_bits(0x3E874843B1EE4C1E), "7^-8"},
        {0.1, from_bits(0x4197D783FFFFFFFD), "the double nearest 0.1 is below it"},
        {0x1p-127, 0x1p+1016, "exact, near the top"},
        {0x1p-128, INF, "2^1024 overflows"},
        {1e-40, INF, "overflow"},
        {0x1p-1074, INF, "subnormal x overflows"},
        {0x1p+134, 0x1p-1072, "exact subnormal result"},
        {0x1p+135, +0.0, "2^-1080 underflows to +0"},
        {0x1.7p+127, from_bits(0x002C14A56233A378), "subnormal result"},
        {0x1.8p+130, from_bits(0x0000000027F47357), "subnormal result with 30 bits"},
    };
    for (const Case& c : cases) check("pow_neg8", crmath::pow_neg8, c);
}

// A plain sqrt would fail the -0 and -Inf rows.
TEST(CrmathSpecial, PowHalf)
{
    // For the largest double, 2^1024 (1 - 2^-53), the root is 2^512 (1 - 2^-54 - 2^-109...), a
    // hair below the midpoint between 2^512 and the double under it, so it rounds down.
    const Case cases[] = {
        {+0.0, +0.0, "pow(+0, 0.5) = +0"},
        {-0.0, +0.0, "pow(-0, 0.5) = +0, where sqrt gives -0"},
        {-INF, INF, "pow(-Inf, 0.5) = +Inf, where sqrt gives NaN"},
        {INF, INF, "pow(+Inf, 0.5) = +Inf"},
        {-1.0, NaN, "a negative base"},
        {-0x1p-1074, NaN, "a negative subnormal base"},
        {NaN, NaN, "NaN in, NaN out"},
        {4.0, 2.0, "exact"},
        {2.0, from_bits(0x3FF6A09E667F3BCD), "sqrt 2"},
        {0x1p-1074, 0x1p-537, "least subnormal"},
        {0x1p-1073, from_bits(0x1E66A09E667F3BCD), "2^-1073"},
        {0x1.fffffffffffffp+1023, from_bits(0x5FEFFFFFFFFFFFFF), "largest double"},
    };
    for (const Case& c : cases) check("pow_half", crmath::pow_half, c);
}

}  // namespace
