/*
 * Turns arrays into text, either as the host's display or as JSON. For the display, the elements
 * are first made into strings that share one style, then laid out by a body function chosen by the
 * kind of array, with cells handled by recursion. For JSON, an element is given both as the hex of
 * its bits and as readable text. Element access goes through one dispatch on the class id, and
 * elements are taken in the column-major order of their storage.
 */
#include "show.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace mexhost {

namespace {

// Number text is made here, not by iostreams or the C library's NaN and
// infinity spellings, so that it is the same on every platform and locale.

// Drops the leading zeros of a three-digit exponent ("1e-020" -> "1e-20"),
// as some C libraries print them.
std::string tidy_exponent(std::string s)
{
    const size_t e = s.find_first_of("eE");
    if (e == std::string::npos) return s;
    size_t d = e + 1;
    // The sign is stepped over so that erasing starts at the digits. Two digits stay, so "1e+005"
    // becomes "1e+05" and "1e+00" is left alone.
    if (d < s.size() && (s[d] == '+' || s[d] == '-')) ++d;
    while (s.size() - d > 2 && s[d] == '0') s.erase(d, 1);
    return s;
}

// For values that are not finite: a finite one would come out as Inf. NaN is tested first because
// it compares false with 0 and would otherwise read as "Inf".
std::string special(double v)
{
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Inf" : "Inf";
}

std::string printf_text(const char* format, double v)
{
    if (!std::isfinite(v)) return special(v);
    // Longer text would be cut at 63 characters. The "%.0f" and "%.4f" forms stay short because
    // choose_style picks them for small or scaled values.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return tidy_exponent(buffer);
}

// 17 significant digits are enough to read back the same double, and 9 the same single.
std::string g17(double v) { return printf_text("%.17g", v); }
std::string g9(double v) { return printf_text("%.9g", v); }

template <class T>
std::string integer_text(T v)
{
    // The longest 64-bit integer takes 20 characters, so the conversion cannot run out of room and
    // its error code is not looked at. 8-bit types come out as digits, not as characters.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Calls fn with a zero of the C++ type that stores class c; the argument serves as a type tag, and
// its value means nothing. The results must have the same type in all cases. A class not listed is
// read as double, so callers take cell arrays out before they get here.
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
    case mxLOGICAL_CLASS: return fn(uint8_t{});
    case mxCHAR_CLASS: return fn(uint16_t{});
    default: return fn(double{});
    }
}

// Relies on the ids of the eight integer classes being consecutive, with int8 first and uint64
// last.
bool is_int_class(mxClassID c) { return c >= mxINT8_CLASS && c <= mxUINT64_CLASS; }
bool is_numeric_class(mxClassID c) { return c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS || is_int_class(c); }

// The bits of element i, most significant digit first whatever the byte order of the machine: a
// double 1 gives "3ff0000000000000", an int16 -2 gives "fffe". The bits are copied into an
// unsigned integer of the same size, so the sign and a NaN's payload are kept.
std::string hex_of(const void* data, mxClassID c, size_t i)
{
    return visit_type(c, [&](auto t) {
        using T = decltype(t);
        const size_t size = sizeof(T);
        uint64_t bits = 0;
        if constexpr (size == 8) {
            std::memcpy(&bits, static_cast<const T*>(data) + i, 8);
        } else if constexpr (size == 4) {
            uint32_t b;
            std::memcpy(&b, static_cast<const T*>(data) + i, 4);
            bits = b;
        } else if constexpr (size == 2) {
            uint16_t b;
            std::memcpy(&b, static_cast<const T*>(data) + i, 2);
            bits = b;
        } else {
            uint8_t b;
            std::memcpy(&b, static_cast<const T*>(data) + i, 1);
            bits = b;
        }
        static const char digits[] = "0123456789abcdef";
        std::string s(2 * size, '0');
        // Digit k counts from the low end and the string is filled from its back: for the byte
        // 0x2a, k = 0 puts 'a' at index 1 and k = 1 puts '2' at index 0.
        for (size_t k = 0; k < 2 * size; ++k) s[2 * size - 1 - k] = digits[(bits >> (4 * k)) & 0xF];
        return s;
    });
}

