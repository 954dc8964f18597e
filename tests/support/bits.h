// Bit patterns of floating-point values, for tests that name exact results.
#pragma once

#include <cstdint>
#include <cstring>

namespace support {

inline uint64_t bits(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

inline double from_bits(uint64_t u)
{
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

inline uint32_t float_bits(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

}  // namespace support
