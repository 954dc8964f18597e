// The random permutation of the digits 0 .. b-1 at one digit position of a
// scrambled set, from one SplitMix64 stream. Bases up to FISHER_YATES_BASE:
// Fisher-Yates from the front, a[i] swapped with a[i + below(b - i)] for
// i = 0 .. b-2, every permutation equally likely. Larger bases: a keyed
// Feistel permutation of 2h-bit numbers, walked until it falls below b, which
// gives any pi(a) at once, so that a set of large bases costs what its points
// read whatever their offset.
#pragma once

#include <cstdint>
#include <vector>

#include "splitmix64.h"

class DigitShuffle {
public:
    static constexpr uint64_t FISHER_YATES_BASE = 4096;
    static constexpr int ROUNDS = 6;

    DigitShuffle(uint64_t b, uint64_t state);

    // pi(a), a < b.
    uint64_t at(uint64_t a) const { return table_.empty() ? walk(a) : table_[a]; }

private:
    uint64_t walk(uint64_t a) const;

    uint64_t b_;
    int half_ = 0;  // h: half the bits of the Feistel numbers
    uint64_t keys_[ROUNDS] = {};
    std::vector<uint32_t> table_;  // the Fisher-Yates permutation
};
