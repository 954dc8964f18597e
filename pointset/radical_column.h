// One column of points: the radical inverses of the indices first ..
// first + n - 1 in base b, each the exact fraction rounded once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "digit_shuffle.h"

// How the digits of a column are permuted: pi(m, a) for the digit a at
// position m (0 the first digit after the point).
struct PlainDigits {
    uint64_t operator()(int, uint64_t a) const { return a; }
};

// The bit-reversal permutation of 0 .. b-1, the same at every position.
struct BitrevDigits {
    uint64_t b;
    uint64_t operator()(int, uint64_t a) const;
};

// An independent random permutation per position (digit_shuffle.h) at the
// positions a double resolves; the digits above them are kept.
struct ScrambledDigits {
    std::vector<DigitShuffle> positions;
    uint64_t operator()(int m, uint64_t a)
    {
        return static_cast<size_t>(m) < positions.size() ? positions[m].at(a) : a;
    }
};

// The a-th value (from 0) of the bit-reversal permutation of 0 .. b-1,
// without building it: the values v < b taken in the order of their
// reversed bits.
uint64_t bitrevDigit(uint64_t a, uint64_t b);

// The digit positions a column uses: the digits of its last index (the
// digits past an index's own are 0, and pi(0) = 0 adds nothing); a
// scrambled column at least the resolvedDigits(b) it permutes.
int columnDigits(uint64_t last, uint64_t b);

// out[i] = sum over m < k of pi(m, a_m) * b^-(m+1), a_m the base-b digits
// of first + i, rounded once. Needs b in 2 .. MAX_BASE, first + n <= 2^53 and
// first + n - 1 < b^k, k <= 53. May throw std::bad_alloc (tables of at most
// min(n, b) entries).
template <class Digits>
void radicalColumn(double* out, uint64_t n, uint64_t first, uint64_t b, int k, Digits& pi);

// The permutations of column j (1 for the first base) of a scrambled set
// with this seed, one per position below resolvedDigits(b).
ScrambledDigits scrambledDigits(uint64_t seed, uint64_t j, uint64_t b);
