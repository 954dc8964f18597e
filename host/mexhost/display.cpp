// The host's display of a variable, written element by element: the
// widths come from a first pass over the values, so no text of the whole
// array is ever held.
#include <algorithm>
#include <cmath>

#include "numtext.h"
#include "show.h"
#include "utf8.h"

namespace mexhost {

void Sink::flush()
{
    if (buffer_.empty()) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
    buffer_.clear();
}

namespace {

enum class Mode { Integer, Fixed, Scaled, Exponent };

struct Style {
    Mode mode = Mode::Integer;
    int power = 0;  // of the common scale factor
};

// The smallest power of ten a double holds (as a subnormal): a common scale
// below it would be zero.
constexpr int LEAST_POWER = -323;

// One style for all values shown together, from the largest finite
// magnitude and whether every finite value is whole.
template <class Values>
Style choose_style(const Values& values, size_t count, bool single_value)
{
    double largest = 0;
    bool whole = true;
    for (size_t i = 0; i < count; ++i) {
        const double v = values(i);
        if (!std::isfinite(v)) continue;
        largest = std::max(largest, std::fabs(v));
        whole = whole && v == std::floor(v);
    }
    Style s;
    // The bounds and the sense of each comparison are the host's: 1000 in
    // place of 999.99995, or <= for <, moves values from one style to the
    // other. Whole values below 1e9 show as integers; four decimals hold from
    // 1e-3 up to where they would round to 1000.0000 (999.99995), a common
    // scale takes over past that.
    if (whole && largest < 1e9) return s;
    if (largest >= 1e-3 && largest < 999.99995) {
        s.mode = Mode::Fixed;
        return s;
    }
    if (single_value) {
        s.mode = Mode::Exponent;
        return s;
    }
    s.mode = Mode::Scaled;
    // log10 can land on the wrong side of a power of ten; the two steps
    // after it put p right and are not redundant.
    int p = static_cast<int>(std::floor(std::log10(largest)));
    if (std::pow(10.0, p + 1) <= largest) ++p;
    if (std::pow(10.0, p) > largest) --p;
    s.power = std::max(p, LEAST_POWER);
    return s;
}

// v / 10^p; below 10^-300 the division goes through 10^300 first, since the
// power itself is subnormal there and would carry few digits.
double scaled(double v, int p)
{
    if (p >= -300) return v / std::pow(10.0, p);
    return (v * 1e300) / std::pow(10.0, p + 300);
}

// An exact zero of a real array shows as 0 among decimals; the parts of a
// complex number keep their decimals.
std::string short_text(double v, const Style& s, bool bare_zero = true)
{
    if (!std::isfinite(v)) return nonfinite_text(v);
    if (v == 0 && (bare_zero || s.mode == Mode::Integer)) return "0";
    switch (s.mode) {
    case Mode::Integer: return integer_text(static_cast<long long>(v));  // whole, below 1e9
    case Mode::Fixed: return printf_text("%.4f", v);
    case Mode::Scaled: return printf_text("%.4f", scaled(v, s.power));
    case Mode::Exponent: return printf_text("%.4e", v);
    }
    return "";
}

std::string scale_header(const Style& s)
{
    if (s.mode != Mode::Scaled) return "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "   1.0e%+03d *\n\n", s.power);
    return buffer;
}

std::string complex_text(const std::string& re, const std::string& im_abs, bool im_negative)
{
    return re + (im_negative ? " - " : " + ") + im_abs + "i";
}

// Width of text in columns: UTF-8 continuation bytes take none.
size_t text_width(const std::string& s)
{
    size_t w = 0;
    for (char c : s)
        if (starts_character(c)) ++w;
    return w;
}

void pad(Sink& out, size_t n)
{
    static const std::string blanks(64, ' ');
    for (; n > blanks.size(); n -= blanks.size()) out.put(blanks);
    out.put(std::string_view(blanks.data(), n));
}

// The text of each element of a numeric, logical or char array (or of the
// stored elements of a sparse one), and the header to put above them.
class ElementText {
public:
    ElementText(const mxArray* a, size_t count, Format format)
        : c_(mxGetClassID(a)), re_(mxGetData(a)), im_(static_cast<const void*>(mxGetPi(a))), format_(format)
    {
        if (format == Format::Hex) {
            gap = 3;
        } else if (format == Format::Long || !is_float_class(c_)) {
            gap = (is_float_class(c_) || im_) ? 3 : 2;
        } else {
            shortest_ = true;
            // Real and imaginary parts share the style.
            const size_t parts = im_ ? 2 : 1;
            style_ = choose_style(
                [&](size_t k) { return element_value(k % parts ? im_ : re_, c_, k / parts); }, count * parts, count == 1);
            header = scale_header(style_);
            if (im_) gap = 3;
            else if (style_.mode == Mode::Integer) min_width = 6;
            else if (style_.mode == Mode::Exponent) gap = 3;
            else min_width = 10;
        }
    }