// Used for double and single elements, which convert exactly; a large 64-bit integer would be
// rounded here and goes through exact_text instead.
double value_of(const void* data, mxClassID c, size_t i)
{
    return visit_type(c, [&](auto t) { return static_cast<double>(static_cast<const decltype(t)*>(data)[i]); });
}

// Full precision: %.17g for double, %.9g for single, exact for integers.
std::string exact_text(const void* data, mxClassID c, size_t i)
{
    return visit_type(c, [&](auto t) {
        using T = decltype(t);
        const T v = static_cast<const T*>(data)[i];
        if constexpr (std::is_same_v<T, double>) return g17(v);
        else if constexpr (std::is_same_v<T, float>) return g9(v);
        else return integer_text(v);
    });
}

// Writes cp in the fewest bytes that hold it: U+20AC becomes E2 82 AC. Surrogates are not looked
// for, so callers must replace them first.
void append_utf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// 16-bit code units read from `units[first]`, `units[first + step]`, ... as
// UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8_of(const uint16_t* units, size_t count, size_t first, size_t step)
{
    std::string out;
    for (size_t k = 0; k < count; ++k) {
        uint32_t u = units[first + k * step];
        // A high surrogate joins with a low one right after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. The extra ++k steps over the low half.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count) {
            const uint32_t low = units[first + (k + 1) * step];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        append_utf8(out, u);
    }
    return out;
}

// Integer has no decimals, Fixed has four, Scaled has four after division by a common power of
// ten, and Exponent gives a lone value its own exponent.
enum class Mode { Integer, Fixed, Scaled, Exponent };

struct Style {
    Mode mode = Mode::Integer;
    int power = 0;  // of the common scale factor
};

// One style for all values shown together, from the largest finite
// magnitude and whether every finite value is whole.
Style choose_style(const std::vector<double>& values, bool single_value)
{
    double largest = 0;
    bool whole = true;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        largest = std::max(largest, std::fabs(v));
        whole = whole && v == std::floor(v);
    }
    Style s;
    // Also taken when there is no finite value at all, as largest is then still 0. Past this line
    // largest is above 0, which the logarithm below needs.
    if (whole && largest < 1e9) return s;
    // From 999.99995 on, four decimals would round to 1000.0000, one digit wider than this style
    // is meant for.
    if (largest >= 1e-3 && largest < 999.99995) {
        s.mode = Mode::Fixed;
        return s;
    }
    // A complex scalar counts as single too, though it brings two values.
    if (single_value) {
        s.mode = Mode::Exponent;
        return s;
    }
    s.mode = Mode::Scaled;
    // The logarithm can be off by a rounding step near a power of ten, so the next two lines
    // settle p with 10^p <= largest < 10^(p+1). For 1000 and 0.5, p is 3 and the values show as
    // 1.0000 and 0.0005.
    int p = static_cast<int>(std::floor(std::log10(largest)));
    if (std::pow(10.0, p + 1) <= largest) ++p;
    if (std::pow(10.0, p) > largest) --p;
    s.power = p;
    return s;
}

// An exact zero of a real array shows as 0 among decimals; the parts of a
// complex number keep their decimals.
std::string short_text(double v, const Style& s, bool bare_zero = true)
{
    if (!std::isfinite(v)) return special(v);
    // Negative zero equals 0 as well, so it loses its sign here.
    if (v == 0 && (bare_zero || s.mode == Mode::Integer)) return "0";
    switch (s.mode) {
    case Mode::Integer: return printf_text("%.0f", v);
    case Mode::Fixed: return printf_text("%.4f", v);
    case Mode::Scaled: return printf_text("%.4f", v / std::pow(10.0, s.power));
    case Mode::Exponent: return printf_text("%.4e", v);
    }
    return "";
}

// The factor that the shown values are to be multiplied by, with a blank line after it: power 3
// gives "1.0e+03 *". Other modes have no header.
std::string scale_header(const Style& s)
{
    if (s.mode != Mode::Scaled) return "";
    return "   " + printf_text("%.1e", std::pow(10.0, s.power)) + " *\n\n";
}

// The sign of the imaginary part comes apart from its text, so im_abs must not carry one: "3", "4"
// and true give "3 - 4i".
std::string complex_text(const std::string& re, const std::string& im_abs, bool im_negative)
{
    return re + (im_negative ? " - " : " + ") + im_abs + "i";
}

