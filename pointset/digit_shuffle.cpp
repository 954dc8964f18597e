#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "digit_shuffle.h"

DigitShuffle::DigitShuffle(uint64_t b, uint64_t state) : b_(b)
{
    SplitMix64 rng(state);
    if (b <= FISHER_YATES_BASE) {
        table_.resize(b);
        for (uint64_t i = 0; i < b; ++i) table_[i] = static_cast<uint32_t>(i);
        for (uint64_t i = 0; i + 1 < b; ++i) {
            const uint64_t j = i + rng.below(b - i);
            const uint32_t v = table_[i];
            table_[i] = table_[j];
            table_[j] = v;
        }
        return;
    }
    half_ = (bitLength(b - 1) + 1) / 2;
    for (uint64_t& key : keys_) key = rng.next();
}

// Round r maps (L, R) to (R, L XOR the top h bits of hash(key_r XOR R)),
// a permutation of [0, 2^2h) for any keys; from a < b it is applied until the
// value is below b again, at most 2^2h / b < 4 times on average.
uint64_t DigitShuffle::walk(uint64_t a) const
{
    const uint64_t mask = (uint64_t{1} << half_) - 1;
    uint64_t x = a;
    do {
        uint64_t left = x >> half_, right = x & mask;
        for (const uint64_t key : keys_) {
            const uint64_t next = left ^ (splitMix64Hash(key ^ right) >> (64 - half_));
            left = right;
            right = next;
        }
        x = (left << half_) | right;
    } while (x >= b_);
    return x;
}

NUMTBX_FP_STRICT_END
