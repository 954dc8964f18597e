// Building blocks of the crmath functions: exact double-double steps and a
// signed fixed-point number of 256 bits (224 fraction bits) for the
// accurate paths. Everything here is integer arithmetic or IEEE double
// arithmetic in the written order, so it gives the same bits everywhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "crmath_bits.h"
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

// The signed value of a 64-bit pattern, without relying on how a cast
// treats patterns above INT64_MAX.
inline int64_t to_signed(uint64_t u)
{
    if (u >> 63) return -static_cast<int64_t>(~u) - 1;
    return static_cast<int64_t>(u);
}

// 2^k for -1022 <= k <= 1023.
inline double pow2(int k)
{
    return from_bits(static_cast<uint64_t>(k + 1023) << 52);
}

struct DD {
    double hi, lo;
};

// a + b exactly, given |a| >= |b| or a == 0.
inline DD fast_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly.
inline DD two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo with hi of at most 26 significant bits (Veltkamp).
inline void split(double a, double& hi, double& lo)
{
    const double c = tables::SPLIT * a;
    hi = c - (c - a);
    lo = a - hi;
}

// a * a exactly, with one split.
inline DD two_square(double a)
{
    const double p = a * a;
    double ah, al;
    split(a, ah, al);
    return {p, ((ah * ah - p) + 2.0 * (ah * al)) + al * al};
}

// a * b exactly (Dekker), without a fused multiply-add.
inline DD two_prod(double a, double b)
{
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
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

// ln x as hi + lo, within 2^-70 |ln x| (2^-90 away from 1), for positive
// finite x; no rounding test. For callers that need more than the nearest
// double of a logarithm, such as a ln x with a large a.
DD log_pair(double x);
// The same within 2^-61 |ln x| (the quick try of log, hi + lo not
// normalised), cheaper.
DD log_quick(double x);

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
