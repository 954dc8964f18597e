/*
 * Does the exact integer work behind the accurate paths and turns its results into doubles. Sums
 * run directly on the two's complement limbs, while products and quotients strip the signs, work
 * on magnitudes and put the sign back, so their cut is toward zero. fx_to_double ends such a
 * calculation: it hands the leading 64 bits, and whether anything nonzero lies below them, to
 * round_pack. Rounding to a double happens there, in one step, for normal and subnormal results
 * alike.
 */
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "crmath_detail.h"

namespace crmath {
namespace detail {

double round_pack(bool negative, uint64_t mant, int e, bool sticky)
{
    const uint64_t sign = negative ? (uint64_t{1} << 63) : 0;
    const uint64_t inf = uint64_t{0x7FF} << 52;
    const int top = e + 63;  // mant * 2^e lies in [2^top, 2^(top+1))
    if (top > 1023) return from_bits(sign | inf);
    // Bits of mant below the last bit kept: 11 for a normal result, more for
    // a subnormal one, whose last bit is 2^-1074.
    const int shift = top >= -1022 ? 11 : -1074 - e;
    uint64_t q;
    bool round_bit, rest;
    // The value is below 2^-1075, under half the least subnormal, so it rounds to zero.
    if (shift > 64) {
        q = 0;
        round_bit = false;
        rest = true;
    } else if (shift == 64) {
        // Here the value lies in [2^-1075, 2^-1074). With mant = 2^63 and no sticky it is an exact
        // tie, and the even neighbour, zero, wins.
        q = 0;
        round_bit = (mant >> 63) != 0;
        rest = (mant << 1) != 0 || sticky;
    } else {
        q = mant >> shift;
        round_bit = ((mant >> (shift - 1)) & 1) != 0;
        rest = (mant & ((uint64_t{1} << (shift - 1)) - 1)) != 0 || sticky;
    }
    if (round_bit && (rest || (q & 1))) ++q;
    uint64_t b;
    // q still holds the leading bit that the format implies, hence the subtraction of 2^52. At top
    // = 1023 a carry to q = 2^53 turns the exponent field 2046 into 2047, the pattern of infinity.
    if (top >= -1022) {
        // q in [2^52, 2^53]; 2^53 carries into the exponent field.
        b = (static_cast<uint64_t>(top + 1023) << 52) + (q - (uint64_t{1} << 52));
        if (b >= inf) b = inf;
    } else {
        b = q;  // q = 2^52 is the least normal number
    }
    return from_bits(sign | b);
}

namespace {

bool fx_negative(const Fixed& a)
{
    return (a.w[FX_LIMBS - 1] >> 31) != 0;
}

Fixed fx_neg(const Fixed& a)
{
    Fixed r;
    // Complement plus one. For zero the carry runs through every limb and drops off, leaving zero.
    uint64_t carry = 1;
    for (int i = 0; i < FX_LIMBS; ++i) {
        const uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(~a.w[i])) + carry;
        r.w[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    return r;
}

Fixed fx_abs(const Fixed& a, bool& negative)
{
    negative = fx_negative(a);
    return negative ? fx_neg(a) : a;
}

}  // namespace

Fixed fx_load(const uint32_t (&t)[FX_LIMBS])
{
    Fixed r;
    for (int i = 0; i < FX_LIMBS; ++i) r.w[i] = t[i];
    return r;
}

Fixed fx_from_int(int64_t v, int shift)
{
    Fixed r{};
    const bool negative = v < 0;
    // Adding 1 before negating keeps INT64_MIN in range, where -v would overflow.
    uint64_t m = negative ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
    // place m at bit `shift`, 32 bits at a time
    const int limb = shift / 32, bit = shift % 32;
    // v = 5 and shift = 40 give limb 1, bit 8, so limb 1 receives 1280. bit = 0 is separate
    // because a 64-bit shift by 64 is undefined.
    uint32_t parts[3] = {
        static_cast<uint32_t>(m << bit),
        static_cast<uint32_t>(bit ? (m >> (32 - bit)) : (m >> 32)),
        static_cast<uint32_t>(bit ? (m >> (64 - bit)) : 0),
    };
    for (int i = 0; i < 3; ++i)
        if (limb + i < FX_LIMBS) r.w[limb + i] = parts[i];
    return negative ? fx_neg(r) : r;
}

Fixed fx_add(const Fixed& a, const Fixed& b)
{
    Fixed r;
    uint64_t carry = 0;
    for (int i = 0; i < FX_LIMBS; ++i) {
        const uint64_t t = static_cast<uint64_t>(a.w[i]) + b.w[i] + carry;
        r.w[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    // The last carry is dropped: sums are modulo 2^256, right for either sign while the true sum
    // fits.
    return r;
}

Fixed fx_sub(const Fixed& a, const Fixed& b)
{
    return fx_add(a, fx_neg(b));
}

Fixed fx_mul(const Fixed& a, const Fixed& b)
{
    bool na, nb;
    const Fixed x = fx_abs(a, na);
    const Fixed y = fx_abs(b, nb);
    uint32_t p[2 * FX_LIMBS] = {};
    for (int i = 0; i < FX_LIMBS; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < FX_LIMBS; ++j) {
            // Cannot overflow: (2^32 - 1)^2 + 2(2^32 - 1) = 2^64 - 1.
            const uint64_t t = static_cast<uint64_t>(x.w[i]) * y.w[j] + p[i + j] + carry;
            p[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        // Plain assignment suffices, as earlier rows reach no higher than p[i + 7].
        p[i + FX_LIMBS] = static_cast<uint32_t>(carry);
    }
    // drop the low 224 bits (7 limbs)
    Fixed r;
    for (int i = 0; i < FX_LIMBS; ++i) r.w[i] = p[i + 7];
    return na != nb ? fx_neg(r) : r;
}

Fixed fx_mul_int(const Fixed& a, int64_t k)
{
    bool na;
    const Fixed x = fx_abs(a, na);
    const bool nk = k < 0;
    const uint32_t m = static_cast<uint32_t>(nk ? -k : k);  // |k| < 2^32
    Fixed r;
    uint64_t carry = 0;
    for (int i = 0; i < FX_LIMBS; ++i) {
        const uint64_t t = static_cast<uint64_t>(x.w[i]) * m + carry;
        r.w[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    return na != nk ? fx_neg(r) : r;
}

Fixed fx_div_u32(const Fixed& a, uint32_t k)
{
    bool na;
    const Fixed x = fx_abs(a, na);
    Fixed r;
    uint64_t rem = 0;
    for (int i = FX_LIMBS - 1; i >= 0; --i) {
        // rem < k keeps each quotient digit below 2^32; k must not be zero.
        const uint64_t t = (rem << 32) | x.w[i];
        r.w[i] = static_cast<uint32_t>(t / k);
        rem = t % k;
    }
    return na ? fx_neg(r) : r;
}

bool fx_is_zero(const Fixed& a)
{
    for (int i = 0; i < FX_LIMBS; ++i)
        if (a.w[i]) return false;
    return true;
}

double fx_to_double(const Fixed& a, int k)
{
    bool negative;
    const Fixed x = fx_abs(a, negative);
    int top = FX_LIMBS - 1;
    while (top >= 0 && x.w[top] == 0) --top;
    if (top < 0) return negative ? -0.0 : 0.0;
    int lead = 31;
    while (((x.w[top] >> lead) & 1) == 0) --lead;
    const int msb = top * 32 + lead;  // index of the leading bit
    // 64 bits from msb down, and whether anything lies below them
    uint64_t mant = 0;
    bool sticky = false;
    for (int b = 0; b < 64; ++b) {
        const int idx = msb - b;
        mant <<= 1;
        // Positions below bit 0 enter as zeros, so mant has its top bit set even for tiny values.
        if (idx >= 0) mant |= (x.w[idx / 32] >> (idx % 32)) & 1;
    }
    for (int idx = msb - 64; idx >= 0 && !sticky; --idx)
        sticky = ((x.w[idx / 32] >> (idx % 32)) & 1) != 0;
    // For 1.0, msb = 224 and k = 0 give mant = 2^63 and exponent -63.
    return round_pack(negative, mant, msb - 63 - tables::FRAC_BITS + k, sticky);
}

}  // namespace detail
}  // namespace crmath

NUMTBX_FP_STRICT_END