// Counts bytes, not columns; text longer than the width is returned whole, never cut.
std::string pad_left(const std::string& s, size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Width of text in columns: UTF-8 continuation bytes take none.
size_t text_width(const std::string& s)
{
    size_t w = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++w;
    return w;
}

std::string dims(const mxArray* a)
{
    return std::to_string(mxGetM(a)) + "x" + std::to_string(mxGetN(a));
}

// The text of every element of a numeric, logical or char array (or of the
// stored elements of a sparse one), and the header to put above them.
struct Cells {
    // In storage order: column by column for a full array.
    std::vector<std::string> text;
    std::string header;
    // The least width of a whole column, with its gap counted in.
    size_t min_width = 0;
    // Spaces kept in front of the widest text.
    size_t gap = 2;
};

// Makes the texts in one of three ways: the bits in hex, exact text for the long format and for
// classes other than double and single, or the short format. The short format needs two passes,
// since the style depends on all the values before the first can be written.
Cells element_texts(const mxArray* a, size_t count, Format format)
{
    const mxClassID c = mxGetClassID(a);
    const void* re = mxGetData(a);
    const void* im = static_cast<const void*>(mxGetPi(a));
    Cells out;
    out.text.reserve(count);
    if (format == Format::Hex) {
        out.gap = 3;
        // The sign is part of the hex digits, so the parts are joined with a plus whatever the
        // value.
        for (size_t i = 0; i < count; ++i)
            out.text.push_back(im ? complex_text(hex_of(re, c, i), hex_of(im, c, i), false) : hex_of(re, c, i));
        return out;
    }
    if (format == Format::Long || !(c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS)) {
        out.gap = (c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS || im) ? 3 : 2;
        for (size_t i = 0; i < count; ++i) {
            std::string r = exact_text(re, c, i);
            if (im) {
                std::string m = exact_text(im, c, i);
                // Read from the text rather than by comparing with 0, so that a negative zero
                // keeps its minus; NaN has no sign in its text.
                const bool negative = m[0] == '-';
                r = complex_text(r, negative ? m.substr(1) : m, negative);
            }
            out.text.push_back(r);
        }
        return out;
    }
    std::vector<double> values;
    for (size_t i = 0; i < count; ++i) {
        // Both parts go into the choice of style, so they share one scale factor.
        values.push_back(value_of(re, c, i));
        if (im) values.push_back(value_of(im, c, i));
    }
    const Style style = choose_style(values, count == 1);
    out.header = scale_header(style);
    for (size_t i = 0; i < count; ++i) {
        std::string r = short_text(value_of(re, c, i), style, !im);
        if (im) {
            // A NaN can have its sign bit set, which must not show as "- NaNi".
            const double v = value_of(im, c, i);
            r = complex_text(r, short_text(std::isnan(v) ? v : std::fabs(v), style, false),
                             !std::isnan(v) && std::signbit(v));
        }
        out.text.push_back(r);
    }
    // With min_width 6, a lone 5 takes 6 columns rather than 3; with 10, "0.5000" takes 10 rather
    // than 8. Wider texts push the column out by their gap instead.
    if (im) {
        out.gap = 3;
    } else if (style.mode == Mode::Integer) {
        out.min_width = 6;
    } else if (style.mode == Mode::Exponent) {
        out.gap = 3;
    } else {
        out.min_width = 10;
    }
    return out;
}

std::string matrix_body(const mxArray* a, Format format)
{
    const size_t m = mxGetM(a), n = mxGetN(a);
    const Cells cells = element_texts(a, m * n, format);
    size_t width = 0;
    for (const std::string& t : cells.text) width = std::max(width, text_width(t));
    width = std::max(width + cells.gap, cells.min_width);
    std::string out = cells.header;
    for (size_t i = 0; i < m; ++i) {
        for (size_t j = 0; j < n; ++j) {
            // Storage runs down the columns while output runs along the rows, hence j * m + i.
            const std::string& t = cells.text[j * m + i];
            out += std::string(width - text_width(t), ' ') + t;
        }
        out += "\n";
    }
    return out;
}

std::string sparse_body(const mxArray* a, Format format)
{
    const size_t n = mxGetN(a);
    const size_t* jc = mxhost::sparse_columns(a);
    const size_t* ir = mxhost::sparse_rows(a);
    // The column starts have n + 1 entries, the last being the number of stored elements; the
    // texts and places below cover just these.
    const size_t stored = jc[n];
    if (stored == 0) return "   All zero sparse: " + dims(a) + "\n";
    const Cells cells = element_texts(a, stored, format);
    std::vector<std::string> where(stored);
    // Column j owns the elements from jc[j] up to jc[j + 1]. With jc = {0, 2, 2, 3} and ir = {0,
    // 2, 1} the places are (1,1), (3,1) and (2,3), counted from 1 as the host does.
    for (size_t j = 0; j < n; ++j)
        for (size_t k = jc[j]; k < jc[j + 1]; ++k) where[k] = "(" + std::to_string(ir[k] + 1) + "," + std::to_string(j + 1) + ")";
    size_t where_width = 0, width = 0;
    for (size_t k = 0; k < stored; ++k) {
        where_width = std::max(where_width, where[k].size());
        width = std::max(width, text_width(cells.text[k]));
    }
    std::string out = cells.header;
    // As pad_left counts bytes, the bytes beyond the text's columns are added to the width, so
    // that the values end in one line.
    for (size_t k = 0; k < stored; ++k)
        out += "   " + where[k] + std::string(where_width - where[k].size(), ' ') +
               pad_left(cells.text[k], width + 8 + cells.text[k].size() - text_width(cells.text[k])) + "\n";
    return out;
}

std::string char_body(const mxArray* a, Format format)
{
    // In hex the code units are shown one by one as a matrix, not as text.
    if (format == Format::Hex) return matrix_body(a, format);
    const size_t m = mxGetM(a), n = mxGetN(a);
    const auto* units = static_cast<const uint16_t*>(mxGetData(a));
    std::string out;
    if (m != 1) out += "  " + dims(a) + " char array\n\n";
    // Row i starts at unit i and steps by m: in a 2x3 array the second row is units 1, 3 and 5.
    for (size_t i = 0; i < m; ++i) out += "    '" + utf8_of(units, n, i, m) + "'\n";
    return out;
}

std::string empty_body(const mxArray* a)
{
    const mxClassID c = mxGetClassID(a);
    const size_t m = mxGetM(a), n = mxGetN(a);
    if (c == mxDOUBLE_CLASS && m == 0 && n == 0) return "     []\n";
    std::string kind = "array";
    // A 1x0 double is a "row vector", a 0x1 a "column vector" and a 0x3 a "matrix"; logical, char
    // and cell stay "array".
    if (is_numeric_class(c)) kind = m == 1 ? "row vector" : n == 1 ? "column vector" : "matrix";
    return "  " + dims(a) + " empty " + mxhost::class_name(c) + " " + kind + "\n";
}

// Appends one array with its name above and a blank line below. A cell array prints its size and
// then calls this again for its elements, named such as c{2,1}, going down the columns. A null
// array, as an unset cell may be, shows as [].
void show_into(std::string& out, const std::string& name, const mxArray* a, Format format)
{
    out += name + " =\n\n";
    if (!a) {
        out += "     []\n\n";
        return;
    }
    const mxClassID c = mxGetClassID(a);
    if (c == mxCELL_CLASS) {
        const size_t m = mxGetM(a), n = mxGetN(a);
        if (m * n == 0) {
            out += empty_body(a) + "\n";
            return;
        }
        out += "  " + dims(a) + " cell array\n\n";
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < m; ++i)
                show_into(out, name + "{" + std::to_string(i + 1) + "," + std::to_string(j + 1) + "}",
                          mxGetCell_730(a, j * m + i), format);
        return;
    }
    // Sparse comes first: matrix_body would read m * n elements, but a sparse array holds just its
    // stored ones.
    if (mxIsSparse(a)) out += sparse_body(a, format);
    else if (mxIsEmpty(a)) out += empty_body(a);
    else if (c == mxCHAR_CLASS) out += char_body(a, format);
    else out += matrix_body(a, format);
    out += "\n";
}