    std::string operator()(size_t i) const
    {
        if (format_ == Format::Hex)
            return im_ ? complex_text(hex_of(re_, c_, i), hex_of(im_, c_, i), false) : hex_of(re_, c_, i);
        if (!shortest_) {
            std::string r = exact_text(re_, c_, i);
            if (im_) {
                std::string m = exact_text(im_, c_, i);
                const bool negative = m[0] == '-';
                r = complex_text(r, negative ? m.substr(1) : m, negative);
            }
            return r;
        }
        std::string r = short_text(element_value(re_, c_, i), style_, !im_);
        if (im_) {
            const double v = element_value(im_, c_, i);
            r = complex_text(r, short_text(std::isnan(v) ? v : std::fabs(v), style_, false),
                             !std::isnan(v) && std::signbit(v));
        }
        return r;
    }

    std::string header;
    size_t min_width = 0;
    size_t gap = 2;

private:
    mxClassID c_;
    const void* re_;
    const void* im_;
    Format format_;
    bool shortest_ = false;
    Style style_;
};

void matrix_body(Sink& out, const mxArray* a, Format format)
{
    const size_t m = mxGetM(a), n = mxGetN(a);
    const ElementText text(a, m * n, format);
    size_t width = 0;
    for (size_t k = 0; k < m * n; ++k) width = std::max(width, text_width(text(k)));
    width = std::max(width + text.gap, text.min_width);
    out.put(text.header);
    for (size_t i = 0; i < m; ++i) {
        for (size_t j = 0; j < n; ++j) {
            const std::string t = text(j * m + i);
            pad(out, width - text_width(t));
            out.put(t);
        }
        out.put('\n');
    }
}

void sparse_body(Sink& out, const mxArray* a, Format format)
{
    const size_t n = mxGetN(a);
    const size_t* jc = standin::sparse_columns(a);
    const size_t* ir = standin::sparse_rows(a);
    const size_t stored = jc[n];
    if (stored == 0) {
        out.put("   All zero sparse: " + size_text(a) + "\n");
        return;
    }
    const ElementText text(a, stored, format);
    auto where = [&](size_t k, size_t j) { return "(" + std::to_string(ir[k] + 1) + "," + std::to_string(j + 1) + ")"; };
    size_t where_width = 0, width = 0;
    for (size_t j = 0; j < n; ++j)
        for (size_t k = jc[j]; k < jc[j + 1]; ++k) {
            where_width = std::max(where_width, where(k, j).size());
            width = std::max(width, text_width(text(k)));
        }
    out.put(text.header);
    for (size_t j = 0; j < n; ++j)
        for (size_t k = jc[j]; k < jc[j + 1]; ++k) {
            const std::string w = where(k, j), t = text(k);
            out.put("   " + w);
            pad(out, where_width - w.size() + width + 8 - text_width(t));
            out.put(t);
            out.put('\n');
        }
}

void char_body(Sink& out, const mxArray* a, Format format)
{
    if (format == Format::Hex) {
        matrix_body(out, a, format);
        return;
    }
    const size_t m = mxGetM(a), n = mxGetN(a);
    const auto* units = static_cast<const uint16_t*>(mxGetData(a));
    if (m != 1) out.put("  " + size_text(a) + " char array\n\n");
    for (size_t i = 0; i < m; ++i) {
        std::string line = "    '";
        append_units(line, units, n, i, m);
        line += "'\n";
        out.put(line);
    }
}

std::string empty_body(const mxArray* a)
{
    const mxClassID c = mxGetClassID(a);
    const size_t m = mxGetM(a), n = mxGetN(a);
    if (c == mxDOUBLE_CLASS && m == 0 && n == 0) return "     []\n";
    std::string kind = "array";
    if (is_numeric_class(c)) kind = m == 1 ? "row vector" : n == 1 ? "column vector" : "matrix";
    return "  " + size_text(a) + " empty " + standin::class_name(c) + " " + kind + "\n";
}

}  // namespace

void show_value(Sink& out, const std::string& name, const mxArray* a, Format format)
{
    out.put(name + " =\n\n");
    if (!a) {
        out.put("     []\n\n");
        return;
    }
    const mxClassID c = mxGetClassID(a);
    if (c == mxCELL_CLASS) {
        const size_t m = mxGetM(a), n = mxGetN(a);
        if (m * n == 0) {
            out.put(empty_body(a) + "\n");
            return;
        }
        out.put("  " + size_text(a) + " cell array\n\n");
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < m; ++i)
                show_value(out, name + "{" + std::to_string(i + 1) + "," + std::to_string(j + 1) + "}",
                           mxGetCell_730(a, j * m + i), format);
        return;
    }
    if (mxIsSparse(a)) sparse_body(out, a, format);
    else if (mxIsEmpty(a)) out.put(empty_body(a));
    else if (c == mxCHAR_CLASS) char_body(out, a, format);
    else matrix_body(out, a, format);
    out.put('\n');
}

}  // namespace mexhost
