/*
 * Each step makes one swap through get and put, which hide whether the array is a full vector or a
 * map of displaced entries, so both storages yield the same digits.
 */
#include "digitShuffle.h"

namespace {

// Bases up to this size are held whole: 16 KB of identity is cheaper than
// hashing.
constexpr uint64_t DENSE_BASE = 4096;

}  // namespace

DigitShuffle::DigitShuffle(uint64_t b, uint64_t state, uint64_t expected)
    : b_(b), rng_(state), dense_(b <= DENSE_BASE || expected >= b / 16)
{
    if (dense_) {
        final_.resize(b);
        for (uint64_t i = 0; i < b; ++i) final_[i] = static_cast<uint32_t>(i);
    }
}

uint32_t DigitShuffle::get(uint64_t i) const
{
    if (dense_) return final_[i];
    const auto it = moved_.find(i);
    return it == moved_.end() ? static_cast<uint32_t>(i) : it->second;
}

void DigitShuffle::put(uint64_t i, uint32_t v)
{
    if (dense_) {
        final_[i] = v;
    } else if (v == i) {
        // get reads a missing key as its own index.
        moved_.erase(i);
    } else {
        moved_[i] = v;
    }
}

void DigitShuffle::step()
{
    const uint64_t i = done_;
    uint32_t v = get(i);
    if (i + 1 < b_) {
        const uint64_t j = i + rng_.below(b_ - i);
        const uint32_t w = get(j);
        put(j, v);
        v = w;
    }
    if (dense_) {
        final_[i] = v;
    } else {
        // Later steps touch only indices above i; final_ holds i values here, so v lands at index
        // i.
        moved_.erase(i);
        final_.push_back(v);
    }
    ++done_;
}
