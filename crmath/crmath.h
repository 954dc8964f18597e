// Correctly rounded binary64 functions: every result is the exact value
// rounded to the nearest double, ties to even, so that every host and
// compiler gives the same bits. Special values follow C99 Annex F; no errno
// is set and no state is kept.
#pragma once

namespace crmath {

// ln x. log(+-0) = -Inf, log(x < 0) = NaN, log(+Inf) = +Inf, log(1) = +0.
double log(double x);

// ln(1 + x). log1p(-1) = -Inf, log1p(x < -1) = NaN, log1p(+-0) = +-0,
// log1p(+Inf) = +Inf.
double log1p(double x);

// e^x - 1. expm1(+-0) = +-0, expm1(+Inf) = +Inf, expm1(-Inf) = -1;
// overflow gives +Inf; NaN stays NaN.
double expm1(double x);

// e^x. exp(-Inf) = +0, exp(+Inf) = +Inf; overflow gives +Inf, underflow
// rounds into the subnormals and to +0.
double exp(double x);

// x^-8, the general power with y = -8: pow(+-0, -8) = +Inf,
// pow(+-Inf, -8) = +0, pow(NaN, -8) = NaN.
double pow_neg8(double x);

// x^0.5, the general power with y = 0.5 (not sqrt): pow(-0, 0.5) = +0,
// pow(-Inf, 0.5) = +Inf, pow(x < 0, 0.5) = NaN.
double pow_half(double x);

}  // namespace crmath
