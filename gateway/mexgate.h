// The one header through which a plug-in reaches its host.
//
// The same plug-in source builds for the binary interface of the MATLAB host
// (our stand-in host on Linux and Windows) and for GNU Octave's MEX
// interface; this block is the only place that knows which one it is.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "resource_core/BaseMsgID.h"

#if defined(NUMTBX_HOST_OCTAVE) || defined(NUMTBX_HOST_MEX_H)
#  include <mex.h>
// Octave (and a build with any host's own mex command, numtbx_build) has no
// identified error exit taking a message object; raise the object's
// identifier and message through the host's own.
[[noreturn]] inline void mxErrMsgId(const resource_core::BaseMsgID& id)
{
    mexErrMsgIdAndTxt(id.identifier(), "%s", id.message());
    std::abort();  // not reached: the error exit never returns
}
#else
#  include "mexapi.h"
#endif

namespace gate {

// The identified error exit: `identifier` is "numtbx:NAME:ID".
[[noreturn]] inline void fail(const char* identifier, const char* text)
{
    mexErrMsgIdAndTxt(identifier, "%s", text);
    std::abort();  // not reached: the error exit never returns
}

inline void check(bool ok, const char* identifier, const char* text)
{
    if (!ok) fail(identifier, text);
}

// A real full (not sparse, not complex) double array; its mxGetPr data are
// the values it holds.
inline bool is_real_full_double(const mxArray* a)
{
    return mxIsDouble(a) && !mxIsSparse(a) && !mxIsComplex(a);
}

// Anything else would be read as doubles that it does not hold, or, for a
// complex array, by its real part alone. Called after a plug-in's own checks,
// before its first output exists; `identifier` is numtbx:NAME:NotRealDouble.
inline void check_full_double(int nrhs, const mxArray* prhs[], const char* identifier)
{
    static const char* const texts[] = {
        "The first input is not a real full double array!",
        "The second input is not a real full double array!",
        "The third input is not a real full double array!",
    };
    for (int i = 0; i < nrhs && i < 3; ++i)
        check(is_real_full_double(prhs[i]), identifier, texts[i]);
}

// A matrix: no more than two dimensions (Octave's arrays may have more;
// the stand-in host's never do).
inline bool is_matrix(const mxArray* a)
{
    return mxGetNumberOfDimensions(a) == 2;
}

// The scalar argument: the first element of the real double data.
inline double scalar(const mxArray* a)
{
    return mxGetPr(a)[0];
}

// A new m-by-n real double matrix for a plug-in that writes every element:
// the hosts with their own mex.h leave it unset, which saves the pass that
// zeroes it; the stand-in host's arrays start zeroed.
inline mxArray* new_filled_matrix(size_t m, size_t n)
{
#if defined(NUMTBX_HOST_OCTAVE) || defined(NUMTBX_HOST_MEX_H)
    return mxCreateUninitNumericMatrix(m, n, mxDOUBLE_CLASS, mxREAL);
#else
    return mxCreateDoubleMatrix(m, n, mxREAL);
#endif
}

// A new m-by-n real double matrix of zeros that the host takes back as it
// is, for a large output. Octave copies an array made by mxCreate* into one
// of its own when the plug-in returns (and zeroes it one element at a time
// as it creates it): for a 128 MB output that copy, its fresh pages faulted
// in on one thread, takes longer than the plug-in's work. An array that the
// host's own built-in `zeros` made, through mexCallMATLAB, is already the
// host's and goes back with no copy. If the call fails or gives anything
// but a real full double m-by-n matrix, the plug-in's own array stands in.
// Below 2^16 elements (512 KB) the copy costs less than the call (some 5 µs
// in Octave 7), and the plug-in makes its own. The stand-in host returns
// the plug-in's arrays as they are.
constexpr size_t HOST_OUTPUT_MIN = size_t(1) << 16;

inline mxArray* new_output_matrix(size_t m, size_t n)
{
#if defined(NUMTBX_HOST_OCTAVE) || defined(NUMTBX_HOST_MEX_H)
    if (m * n < HOST_OUTPUT_MIN || (n != 0 && m * n / n != m)) return mxCreateDoubleMatrix(m, n, mxREAL);
    mxArray* in[3] = {mxCreateString("zeros"), mxCreateDoubleScalar(static_cast<double>(m)),
                      mxCreateDoubleScalar(static_cast<double>(n))};
    mxArray* out = nullptr;
    // `builtin`, so that a function named zeros on the user's path is not
    // the one called.
    const int status = mexCallMATLAB(1, &out, 3, in, "builtin");
    for (mxArray* a : in) mxDestroyArray(a);
    if (status == 0 && out && is_real_full_double(out) && mxGetNumberOfDimensions(out) == 2 &&
        mxGetM(out) == m && mxGetN(out) == n)
        return out;
    if (out) mxDestroyArray(out);
#endif
    return mxCreateDoubleMatrix(m, n, mxREAL);
}

// Two arrays of one size: every dimension on Octave (its arrays may have
// more than two); rows and columns on the stand-in host, whose arrays are
// matrices.
inline bool same_size(const mxArray* a, const mxArray* b)
{
#if defined(NUMTBX_HOST_OCTAVE) || defined(NUMTBX_HOST_MEX_H)
    const mwSize n = mxGetNumberOfDimensions(a);
    if (n != mxGetNumberOfDimensions(b)) return false;
    const mwSize* da = mxGetDimensions(a);
    const mwSize* db = mxGetDimensions(b);
    for (mwSize k = 0; k < n; ++k)
        if (da[k] != db[k]) return false;
    return true;
#else
    return mxGetM(a) == mxGetM(b) && mxGetN(a) == mxGetN(b);
#endif
}

// A new real double array, all zeros, of the size of `like`, in `slot`;
// returns its data.
inline double* new_double_like(mxArray** slot, const mxArray* like)
{
#if defined(NUMTBX_HOST_OCTAVE) || defined(NUMTBX_HOST_MEX_H)
    *slot = mxCreateNumericArray(mxGetNumberOfDimensions(like), mxGetDimensions(like), mxDOUBLE_CLASS, mxREAL);
#else
    *slot = mxCreateDoubleMatrix(mxGetM(like), mxGetN(like), mxREAL);
#endif
    return mxGetPr(*slot);
}

}  // namespace gate
