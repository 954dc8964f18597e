// Number text shared by the display and the JSON writer. It is made here,
// not by iostreams or the C library's NaN and infinity spellings, so that it
// is the same on every platform and locale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "classes.h"
#include "standin.h"

namespace mexhost {

// Drops the leading zeros of a three-digit exponent ("1e-020" -> "1e-20"),
// as some C libraries print them.
inline void tidy_exponent(std::string& s)
{
    const size_t e = s.find_first_of("eE");
    if (e == std::string::npos) return;
    size_t d = e + 1;
    if (d < s.size() && (s[d] == '+' || s[d] == '-')) ++d;
    while (s.size() - d > 2 && s[d] == '0') s.erase(d, 1);
}

// "NaN", "Inf" or "-Inf".
inline const char* nonfinite_text(double v)
{
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Inf" : "Inf";
}

inline std::string printf_text(const char* format, double v)
{
    if (!std::isfinite(v)) return nonfinite_text(v);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, v);
    std::string s = buffer;
    tidy_exponent(s);
    return s;
}

template <class T>
std::string integer_text(T v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// The element's bits in hex, as many digits as its size takes.
inline std::string hex_of(const void* data, mxClassID c, size_t i)
{
    const size_t size = standin::element_size(c);
    uint64_t bits = 0;
    std::memcpy(&bits, static_cast<const char*>(data) + i * size, size);  // little-endian hosts
    static const char digits[] = "0123456789abcdef";
    std::string s(2 * size, '0');
    for (size_t k = 0; k < 2 * size; ++k) s[2 * size - 1 - k] = digits[(bits >> (4 * k)) & 0xF];
    return s;
}

// Full precision: %.17g for double, %.9g for single, exact for integers.
inline std::string exact_text(const void* data, mxClassID c, size_t i)
{
    if (c == mxLOGICAL_CLASS) return static_cast<const uint8_t*>(data)[i] ? "1" : "0";
    return visit_type(c, [&](auto t) {
        using T = decltype(t);
        const T v = static_cast<const T*>(data)[i];
        if constexpr (std::is_same_v<T, double>) return printf_text("%.17g", v);
        else if constexpr (std::is_same_v<T, float>) return printf_text("%.9g", v);
        else if constexpr (std::is_same_v<T, char16_t>) return integer_text(static_cast<unsigned>(v));
        else if constexpr (std::is_same_v<T, bool>) return std::string(v ? "1" : "0");
        else return integer_text(v);
    });
}

}  // namespace mexhost
