#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "base_perm.h"

#include "bit_ops.h"

namespace {

// The row is built from its first block of up to 2^BLOCK_BITS values, 4 KB,
// which stays in the first-level cache while the rest is written from it
// (measured: 8 KB blocks and larger make a 2^20 row some 30% slower).
constexpr int BLOCK_BITS = 9;

// dst[j] = src[j] + add for j < n; four loads ahead of their stores, since
// the two ranges of one row cannot be told apart by the compiler.
void addToEach(double* dst, const double* src, uint64_t n, double add)
{
    uint64_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const double v0 = src[j] + add, v1 = src[j + 1] + add, v2 = src[j + 2] + add, v3 = src[j + 3] + add;
        dst[j] = v0;
        dst[j + 1] = v1;
        dst[j + 2] = v2;
        dst[j + 3] = v3;
    }
    for (; j < n; ++j) dst[j] = src[j] + add;
}

}  // namespace

// Write j = a * 2^s + c (c < 2^s, s = min(k, BLOCK_BITS), t = k - s). Then
// bitReverse(j, k) = bitReverse(c, s) * 2^t + bitReverse(a, t): candidate
// block a is block 0 plus r_a = bitReverse(a, t) < 2^t. With b = q * 2^t + e
// (e < 2^t), a candidate is below b exactly when bitReverse(c, s) < q, or
// when bitReverse(c, s) = q and r_a < e. So every block keeps the values of
// the same c as block 0, less the one of bitReverse(c, s) = q when r_a >= e:
// block 0 is built once, in the row itself, and each further block is a copy
// of it plus r_a. Every value is an integer below 2^k < 2b, exact in a
// double for any row that fits in memory, so the sums are the values the
// candidate loop converts.
mxArray* buildBasePerm(uint64_t b)
{
    const int k = bitLength(b - 1);
    mxArray* row = mxCreateDoubleMatrix(1, b, mxREAL);
    if (b == 0) return row;
    double* out = mxGetPr(row);
    if (k == 0) {
        out[0] = 0.0;
        return row;
    }
    const int s = k < BLOCK_BITS ? k : BLOCK_BITS;
    const int t = k - s;
    const uint64_t blocks = uint64_t{1} << t;
    const uint64_t q = b >> t;
    const uint64_t e = b & (blocks - 1);

    // Block 0, c = 0 .. 2^s - 1, with its reversal kept incrementally.
    uint64_t first = 0;
    uint64_t split = UINT64_MAX;  // position of the value of bitReverse(c, s) = q
    uint64_t r = 0;
    for (uint64_t c = 0; c >> s == 0; ++c) {
        if (r < q || (r == q && e != 0)) {
            if (r == q) split = first;
            out[first++] = static_cast<double>(r << t);
        }
        r = nextReversed(r, s);
    }
    if (split == UINT64_MAX) split = first;

    double* dst = out + first;
    for (uint64_t a = 1; a < blocks; ++a) {
        const uint64_t ra = bitReverse(a, t);
        const double add = static_cast<double>(ra);
        if (ra < e || split == first) {
            addToEach(dst, out, first, add);
            dst += first;
        } else {
            addToEach(dst, out, split, add);
            addToEach(dst + split, out + split + 1, first - split - 1, add);
            dst += first - 1;
        }
    }
    return row;
}

bool holdsBaseValues(uint64_t b, const mxArray* stored)
{
    const double limit = static_cast<double>(b);
    const double* v = mxGetPr(stored);
    const size_t size = mxGetNumberOfElements(stored);
    uint64_t found = 0;
    for (size_t p = 0; found < b && p < size; ++p)
        if (limit > v[p]) ++found;
    return found == b;
}

mxArray* filterBasePerm(uint64_t b, const mxArray* stored)
{
    mxArray* row = mxCreateDoubleMatrix(1, b, mxREAL);
    double* out = mxGetPr(row);
    const double limit = static_cast<double>(b);
    const double* v = mxGetPr(stored);
    uint64_t count = 0;
    for (size_t p = 0; count < b; ++p)
        if (limit > v[p]) out[count++] = v[p];
    return row;
}

NUMTBX_FP_STRICT_END
