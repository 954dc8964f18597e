// The permutation rows of bitrevOrder by their definition, step by step and
// independent of the plug-in's word reversal: row b lists the k-bit
// reversals of 0, 1, 2, ... that are below b, with k the bit length of b - 1.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

inline int ref_bit_length(uint64_t x)
{
    int count = 0;
    while (x != 0) {
        ++count;
        x >>= 1;
    }
    return count;
}

inline uint64_t ref_bit_reverse(uint64_t x, int k)
{
    uint64_t r = 0;
    for (int m = 0; m < k; ++m)
        if ((x >> m) & 1) r |= uint64_t{1} << (k - 1 - m);
    return r;
}

inline std::vector<double> ref_row(uint64_t b)
{
    const int k = ref_bit_length(b - 1);
    std::vector<double> row;
    for (uint64_t j = 0; row.size() < b; ++j) {
        const uint64_t r = ref_bit_reverse(j, k);
        if (r < b) row.push_back(static_cast<double>(r));
    }
    return row;
}

}  // namespace support
