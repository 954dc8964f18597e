// Decimal text to double: the correctly rounded value, and the infinity or
// zero that a decimal beyond the range of doubles stands for; the host's NaN.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace mexhost {

// The NaN that the host's literals, readers and conversions give: its sign
// bit is set, as in the host's own NaN.
inline double host_nan()
{
    constexpr uint64_t NAN_BITS = 0xfff8000000000000ull;
    double v;
    std::memcpy(&v, &NAN_BITS, sizeof v);
    return v;
}

// The value of an unsigned decimal (digits, point, exponent) that
// from_chars finds out of range: its decimal exponent tells an overflow
// from an underflow. The counts are 64-bit on every platform (a 32-bit
// long would wrap an exponent of 2^31), and the exponent stops growing at
// 10^9, far past any double, before it is multiplied again.
inline double out_of_range_value(std::string_view lit)
{
    constexpr int64_t EXPONENT_CAP = 1000000000;
    int64_t digits_before_point = 0;  // significant digits before the point
    int64_t zeros_after_point = 0;    // zeros after the point before the first significant digit
    bool seen_point = false, seen_significant = false;
    size_t k = 0;
    for (; k < lit.size() && lit[k] != 'e' && lit[k] != 'E'; ++k) {
        const char c = lit[k];
        if (c == '.') {
            seen_point = true;
        } else if (!seen_point) {
            if (c != '0' || seen_significant) {
                seen_significant = true;
                ++digits_before_point;
            }
        } else if (!seen_significant) {
            if (c == '0') ++zeros_after_point;
            else seen_significant = true;
        }
    }
    int64_t exponent = 0;
    bool negative = false;
    if (k < lit.size()) {
        ++k;
        if (k < lit.size() && (lit[k] == '+' || lit[k] == '-')) negative = lit[k++] == '-';
        for (; k < lit.size(); ++k) exponent = std::min<int64_t>(exponent * 10 + (lit[k] - '0'), EXPONENT_CAP);
        if (negative) exponent = -exponent;
    }
    const int64_t magnitude = digits_before_point > 0 ? digits_before_point - 1 + exponent : exponent - zeros_after_point - 1;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The whole of `lit`, an unsigned decimal or inf/nan, as a double; false
// when it is not one.
inline bool decimal_value(std::string_view lit, double& v)
{
    if (lit.empty() || lit.front() == '-' || lit.front() == '+') return false;
    const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), v, std::chars_format::general);
    if (r.ptr != lit.data() + lit.size()) return false;
    if (r.ec == std::errc::result_out_of_range) v = out_of_range_value(lit);
    else if (r.ec != std::errc()) return false;
    return true;
}

}  // namespace mexhost
