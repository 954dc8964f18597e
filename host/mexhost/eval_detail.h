// What the parts of the evaluator share: short ways to reach an array's
// parts and make one, and the element conversions between classes.
#pragma once

#include <cstdint>
#include <string>

#include "eval.h"

namespace mexhost::detail {

using standin::ArrayPtr;

inline size_t rows_of(const mxArray* a) { return mxGetM(a); }
inline size_t cols_of(const mxArray* a) { return mxGetN(a); }
inline size_t count_of(const mxArray* a) { return mxGetNumberOfElements(a); }
inline void* re_of(const mxArray* a) { return mxGetData(a); }
inline void* im_of(const mxArray* a) { return static_cast<void*>(mxGetPi(a)); }

inline ArrayPtr new_array(mxClassID c, size_t m, size_t n, bool complex)
{
    return ArrayPtr(standin::create_numeric(c, m, n, complex));
}

inline Value double_scalar(double re)
{
    ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 1, false);
    mxGetPr(a.get())[0] = re;
    return Value(std::move(a));
}

inline Value imaginary_scalar(double im)
{
    ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 1, true);
    mxGetPi(a.get())[0] = im;
    return Value(std::move(a));
}

// A complex array whose imaginary parts are all zero becomes real, as the
// host makes it after arithmetic and subscripts.
ArrayPtr drop_zero_imaginary(ArrayPtr a);

// The class conversions (convert.cpp), element by element: a double into
// any class (rounded half away from zero and saturated for the integers,
// NaN to 0; overflow to infinity for single), the 64-bit integer classes
// exactly.
float to_single(double v);
void write_double(void* data, mxClassID c, size_t i, double v);
int64_t read_i64(const void* data, mxClassID c, size_t i);   // signed integer classes only
uint64_t read_u64(const void* data, mxClassID c, size_t i);  // unsigned integer classes only
void write_i64(void* data, mxClassID c, size_t i, int64_t v);
void write_u64(void* data, mxClassID c, size_t i, uint64_t v);
// Negation as the host has it: integers saturate, unsigned ones go to 0.
void negate_elements(void* data, mxClassID c, size_t count);
// The class a cast function names ("double", "int8", "logical", ...).
bool class_by_name(const std::string& name, mxClassID& cls);

}  // namespace mexhost::detail
