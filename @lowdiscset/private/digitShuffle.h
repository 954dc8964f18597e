// The random permutation of the digits 0 .. b-1 at one digit position of a
// scrambled set: Fisher-Yates from the front, a[i] swapped with
// a[i + below(b - i)] for i = 0 .. b-2, drawn from one SplitMix64 stream.
// Only as many steps are taken as the digits asked for need (a[i] is final
// once step i is done), and the array is held sparsely unless most of it is
// wanted, so a set of large bases costs what its points use.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "splitMix64.h"

class DigitShuffle {
public:
    // `expected`: how far into the permutation the caller expects to read;
    // it chooses the storage only, never the values.
    DigitShuffle(uint64_t b, uint64_t state, uint64_t expected);

    // pi(a), a < b.
    uint64_t at(uint64_t a)
    {
        while (done_ <= a) step();
        return final_[a];
    }

private:
    void step();
    uint32_t get(uint64_t i) const;
    void put(uint64_t i, uint32_t v);

    uint64_t b_;
    SplitMix64 rng_;
    uint64_t done_ = 0;
    bool dense_;
    std::vector<uint32_t> final_;  // dense: the whole array; sparse: a[0 .. done-1]
    std::unordered_map<uint64_t, uint32_t> moved_;  // sparse: a[i] != i for i >= done
};
