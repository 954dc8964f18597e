// Front factor x^a (1 - x)^b / B(a, b) of the regularized incomplete beta
// function, from three lanczos_log_gamma values in the log domain:
//   exp((D + a ln x) + b ln(1 - x)),  D = (lnG(a + b) - lnG(a)) - lnG(b).
//
// The interval ends are left to IEEE arithmetic: x = 0 or 1 with a, b > 0
// gives 0 (exp(-Inf)); x = 0 with a = 0, or x = 1 with b = 0, gives NaN
// (0 * -Inf); x outside [0, 1] gives NaN (log of a negative). Accuracy follows
// lanczos_log_gamma (2e-10 absolute in each log-gamma value).
#pragma once

double lanczos_beta_front(double a, double b, double x);
