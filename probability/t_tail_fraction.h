// F with I_x(a, b) = x^a y^b / B(a, b) * F / a: the paired continued
// fraction of beta_cf_paired.h, for Student's t tail (b = 1/2 or a = 1/2),
// with no division per step after the first. Its convergents G_n = A_n / B_n are tested
// for convergence as |B_n A_(n-1) - B_(n-1) A_n| <= 2^-52 |B_(n-1) A_n|,
// F_n = B_n / A_n formed once at the end; A_n is kept within
// [2^-250, 2^250] by exact powers of two, so that those products of two
// convergents cannot overflow (F <= a + b + 2 below the switch point
// x < (a + 1) / (a + b + 2), for which it is meant). NaN after 2^16 steps
// without convergence. Error about 2^-53 times the square root of the steps.
#pragma once

#include "beta_point.h"

double t_tail_fraction(double a, double b, double x, TwoDouble lam);
