// The bit pattern of a double and the double of a bit pattern, for the
// library and for the numeric code beside it that compares or builds values
// by their bits.
#pragma once

#include <cstdint>
#include <cstring>

namespace crmath {

inline uint64_t bits_of(double x)
{
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

inline double from_bits(uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

}  // namespace crmath
