// Building blocks of the crmath functions: the exact double-double steps
// (public in crmath_double_double.h, named here too) and a signed
// fixed-point number of 256 bits (224 fraction bits) for the accurate paths.
// Everything here is integer arithmetic or IEEE double arithmetic in the
// written order, so it gives the same bits everywhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "crmath_bits.h"
#include "crmath_double_double.h"
#include "crmath_tables.h"

// The fast paths are inlined into the functions; only their speed depends
// on it.
#if defined(__GNUC__)
#define CRMATH_INLINE inline __attribute__((always_inline))
#define CRMATH_RARE __attribute__((noinline, cold))
#else
#define CRMATH_INLINE inline
#define CRMATH_RARE
#endif

namespace crmath {
namespace detail {

using crmath::bits_of;
using crmath::from_bits;
// The exact steps, public in crmath_double_double.h.
using DD = crmath::TwoDouble;
using crmath::fast_two_sum;
using crmath::log_pair;
using crmath::log_quick;
using crmath::pow2;
using crmath::split;
using crmath::two_prod;
using crmath::two_square;
using crmath::two_sum;

// The signed value of a 64-bit pattern, without relying on how a cast
// treats patterns above INT64_MAX.
inline int64_t to_signed(uint64_t u)
{
    if (u >> 63) return -static_cast<int64_t>(~u) - 1;
    return static_cast<int64_t>(u);
}

// Rounds mant * 2^e (mant with its top bit set), plus a nonzero amount
// below its last bit when sticky, to the nearest double, ties to even,
// subnormals and overflow included.
double round_pack(bool negative, uint64_t mant, int e, bool sticky);

// Signed fixed point: the two's complement 256-bit integer w (32-bit limbs,
// least significant first) times 2^-224.
struct Fixed {
    uint32_t w[8];
};

constexpr int FX_LIMBS = 8;

Fixed fx_load(const uint32_t (&t)[FX_LIMBS]);
// v * 2^(shift - 224), exact; the caller keeps it inside the 256 bits.
Fixed fx_from_int(int64_t v, int shift);
Fixed fx_add(const Fixed& a, const Fixed& b);
Fixed fx_sub(const Fixed& a, const Fixed& b);
// a * b, the magnitude cut to the grid of 2^-224.
Fixed fx_mul(const Fixed& a, const Fixed& b);
Fixed fx_mul_int(const Fixed& a, int64_t k);
// a / k, the magnitude cut to the grid of 2^-224.
Fixed fx_div_u32(const Fixed& a, uint32_t k);
bool fx_is_zero(const Fixed& a);
// a * 2^k rounded to the nearest double.
double fx_to_double(const Fixed& a, int k);

// ln(w + t) correctly rounded by the 224-bit path, for w positive, normal
// and finite and |t| at most half a unit of w (log1p's exact 1 + x).
double log_accurate_pair(double w, double t);

// The two paths of each function, for the tests: a fast path gives false
// where it cannot round; an accurate path takes any input its function
// does not treat as a special value (for exp: EXP_UNDERFLOW <= x <=
// EXP_OVERFLOW and |x| >= 2^-54).
bool log_fast(double x, double& y);
double log_accurate(double x);
bool exp_fast(double x, double& y);
double exp_accurate(double x);
bool pow_neg8_fast(double x, double& y);
// log1p: x > -1, finite, 1 + x != 1 in doubles. expm1: -38 <= x <=
// EXP_OVERFLOW, |x| >= 2^-54.
bool log1p_fast(double x, double& y);
double log1p_accurate(double x);
bool expm1_fast(double x, double& y);
double expm1_accurate(double x);
double pow_neg8_exact(double x);

}  // namespace detail
}  // namespace crmath
