// bitrevOrder(bases) -> 1-by-N cell array of permutation rows, one per base;
// bitrevOrder(base, table) -> 1-by-b row cut from the stored permutation in
// cell k of the table, k the base's bit length.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "mexgate.h"
#include "numtbx_msg.h"

#include "base_perm.h"
#include "bit_ops.h"

enum { IN_BASES = 0, IN_TABLE, IN_COUNT };
enum { OUT_RESULT = 0 };

namespace {

// The most values the rows of one call may hold together: 2^60 - 1, whose
// 8-byte doubles stay below 2^63 bytes, the largest size a signed 64-bit
// byte count can express. Past it a host's byte count of the row overflows
// (2^61 values make 2^64 bytes, which wraps to 0) instead of failing.
constexpr uint64_t MAX_ROW_VALUES = 0x0FFFFFFFFFFFFFFFu;

// Zero-based index of the first base at which the rows up to it would hold
// more than MAX_ROW_VALUES values together, or n when they all fit.
size_t firstBaseTooLarge(const double* bases, size_t n)
{
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t b = truncateToBase(bases[i]);
        if (b > MAX_ROW_VALUES - total) return i;
        total += b;
    }
    return n;
}

// The stored permutation for bit length k (zero-based cell k - 1), or NULL
// when the table has no real full double array there. Base 1 has k = 0: the index
// wraps to 2^64 - 1 and finds no cell.
const mxArray* storedPermutation(const mxArray* table, int k)
{
    const uint64_t index = static_cast<uint64_t>(k) - 1;
    if (!mxIsCell(table) || index >= mxGetNumberOfElements(table)) return nullptr;
    const mxArray* stored = mxGetCell(table, index);
    if (!stored || !gate::is_real_full_double(stored)) return nullptr;
    return stored;
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs < 1 || nrhs > IN_COUNT) {
        const numtbx::lowdiscset::NumInputsBitrevOrder id;
        mxErrMsgId(id);
    }
    // Input 1 of another class would be read as doubles it does not hold; a
    // complex one by its real part alone.
    if (!gate::is_real_full_double(prhs[IN_BASES])) {
        const numtbx::lowdiscset::BasesNotRealDouble id;
        mxErrMsgId(id);
    }
    const size_t n = mxGetNumberOfElements(prhs[IN_BASES]);
    const double* bases = mxGetPr(prhs[IN_BASES]);

    if (nrhs == 1) {
        // Checked before anything is created: a host may not notice that it
        // cannot hold the rows.
        const size_t tooLarge = firstBaseTooLarge(bases, n);
        if (tooLarge < n) {
            const numtbx::lowdiscset::BaseTooLarge id(bases[tooLarge], tooLarge + 1);
            mxErrMsgId(id);
        }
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
    // A base too large for any host finds too few as well: the stored
    // array holds at least as many values as its row would.
    if (!stored || !holdsBaseValues(b, stored)) {
        const numtbx::lowdiscset::NoPermDataForBase id;
        mxErrMsgId(id);
    }
    plhs[OUT_RESULT] = filterBasePerm(b, stored);
}

NUMTBX_FP_STRICT_END
