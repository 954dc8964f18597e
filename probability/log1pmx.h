// ln(1 + u) - u for u > -1, without the cancellation of the two terms near
// u = 0: |u| <= 1/2 by the series in s = u / (2 + u),
//   -u^2 / (2 + u) + 2 s^3 (1/3 + s^2/5 + s^4/7 + ...),
// outside it as log1p(u) - u. Relative error a few units in the last place
// (up to about 5 where u approaches +-1/2 from outside). u = -1 gives -Inf,
// u < -1 or NaN gives NaN, +Inf gives -Inf.
#pragma once

double log1pmx(double u);
