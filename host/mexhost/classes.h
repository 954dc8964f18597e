// The C++ type that stores each class's elements, and the class tests that
// the reader, the evaluator and the display share.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "mxapi.h"

namespace mexhost {

// Calls fn with a value of the C++ type that stores elements of class c;
// logical elements are bytes holding 0 or 1, char elements 16-bit units.
template <class Fn>
decltype(auto) visit_type(mxClassID c, Fn&& fn)
{
    switch (c) {
    case mxSINGLE_CLASS: return fn(float{});
    case mxINT8_CLASS: return fn(int8_t{});
    case mxUINT8_CLASS: return fn(uint8_t{});
    case mxINT16_CLASS: return fn(int16_t{});
    case mxUINT16_CLASS: return fn(uint16_t{});
    case mxINT32_CLASS: return fn(int32_t{});
    case mxUINT32_CLASS: return fn(uint32_t{});
    case mxINT64_CLASS: return fn(int64_t{});
    case mxUINT64_CLASS: return fn(uint64_t{});
    case mxLOGICAL_CLASS: return fn(bool{});
    case mxCHAR_CLASS: return fn(char16_t{});
    default: return fn(double{});
    }
}

// An integer class's element type (not logical or char).
template <class T>
constexpr bool is_plain_int = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;

inline bool is_int_class(mxClassID c) { return c >= mxINT8_CLASS && c <= mxUINT64_CLASS; }
inline bool is_signed_int_class(mxClassID c)
{
    return c == mxINT8_CLASS || c == mxINT16_CLASS || c == mxINT32_CLASS || c == mxINT64_CLASS;
}
inline bool is_float_class(mxClassID c) { return c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS; }
inline bool is_numeric_class(mxClassID c) { return is_float_class(c) || is_int_class(c); }
// Classes whose elements are numbers to arithmetic.
inline bool is_arith_class(mxClassID c) { return is_numeric_class(c) || c == mxLOGICAL_CLASS || c == mxCHAR_CLASS; }

// Element i as a double; a logical byte other than 0 counts as 1.
inline double element_value(const void* data, mxClassID c, size_t i)
{
    if (c == mxLOGICAL_CLASS) return static_cast<const uint8_t*>(data)[i] != 0 ? 1.0 : 0.0;
    return visit_type(c, [&](auto t) { return static_cast<double>(static_cast<const decltype(t)*>(data)[i]); });
}

// "MxN".
inline std::string size_text(const mxArray* a) { return std::to_string(mxGetM(a)) + "x" + std::to_string(mxGetN(a)); }

}  // namespace mexhost
