// bitrevOrder(bases) -> 1-by-N cell array of permutation rows, one per base;
// bitrevOrder(base, table) -> 1-by-b row cut from the stored permutation in
// cell k of the table, k the base's bit length.
#include "mexgate.h"
#include "numtbx_msg.h"

#include "basePerm.h"
#include "bitOps.h"

enum { IN_BASES = 0, IN_TABLE, IN_END };
enum { OUT_RESULT = 0 };

namespace {

// The stored permutation for bit length k (zero-based cell k - 1), or NULL
// when the table has no full double array there. Base 1 has k = 0: the index
// wraps to 2^64 - 1 and finds no cell.
const mxArray* storedPermutation(const mxArray* table, int k)
{
    const uint64_t index = static_cast<uint64_t>(k) - 1;
    if (!mxIsCell(table) || index >= mxGetNumberOfElements(table)) return nullptr;
    const mxArray* stored = mxGetCell(table, index);
    if (!stored || !gate::is_full_double(stored)) return nullptr;
    return stored;
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // Input 1 of another class would be read as doubles it does not hold.
    if (nrhs < 1 || nrhs > IN_END || !gate::is_full_double(prhs[IN_BASES])) {
        const numtbx::lowdiscset::NumInputsBitrevOrder id;
        mxErrMsgId(id);
    }
    const size_t n = mxGetNumberOfElements(prhs[IN_BASES]);
    const double* bases = mxGetPr(prhs[IN_BASES]);

    if (nrhs == 1) {
        mxArray* rows = mxCreateCellMatrix(1, n);
        plhs[OUT_RESULT] = rows;
        for (size_t i = 0; i < n; ++i) mxSetCell(rows, i, buildBasePerm(truncateToBase(bases[i])));
        return;
    }

    if (n != 1) {
        const numtbx::lowdiscset::OnlyOneBasePerm id;
        mxErrMsgId(id);
    }
    const uint64_t b = truncateToBase(bases[0]);
    const mxArray* stored = storedPermutation(prhs[IN_TABLE], bitLength(b - 1));
    // Too few values below b would send the cut past the stored elements.
    if (!stored || !holdsBaseValues(b, stored)) {
        const numtbx::lowdiscset::NoPermDataForBase id;
        mxErrMsgId(id);
    }
    plhs[OUT_RESULT] = filterBasePerm(b, stored);
}
