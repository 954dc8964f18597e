// Constants that several routines of the incomplete beta function and the
// t tail take, each written once: a decimal that reads back to its double,
// with the bit pattern beside it.
#pragma once

// 1 / sqrt(2 pi), the normal density's factor.
constexpr double INV_SQRT_2PI = 0.3989422804014327;  // 0x3FD9884533D43651
// 1 / (2 pi).
constexpr double INV_2PI = 0.15915494309189535;  // 0x3FC45F306DC9C883
// From this |z| on, the normal density phi(z) and the tail Q(z) are both 0
// in doubles (and z^3 could overflow).
constexpr double NORMAL_ZERO_FROM = 40.0;  // 0x4044000000000000

// 2^-52: a continued fraction ends once a step's factor lies this close to 1.
constexpr double CF_TOLERANCE = 2.220446049250313e-16;  // 0x3CB0000000000000
// 2^-56: a series ends once a term this far below the sum no longer moves it.
constexpr double SERIES_TOLERANCE = 1.3877787807814457e-17;  // 0x3C70000000000000

// B_2k / (2k (2k - 1)), k = 1 ... 8, nearest doubles: the coefficients of
// Stirling's series of ln Gamma(z) in 1 / z^(2k - 1).
constexpr double STIRLING[8] = {
    0.08333333333333333,     // 0x3FB5555555555555, 1/12
    -0.002777777777777778,   // 0xBF66C16C16C16C17, -1/360
    0.0007936507936507937,   // 0x3F4A01A01A01A01A, 1/1260
    -0.0005952380952380953,  // 0xBF43813813813814, -1/1680
    0.0008417508417508417,   // 0x3F4B951E2B18FF23, 1/1188
    -0.0019175269175269176,  // 0xBF5F6AB0D9993C7D, -691/360360
    0.00641025641025641,     // 0x3F7A41A41A41A41A, 1/156
    -0.029550653594771242,   // 0xBF9E4286CB0F5398, -3617/122400
};
// The least z that stirling_tail takes: ln Gamma below it is shifted up by
// the recurrence.
constexpr double STIRLING_FROM = 10.0;  // 0x4024000000000000

// The exact products split their factors (times 2^27 + 1), which overflows
// from 2^996 on; such factors are taken 2^-100 times as large and the
// result scaled back by 2^100, both exactly.
constexpr double SPLIT_SAFE_BELOW = 6.696928794914171e+299;  // 0x7E30000000000000, 2^996
constexpr double SPLIT_SCALE_DOWN = 7.888609052210118e-31;   // 0x39B0000000000000, 2^-100
constexpr double SPLIT_SCALE_UP = 1.2676506002282294e+30;    // 0x4630000000000000, 2^100

// 1 / (2k + 3), k = 0 ... 16, the nearest doubles (what the division would
// give), for log1pmx's series in odd powers.
constexpr int INV_ODD_TERMS = 17;
constexpr double INV_ODD[INV_ODD_TERMS] = {
    0.3333333333333333,   // 0x3FD5555555555555, 1/3
    0.2,                  // 0x3FC999999999999A, 1/5
    0.14285714285714285,  // 0x3FC2492492492492, 1/7
    0.1111111111111111,   // 0x3FBC71C71C71C71C, 1/9
    0.09090909090909091,  // 0x3FB745D1745D1746, 1/11
    0.07692307692307693,  // 0x3FB3B13B13B13B14, 1/13
    0.06666666666666667,  // 0x3FB1111111111111, 1/15
    0.058823529411764705, // 0x3FAE1E1E1E1E1E1E, 1/17
    0.05263157894736842,  // 0x3FAAF286BCA1AF28, 1/19
    0.047619047619047616, // 0x3FA8618618618618, 1/21
    0.043478260869565216, // 0x3FA642C8590B2164, 1/23
    0.04,                 // 0x3FA47AE147AE147B, 1/25
    0.037037037037037035, // 0x3FA2F684BDA12F68, 1/27
    0.034482758620689655, // 0x3FA1A7B9611A7B96, 1/29
    0.03225806451612903,  // 0x3FA0842108421084, 1/31
    0.030303030303030304, // 0x3F9F07C1F07C1F08, 1/33
    0.02857142857142857,  // 0x3F9D41D41D41D41D, 1/35
};
