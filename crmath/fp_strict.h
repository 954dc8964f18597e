// Binary64 arithmetic in the written order of operations, whatever flags
// the builder passes: no contraction of a multiply and an add into a fused
// multiply-add, and no wider evaluation.
//
// Every source file of the numeric code starts
//
//     #include "fp_strict.h"
//     NUMTBX_FP_STRICT_BEGIN
//
// and ends with NUMTBX_FP_STRICT_END. The include must come first, so that
// everything after it, the standard headers' inline functions too, is
// compiled under it.
//
// GCC takes the contraction mode per function from its optimize pragma;
// MSVC from fp_contract. Clang's -ffp-contract=fast lets the code generator
// fuse whatever the pragmas say, so on x86 every function between the
// macros also loses the FMA instructions (target "no-fma,no-fma4"; AVX-512
// needs FMA and goes with it): with no fused instruction there is nothing
// to contract into. Clang takes such an attribute for a whole region only
// between a push and a pop in one file, hence the pair of macros.
#pragma once

#include <cfloat>

#if defined(__clang__)
#pragma clang fp contract(off)
#if defined(__x86_64__) || defined(__i386__)
#define NUMTBX_FP_STRICT_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"no-fma,no-fma4\"))), apply_to = function)")
#define NUMTBX_FP_STRICT_END _Pragma("clang attribute pop")
#endif
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma float_control(precise, on)
#pragma fp_contract(off)
#else
#error "fp_strict.h: no known way to turn off floating-point contraction with this compiler"
#endif

#ifndef NUMTBX_FP_STRICT_BEGIN
#define NUMTBX_FP_STRICT_BEGIN
#define NUMTBX_FP_STRICT_END
#endif

// x87 arithmetic keeps intermediates in 80 bits (FLT_EVAL_METHOD 2), so
// results depend on when a value is stored; only SSE2 binary64 gives the
// written order's bits. MSVC on 32-bit x86 says which unit through
// _M_IX86_FP (2: SSE2).
#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_IX86) && _M_IX86_FP < 2
#error "fp_strict.h: x87 arithmetic; build with /arch:SSE2 or for x64"
#elif defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "fp_strict.h: FLT_EVAL_METHOD is not 0 (x87 or wider evaluation); build for SSE2 binary64 (-mfpmath=sse -msse2)"
#elif !defined(FLT_EVAL_METHOD) && !defined(_MSC_VER)
#error "fp_strict.h: FLT_EVAL_METHOD is not defined, so the evaluation width is unknown"
#endif
