// S = sum over j >= 0 of (1 - b)_j x^j / (j! (a + j)), so that
// I_x(a, b) = x^a / B(a, b) * S (the hypergeometric series of I_x). For
// b < 1 every term is positive: no cancellation, whatever x; the terms fall
// like x^j / j, so x up to about 0.95 takes up to some 800 of them. Stops
// once a term no longer moves the sum (2^-56 of it), or after 2^14 terms
// with NaN. Relative error a few units in the last place. The terms go in
// pairs over one division, whose four factors are products of j and a + j:
// for a below 2^400 (the callers' a is below 60).
#pragma once

double beta_power_series(double a, double b, double x);
