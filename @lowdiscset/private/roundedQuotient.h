// N / D rounded once to the nearest double (ties to even), for integers
// 0 <= N < D < 3 * 2^72: no intermediate rounding reaches the result.
#pragma once

#include "wideInt.h"

double roundedQuotient(u128 n, u128 d);
