// Array interface of the stand-in host (libmx), as a plug-in sees it.
//
// The host exports two forms of the dimension-taking functions: the
// compatible form with 32-bit dimensions (suffix _700) and the 64-bit form
// (suffix _730). A plug-in chooses one for the whole translation unit:
// defining NUMTBX_LARGE_DIMS binds the unsuffixed names to the 64-bit form,
// otherwise they bind to the compatible form.
#pragma once

#include <stddef.h>
#include <stdbool.h>

#include "mxexport.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

NUMTBX_MX_API bool mxIsEmpty(const mxArray* a);
NUMTBX_MX_API double* mxGetPr(const mxArray* a);
NUMTBX_MX_API double* mxGetPi(const mxArray* a);
NUMTBX_MX_API void* mxGetData(const mxArray* a);
NUMTBX_MX_API size_t mxGetNumberOfElements(const mxArray* a);
NUMTBX_MX_API size_t mxGetM(const mxArray* a);
NUMTBX_MX_API size_t mxGetN(const mxArray* a);
// Every array of this host is a matrix: always 2.
NUMTBX_MX_API int mxGetNumberOfDimensions_700(const mxArray* a);
NUMTBX_MX_API size_t mxGetNumberOfDimensions_730(const mxArray* a);
NUMTBX_MX_API mxClassID mxGetClassID(const mxArray* a);
NUMTBX_MX_API bool mxIsDouble(const mxArray* a);
NUMTBX_MX_API bool mxIsComplex(const mxArray* a);
NUMTBX_MX_API bool mxIsSparse(const mxArray* a);
NUMTBX_MX_API bool mxIsCell(const mxArray* a);
NUMTBX_MX_API bool mxIsChar(const mxArray* a);
NUMTBX_MX_API void mxDestroyArray(mxArray* a);

NUMTBX_MX_API mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag);
NUMTBX_MX_API mxArray* mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity flag);
NUMTBX_MX_API mxArray* mxCreateCellMatrix_700(int m, int n);
NUMTBX_MX_API mxArray* mxCreateCellMatrix_730(size_t m, size_t n);
NUMTBX_MX_API void mxSetCell_700(mxArray* c, int i, mxArray* value);
NUMTBX_MX_API void mxSetCell_730(mxArray* c, size_t i, mxArray* value);
NUMTBX_MX_API mxArray* mxGetCell_700(const mxArray* c, int i);
NUMTBX_MX_API mxArray* mxGetCell_730(const mxArray* c, size_t i);
// The characters of a char array into buf, NUL-terminated, at most buflen
// bytes in all: 0 when they all fit, 1 when a is not char (buf then holds
// "") or they were cut short.
NUMTBX_MX_API int mxGetString_700(const mxArray* a, char* buf, int buflen);
NUMTBX_MX_API int mxGetString_730(const mxArray* a, char* buf, size_t buflen);

#ifdef __cplusplus
}
#endif

#if defined(NUMTBX_LARGE_DIMS)
#  define mxCreateDoubleMatrix mxCreateDoubleMatrix_730
#  define mxCreateCellMatrix mxCreateCellMatrix_730
#  define mxSetCell mxSetCell_730
#  define mxGetCell mxGetCell_730
#  define mxGetString mxGetString_730
#  define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#else
#  define mxCreateDoubleMatrix mxCreateDoubleMatrix_700
#  define mxCreateCellMatrix mxCreateCellMatrix_700
#  define mxSetCell mxSetCell_700
#  define mxGetCell mxGetCell_700
#  define mxGetString mxGetString_700
#  define mxGetNumberOfDimensions mxGetNumberOfDimensions_700
#endif

#ifdef __cplusplus
namespace resource_core { class BaseMsgID; }

// The identified error exit: ends the call with the identifier and message
// that the object stands for. Never returns.
[[noreturn]] NUMTBX_MX_API void mxErrMsgId(const resource_core::BaseMsgID& id);
#endif