// A JSON string; bytes that are not valid UTF-8 are taken as Latin-1.
std::string json_string(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (b < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(b));
            out += esc;
            ++i;
            continue;
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // The length that the lead byte promises, or 0 for a byte that cannot start a sequence: a
        // continuation byte, C0, C1, or F5 and above.
        size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        uint32_t cp = len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (size_t k = 1; len && k < len; ++k) {
            // Past the end of the string a 0 is used, which fails the continuation test, so a
            // sequence cut short is not accepted.
            const unsigned char cb = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
            if ((cb & 0xC0) != 0x80) len = 0;
            else cp = (cp << 6) | (cb & 0x3F);
        }
        // The smallest code point that needs each length, to refuse overlong forms: E0 80 80
        // decodes to 0, below 0x800.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (len && (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) len = 0;
        if (len) {
            out.append(s, i, len);
            i += len;
        } else {
            // One byte is taken and reading resumes at the next, so nothing after it is lost: E9
            // followed by 'a' gives U+00E9 and then 'a'.
            append_utf8(out, b);
            ++i;
        }
    }
    return out + "\"";
}

// Items are written as strings, numbers included, since JSON has no NaN or Inf and many readers
// would round a 64-bit integer.
std::string json_list(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json_string(items[i]);
    return out + "]";
}

