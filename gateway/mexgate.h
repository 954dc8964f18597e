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

[[noreturn]] inline void fail(const char* text)
{
    mexErrMsgTxt(text);
    std::abort();  // not reached: the error exit never returns
}

// The identified error exit: `identifier` is "numtbx:NAME:ID".
[[noreturn]] inline void fail(const char* identifier, const char* text)
{
    mexErrMsgIdAndTxt(identifier, "%s", text);
    std::abort();  // not reached: the error exit never returns
}

inline void check(bool ok, const char* text)
{
    if (!ok) fail(text);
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
// before its first output exists.
inline void check_full_double(int nrhs, const mxArray* prhs[])
{
    static const char* const texts[] = {
        "The first input is not a real full double array!",
        "The second input is not a real full double array!",
        "The third input is not a real full double array!",
    };
    for (int i = 0; i < nrhs && i < 3; ++i)
        check(is_real_full_double(prhs[i]), texts[i]);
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

// A new 1-by-1 real double matrix in `slot`; returns its element.
inline double* new_scalar(mxArray** slot)
{
    *slot = mxCreateDoubleMatrix(1, 1, mxREAL);
    return mxGetPr(*slot);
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
