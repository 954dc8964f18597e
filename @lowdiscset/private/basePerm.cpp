/*
 * Builds the 1-by-b row for base b, either from bit reversals or by keeping, in stored order, the
 * values below b of a longer permutation.
 */
#include "basePerm.h"

#include "bitOps.h"

mxArray* buildBasePerm(uint64_t b)
{
    const int k = bitLength(b - 1);
    mxArray* row = mxCreateDoubleMatrix(1, b, mxREAL);
    double* out = mxGetPr(row);
    // Reversal within k bits permutes 0 .. 2^k - 1 and 2^k >= b, so exactly
    // b candidates below 2^k fall below b.
    uint64_t count = 0;
    // b = 5 gives k = 3: j = 0 .. 6 reverse to 0 4 2 6 1 5 3, which leaves 0 4 2 1 3.
    for (uint64_t j = 0; count < b; ++j) {
        const uint64_t r = bitReverse(j, k);
        if (r < b) out[count++] = static_cast<double>(r);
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
    // p has no bound of its own: holdsBaseValues must have returned true for the same b and
    // stored.
    for (size_t p = 0; count < b; ++p)
        if (limit > v[p]) out[count++] = v[p];
    return row;
}
