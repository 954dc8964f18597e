#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "radical_column.h"

#include "bit_ops.h"
#include "rounded_quotient.h"

// Sorting by the reversed bits sorts by bit 0 of v first, then bit 1, ...:
// at level L the values with bit L = 0 (those = c modulo 2^(L+1)) come
// first, and there are (b - 1 - c) / 2^(L+1) + 1 of them below b.
uint64_t BitrevDigits::operator()(int, uint64_t a) const
{
    return bitrevDigit(a, b);
}

uint64_t bitrevDigit(uint64_t a, uint64_t b)
{
    const int k = bitLength(b - 1);
    uint64_t c = 0;
    for (int level = 0; level < k; ++level) {
        const uint64_t zeros = c < b ? ((b - 1 - c) >> (level + 1)) + 1 : 0;
        if (a >= zeros) {
            a -= zeros;
            c |= uint64_t{1} << level;
        }
    }
    return c;
}

int columnDigits(uint64_t last, uint64_t b)
{
    int k = 1;
    for (uint64_t rest = last / b; rest != 0; rest /= b) ++k;
    return k;
}

// The column runs as an odometer: the first digit steps through a table of
// pi(0, a) * b^(k-1) (all b digits when n >= b, else the n the column
// visits), and the sum of the other positions changes only on a carry. The
// fraction is N / b^k with N the exact integer sum; with b^k <= 2^53 both
// are exact doubles and one division rounds it, else roundedQuotientNear does.
template <class Digits>
void radicalColumn(double* out, uint64_t n, uint64_t first, uint64_t b, int k, Digits& pi)
{
    if (n == 0) return;
    std::vector<u128> weight(k);
    u128 denominator = 1;
    for (int m = k - 1; m >= 0; --m) {
        weight[m] = denominator;
        denominator *= b;
    }
    std::vector<uint64_t> digit(k);
    uint64_t rest = first;
    for (int m = 0; m < k; ++m) {
        digit[m] = rest % b;
        rest /= b;
    }
    u128 upper = 0;
    for (int m = 1; m < k; ++m) upper += pi(m, digit[m]) * weight[m];

    const bool whole = n >= b;
    const uint64_t size = whole ? b : n;
    const bool exact = denominator <= INDEX_LIMIT;
    std::vector<u128> wide(exact ? 0 : size);
    std::vector<double> narrow(size);  // exact values, or the guesses of roundedQuotientNear
    for (uint64_t e = 0; e < size; ++e) {
        const uint64_t a = whole ? e : (digit[0] + e) % b;
        const u128 v = pi(0, a) * weight[0];
        narrow[e] = static_cast<double>(v);
        if (!exact) wide[e] = v;
    }
    const double d = static_cast<double>(denominator);

    uint64_t i = 0;
    uint64_t d0 = digit[0];
    for (;;) {
        const uint64_t run = b - d0 < n - i ? b - d0 : n - i;
        const uint64_t from = whole ? d0 : i;
        if (exact) {
            const double u = static_cast<double>(upper);
            const double* table = narrow.data() + from;
            double* dst = out + i;
            for (uint64_t t = 0; t < run; ++t) dst[t] = (u + table[t]) / d;
        } else {
            const u128* table = wide.data() + from;
            const double* guess = narrow.data() + from;
            const double u = static_cast<double>(upper);
            for (uint64_t t = 0; t < run; ++t) {
                const u128 v = upper + table[t];
                out[i + t] = v == 0 ? 0.0 : roundedQuotientNear(v, denominator, (u + guess[t]) / d);
            }
        }
        i += run;
        if (i == n) return;
        d0 = 0;
        for (int m = 1; m < k; ++m) {
            upper -= pi(m, digit[m]) * weight[m];
            digit[m] = digit[m] + 1 == b ? 0 : digit[m] + 1;
            upper += pi(m, digit[m]) * weight[m];
            if (digit[m] != 0) break;
        }
    }
}

template void radicalColumn<PlainDigits>(double*, uint64_t, uint64_t, uint64_t, int, PlainDigits&);
template void radicalColumn<BitrevDigits>(double*, uint64_t, uint64_t, uint64_t, int, BitrevDigits&);
template void radicalColumn<ScrambledDigits>(double*, uint64_t, uint64_t, uint64_t, int, ScrambledDigits&);

ScrambledDigits scrambledDigits(uint64_t seed, uint64_t j, uint64_t b)
{
    const int k = resolvedDigits(b);
    ScrambledDigits pi;
    pi.positions.reserve(k);
    for (int m = 0; m < k; ++m) pi.positions.emplace_back(b, scrambleState(seed, j, static_cast<uint64_t>(m)));
    return pi;
}

NUMTBX_FP_STRICT_END
