// SplitMix64, the generator of the scrambled digit permutations: a 64-bit
// state advanced by a fixed odd constant, each output a bijective mix of the
// state. Pure integer arithmetic modulo 2^64, so the same on every host.
#pragma once

#include <cstdint>

#include "bit_ops.h"

class SplitMix64 {
public:
    explicit SplitMix64(uint64_t state) : state_(state) {}

    uint64_t next()
    {
        state_ += 0x9E3779B97F4A7C15u;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A whole number below r (r >= 2): the top bitLength(r - 1) bits of one
    // output, drawn again until below r, so every value is equally likely.
    uint64_t below(uint64_t r)
    {
        const int bits = bitLength(r - 1);
        for (;;) {
            const uint64_t v = next() >> (64 - bits);
            if (v < r) return v;
        }
    }

private:
    uint64_t state_;
};

// The first output of SplitMix64 from state x.
inline uint64_t splitMix64Hash(uint64_t x)
{
    return SplitMix64(x).next();
}

// The starting state of the permutation of base number j (1 for the first
// base) at digit position m (0 for the most significant digit of the
// fraction): h(h(h(seed) + j) + m), h = splitMix64Hash.
inline uint64_t scrambleState(uint64_t seed, uint64_t j, uint64_t m)
{
    return splitMix64Hash(splitMix64Hash(splitMix64Hash(seed) + j) + m);
}
