// Plug-in interface of the stand-in host (libmex): the entry point that every
// plug-in defines and the text error exits.
#pragma once

#include "mxapi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Defined by each plug-in; the only symbol a plug-in exports.
NUMTBX_DLL_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// End the current call with a message; neither returns.
#ifdef __cplusplus
[[noreturn]]
#endif
NUMTBX_MEX_API void mexErrMsgTxt(const char* text);

// `format` is a printf format applied to the arguments that follow.
#ifdef __cplusplus
[[noreturn]]
#endif
NUMTBX_MEX_API void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);

#ifdef __cplusplus
}
#endif
