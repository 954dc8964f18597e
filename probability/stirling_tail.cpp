#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "stirling_tail.h"

namespace {

// B_2k / (2k (2k - 1)), k = 1 ... 8, nearest doubles.
constexpr double S1 = 0.08333333333333333;      // 0x3FB5555555555555
constexpr double S2 = -0.002777777777777778;    // 0xBF66C16C16C16C17
constexpr double S3 = 0.0007936507936507937;    // 0x3F4A01A01A01A01A
constexpr double S4 = -0.0005952380952380953;   // 0xBF43813813813814
constexpr double S5 = 0.0008417508417508417;    // 0x3F4B951E2B18FF23
constexpr double S6 = -0.0019175269175269176;   // 0xBF5F6AB0D9993C7D
constexpr double S7 = 0.00641025641025641;      // 0x3F7A41A41A41A41A
constexpr double S8 = -0.029550653594771242;    // 0xBF9E4286CB0F5398

}  // namespace

double stirling_tail(double z)
{
    const double r = 1.0 / z;
    const double r2 = r * r;
    return r * (S1 + r2 * (S2 + r2 * (S3 + r2 * (S4 + r2 * (S5 + r2 * (S6 + r2 * (S7 + r2 * S8)))))));
}

NUMTBX_FP_STRICT_END