// One array as a JSON object, or null for a null pointer. Cells nest their elements in storage
// order; other classes give "hex" and "text" lists of equal length, with a second pair for the
// imaginary part.
std::string json_array(const mxArray* a)
{
    if (!a) return "null";
    const mxClassID c = mxGetClassID(a);
    const size_t m = mxGetM(a), n = mxGetN(a);
    std::string out = "{\"class\": " + json_string(mxhost::class_name(c)) + ", \"size\": [" + std::to_string(m) + ", " +
                      std::to_string(n) + "]";
    if (c == mxCELL_CLASS) {
        out += ", \"cells\": [";
        for (size_t i = 0; i < m * n; ++i) out += (i ? ", " : "") + json_array(mxGetCell_730(a, i));
        return out + "]}";
    }
    size_t count = m * n;
    if (mxIsSparse(a)) {
        const size_t* jc = mxhost::sparse_columns(a);
        const size_t* ir = mxhost::sparse_rows(a);
        // From here on the lists cover the stored elements, and rows and columns, counted from 1,
        // run parallel to them.
        count = jc[n];
        std::string rows, cols;
        for (size_t j = 0; j < n; ++j)
            for (size_t k = jc[j]; k < jc[j + 1]; ++k) {
                rows += (k ? ", " : "") + std::to_string(ir[k] + 1);
                cols += (k ? ", " : "") + std::to_string(j + 1);
            }
        out += ", \"sparse\": true, \"rows\": [" + rows + "], \"columns\": [" + cols + "]";
    }
    const void* re = mxGetData(a);
    const void* im = static_cast<const void*>(mxGetPi(a));
    for (int part = 0; part < (im ? 2 : 1); ++part) {
        const void* data = part ? im : re;
        std::vector<std::string> hex, text;
        for (size_t i = 0; i < count; ++i) {
            hex.push_back(hex_of(data, c, i));
            // One code unit is converted by itself, so half of a surrogate pair reads as U+FFFD;
            // its hex entry still tells which unit it was.
            if (c == mxCHAR_CLASS) text.push_back(utf8_of(static_cast<const uint16_t*>(data), 1, i, 1));
            else text.push_back(exact_text(data, c, i));
        }
        out += std::string(part ? ", \"imag_hex\": " : ", \"hex\": ") + json_list(hex);
        out += std::string(part ? ", \"imag_text\": " : ", \"text\": ") + json_list(text);
    }
    return out + "}";
}

}  // namespace

std::string show_value(const std::string& name, const mxArray* a, Format format)
{
    std::string out;
    show_into(out, name, a, format);
    return out;
}

std::string to_json(const mxhost::CallOutcome& outcome)
{
    // A failed call gives an empty output list, whatever arrays the outcome may hold.
    if (!outcome.ok)
        return "{\"outputs\": [], \"error\": {\"message\": " + json_string(outcome.message) +
               ", \"identifier\": " + json_string(outcome.identifier) + "}}";
    std::string out = "{\"outputs\": [";
    bool first = true;
    for (const mxhost::ArrayPtr& a : outcome.outputs) {
        // Null slots are skipped, so the comma depends on what has been written, not on the index,
        // and an entry's place in the list can differ from its output number.
        if (!a) continue;
        out += (first ? "" : ", ") + json_array(a.get());
        first = false;
    }
    return out + "], \"error\": null}";
}

}  // namespace mexhost
