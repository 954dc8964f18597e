#include "parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <type_traits>

namespace mexhost {

std::vector<const mxArray*> ParsedCall::input_pointers() const
{
    std::vector<const mxArray*> out;
    out.reserve(inputs.size());
    for (const mxhost::ArrayPtr& a : inputs) out.push_back(a.get());
    return out;
}

namespace {

using mxhost::ArrayPtr;

// Values the host's literals stand for; NaN has the sign bit set, as the
// host's own NaN does.
constexpr uint64_t NAN_BITS = 0xfff8000000000000ull;

double nan_value()
{
    double v;
    std::memcpy(&v, &NAN_BITS, sizeof v);
    return v;
}

const char* const KEYWORDS[] = {"break", "case", "catch", "classdef", "continue", "else", "elseif",
                                "end", "for", "function", "global", "if", "otherwise", "parfor",
                                "persistent", "return", "spmd", "switch", "try", "while"};

bool is_keyword(const std::string& id)
{
    for (const char* k : KEYWORDS)
        if (id == k) return true;
    return false;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

bool is_int_class(mxClassID c) { return c >= mxINT8_CLASS && c <= mxUINT64_CLASS; }
bool is_signed_int_class(mxClassID c)
{
    return c == mxINT8_CLASS || c == mxINT16_CLASS || c == mxINT32_CLASS || c == mxINT64_CLASS;
}
bool is_float_class(mxClassID c) { return c == mxDOUBLE_CLASS || c == mxSINGLE_CLASS; }
// Classes whose elements are numbers to arithmetic.
bool is_arith_class(mxClassID c)
{
    return is_float_class(c) || is_int_class(c) || c == mxLOGICAL_CLASS || c == mxCHAR_CLASS;
}

// Calls fn with a value of the C++ type that stores elements of class c.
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

template <class T>
constexpr bool is_plain_int = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;

// The nearest single, with overflow to infinity stated rather than left to
// the conversion.
float to_single(double v)
{
    // Halfway between the largest single and 2^128: from here on, rounding
    // goes to infinity.
    const double limit = 0x1.ffffffp+127;
    if (v >= limit) return std::numeric_limits<float>::infinity();
    if (v <= -limit) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Round half away from zero, saturate, NaN to 0.
template <class T>
T int_from_double(double v)
{
    using L = std::numeric_limits<T>;
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= static_cast<double>(L::min())) return L::min();
    if (r >= static_cast<double>(L::max())) return L::max();
    return static_cast<T>(r);
}

template <class T>
T int_from_i64(int64_t v)
{
    using L = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<int64_t>(L::min())) return L::min();
        if (v > static_cast<int64_t>(L::max())) return L::max();
    } else {
        if (v < 0) return 0;
        if (static_cast<uint64_t>(v) > static_cast<uint64_t>(L::max())) return L::max();
    }
    return static_cast<T>(v);
}

template <class T>
T int_from_u64(uint64_t v)
{
    using L = std::numeric_limits<T>;
    if (v > static_cast<uint64_t>(L::max())) return L::max();
    return static_cast<T>(v);
}

double read_double(const void* data, mxClassID c, size_t i)
{
    return visit_type(c, [&](auto t) {
        using T = decltype(t);
        return static_cast<double>(static_cast<const T*>(data)[i]);
    });
}

void write_double(void* data, mxClassID c, size_t i, double v)
{
    visit_type(c, [&](auto t) {
        using T = decltype(t);
        T& slot = static_cast<T*>(data)[i];
        if constexpr (std::is_same_v<T, double>) slot = v;
        else if constexpr (std::is_same_v<T, float>) slot = to_single(v);
        else if constexpr (std::is_same_v<T, bool>) slot = v != 0.0;
        else if constexpr (std::is_same_v<T, char16_t>) slot = static_cast<char16_t>(int_from_double<uint16_t>(v));
        else slot = int_from_double<T>(v);
    });
}

// Integer classes only.
int64_t read_i64(const void* data, mxClassID c, size_t i)
{
    return visit_type(c, [&](auto t) -> int64_t {
        using T = decltype(t);
        if constexpr (is_plain_int<T> && std::is_signed_v<T>) return static_cast<const T*>(data)[i];
        else return 0;
    });
}

uint64_t read_u64(const void* data, mxClassID c, size_t i)
{
    return visit_type(c, [&](auto t) -> uint64_t {
        using T = decltype(t);
        if constexpr (is_plain_int<T> && std::is_unsigned_v<T>) return static_cast<const T*>(data)[i];
        else return 0;
    });
}

void write_i64(void* data, mxClassID c, size_t i, int64_t v)
{
    visit_type(c, [&](auto t) {
        using T = decltype(t);
        if constexpr (is_plain_int<T>) static_cast<T*>(data)[i] = int_from_i64<T>(v);
    });
}

void write_u64(void* data, mxClassID c, size_t i, uint64_t v)
{
    visit_type(c, [&](auto t) {
        using T = decltype(t);
        if constexpr (is_plain_int<T>) static_cast<T*>(data)[i] = int_from_u64<T>(v);
    });
}

struct Arg {
    ArrayPtr value;
    size_t at;  // byte offset where the argument starts
};

size_t rows_of(const mxArray* a) { return mxGetM(a); }
size_t cols_of(const mxArray* a) { return mxGetN(a); }
size_t count_of(const mxArray* a) { return mxGetNumberOfElements(a); }
void* re_of(const mxArray* a) { return mxGetData(a); }
void* im_of(const mxArray* a) { return static_cast<void*>(mxGetPi(a)); }

std::string size_text(const mxArray* a)
{
    return std::to_string(rows_of(a)) + "x" + std::to_string(cols_of(a));
}

ArrayPtr new_array(mxClassID c, size_t m, size_t n, bool complex)
{
    return ArrayPtr(mxhost::create_numeric(c, m, n, complex));
}

ArrayPtr double_scalar(double re)
{
    ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 1, false);
    mxGetPr(a.get())[0] = re;
    return a;
}

ArrayPtr imaginary_scalar(double im)
{
    ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 1, true);
    mxGetPi(a.get())[0] = im;
    return a;
}

// The value of a decimal literal that from_chars finds out of range: its
// decimal exponent tells an overflow from an underflow.
double out_of_range_value(const std::string& lit)
{
    long digits_before_point = 0;  // significant digits before the point
    long zeros_after_point = 0;    // zeros after the point before the first significant digit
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
    long exponent = 0;
    bool negative = false;
    if (k < lit.size()) {
        ++k;
        if (k < lit.size() && (lit[k] == '+' || lit[k] == '-')) negative = lit[k++] == '-';
        for (; k < lit.size(); ++k) exponent = std::min(exponent * 10 + (lit[k] - '0'), 1000000000L);
        if (negative) exponent = -exponent;
    }
    const long magnitude = digits_before_point > 0 ? digits_before_point - 1 + exponent : exponent - zeros_after_point - 1;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    ParsedCall call();
    size_t where() const { return where_; }
    [[noreturn]] void fail(size_t at, const std::string& message) const { throw SyntaxError{message, column(at)}; }

private:
    const std::string& s_;
    size_t p_ = 0;
    size_t where_ = 0;
    // Brackets and signs nest by recursion; past this depth the call text is
    // refused rather than left to exhaust the stack.
    static constexpr int MAX_NESTING = 200;
    int nesting_ = 0;
    // One entry per open bracket: true for [] and {}, where blanks separate
    // elements; false for parentheses.
    std::vector<bool> contexts_;

    size_t column(size_t at) const
    {
        size_t col = 1;
        for (size_t i = 0; i < at && i < s_.size(); ++i)
            if ((static_cast<unsigned char>(s_[i]) & 0xC0) != 0x80) ++col;
        return col;
    }

    bool at_end() const { return p_ >= s_.size(); }
    char peek(size_t k = 0) const { return p_ + k < s_.size() ? s_[p_ + k] : '\0'; }
    bool in_matrix() const { return !contexts_.empty() && contexts_.back(); }

    // Skips blanks and "..." continuations; a line break is a blank only
    // where it does not end a row. Returns whether anything was skipped.
    bool skip_blanks()
    {
        const size_t start = p_;
        for (;;) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || (c == '\n' && !in_matrix())) {
                ++p_;
            } else if (c == '.' && peek(1) == '.' && peek(2) == '.') {
                while (!at_end() && s_[p_] != '\n') ++p_;
                if (!at_end()) ++p_;
            } else {
                break;
            }
        }
        return p_ != start;
    }

    void expect(char c, const char* message)
    {
        if (peek() != c) fail(p_, message);
        ++p_;
    }

    std::string identifier()
    {
        const size_t start = p_;
        while (is_ident_char(peek())) ++p_;
        return s_.substr(start, p_ - start);
    }

    std::string name(const char* what)
    {
        const size_t at = p_;
        if (!is_letter(peek())) fail(at, std::string("expected ") + what);
        std::string id = identifier();
        if (is_keyword(id)) fail(at, "'" + id + "' is a keyword, not a name");
        return id;
    }

    bool starts_value(char c) const
    {
        return is_digit(c) || c == '.' || c == '\'' || c == '"' || c == '[' || c == '{' || c == '(' ||
               is_letter(c) || c == '+' || c == '-';
    }

    std::vector<Arg> arguments();
    ArrayPtr expression();
    ArrayPtr unary();
    ArrayPtr primary();
    ArrayPtr number();
    ArrayPtr char_literal();
    std::vector<std::vector<Arg>> rows(char close, const char* message);
    ArrayPtr matrix();
    ArrayPtr cell_literal();
    ArrayPtr named();

    ArrayPtr concatenate(std::vector<Arg>& parts, bool horizontal);
    ArrayPtr arithmetic(char op, ArrayPtr a, ArrayPtr b, size_t at);
    ArrayPtr negate(ArrayPtr v, size_t at);
    ArrayPtr convert(ArrayPtr v, mxClassID to, size_t at);
    ArrayPtr to_double_class(ArrayPtr v);
    void check_operand(const mxArray* a, const char* what, size_t at);
    size_t dimension(const Arg& a, const std::string& fn);
    void dimensions(std::vector<Arg>& args, const std::string& fn, size_t at, size_t& m, size_t& n, mxClassID* cls);
    ArrayPtr complex_value(std::vector<Arg>& args, size_t at);
};

ParsedCall Parser::call()
{
    ParsedCall pc;
    skip_blanks();
    if (peek() == '[') {
        ++p_;
        bool first = true;
        for (;;) {
            const bool blank = skip_blanks();
            if (!first && peek() == ']') {
                ++p_;
                break;
            }
            if (!first) {
                if (peek() == ',') {
                    ++p_;
                    skip_blanks();
                } else if (!blank) {
                    fail(p_, "expected ',' or ']'");
                }
            }
            if (peek() == '~') {
                ++p_;
                pc.outputs.push_back("~");
            } else {
                pc.outputs.push_back(name("an output name"));
            }
            first = false;
        }
        skip_blanks();
        if (peek() != '=' || peek(1) == '=') fail(p_, "expected '='");
        ++p_;
    } else if (is_letter(peek())) {
        const size_t start = p_;
        std::string id = name("a function name");
        skip_blanks();
        if (peek() == '=' && peek(1) != '=') {
            ++p_;
            pc.outputs.push_back(std::move(id));
        } else {
            p_ = start;
        }
    }
    skip_blanks();
    pc.function = name("a function name");
    skip_blanks();
    if (peek() == '(') {
        for (Arg& a : arguments()) pc.inputs.push_back(std::move(a.value));
        skip_blanks();
    }
    if (!at_end()) fail(p_, "unexpected text after the call");
    return pc;
}

std::vector<Arg> Parser::arguments()
{
    ++p_;  // '('
    contexts_.push_back(false);
    std::vector<Arg> out;
    skip_blanks();
    if (peek() == ')') {
        ++p_;
    } else {
        for (;;) {
            skip_blanks();
            const size_t at = p_;
            ArrayPtr v = expression();
            out.push_back(Arg{std::move(v), at});
            skip_blanks();
            if (peek() == ',') {
                ++p_;
            } else if (peek() == ')') {
                ++p_;
                break;
            } else {
                fail(p_, "expected ',' or ')'");
            }
        }
    }
    contexts_.pop_back();
    return out;
}

ArrayPtr Parser::expression()
{
    ArrayPtr left = unary();
    for (;;) {
        const size_t before = p_;
        const bool blank = skip_blanks();
        const char op = peek();
        if (op != '+' && op != '-') {
            p_ = before;
            return left;
        }
        // Inside brackets "1 -2" is two elements, "1 - 2" and "1-2" one.
        if (blank && in_matrix()) {
            const char next = peek(1);
            if (next != ' ' && next != '\t' && next != '\r' && next != '\n') {
                p_ = before;
                return left;
            }
        }
        const size_t at = p_;
        ++p_;
        skip_blanks();
        ArrayPtr right = unary();
        left = arithmetic(op, std::move(left), std::move(right), at);
    }
}

// Counts one level of nesting for as long as it lives.
class NestingGuard {
public:
    NestingGuard(int& depth, int limit, const Parser& parser, size_t at) : depth_(depth)
    {
        if (++depth_ > limit) parser.fail(at, "values nested more than " + std::to_string(limit) + " deep");
    }
    ~NestingGuard() { --depth_; }

private:
    int& depth_;
};

ArrayPtr Parser::unary()
{
    const NestingGuard guard(nesting_, MAX_NESTING, *this, p_);
    const char c = peek();
    if (c != '+' && c != '-') return primary();
    const size_t at = p_;
    ++p_;
    skip_blanks();
    ArrayPtr v = unary();
    where_ = at;
    if (c == '-') return negate(std::move(v), at);
    check_operand(v.get(), "unary '+'", at);
    const mxClassID cls = mxGetClassID(v.get());
    if (cls == mxLOGICAL_CLASS || cls == mxCHAR_CLASS) return to_double_class(std::move(v));
    return v;
}

ArrayPtr Parser::primary()
{
    const size_t at = p_;
    where_ = at;
    const char c = peek();
    if (is_digit(c) || (c == '.' && is_digit(peek(1)))) return number();
    if (c == '\'') return char_literal();
    if (c == '"') fail(at, "double-quoted strings are not supported: use '...'");
    if (c == '[') return matrix();
    if (c == '{') return cell_literal();
    if (is_letter(c)) return named();
    if (c == '(') {
        ++p_;
        contexts_.push_back(false);
        skip_blanks();
        ArrayPtr v = expression();
        skip_blanks();
        expect(')', "expected ')'");
        contexts_.pop_back();
        return v;
    }
    fail(at, "expected a value");
}

ArrayPtr Parser::number()
{
    const size_t start = p_;
    while (is_digit(peek())) ++p_;
    if (peek() == '.') {
        ++p_;
        while (is_digit(peek())) ++p_;
    }
    if (peek() == 'e' || peek() == 'E') {
        size_t k = 1;
        if (peek(k) == '+' || peek(k) == '-') ++k;
        if (!is_digit(peek(k))) fail(p_, "malformed number: expected digits of the exponent");
        p_ += k;
        while (is_digit(peek())) ++p_;
    }
    const std::string lit = s_.substr(start, p_ - start);
    double v = 0.0;
    const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) v = out_of_range_value(lit);
    else if (r.ec != std::errc() || r.ptr != lit.data() + lit.size()) fail(start, "malformed number");

    bool imaginary = false;
    const char u = peek();
    if ((u == 'i' || u == 'j' || u == 'I' || u == 'J') && !is_ident_char(peek(1))) {
        imaginary = true;
        ++p_;
    }
    if (is_ident_char(peek()) || peek() == '.') fail(p_, "unexpected character after a number");
    return imaginary ? imaginary_scalar(v) : double_scalar(v);
}

ArrayPtr Parser::char_literal()
{
    const size_t start = p_;
    ++p_;
    std::vector<uint16_t> units;
    for (;;) {
        if (at_end() || s_[p_] == '\n') fail(start, "unterminated character string");
        const unsigned char b = static_cast<unsigned char>(s_[p_]);
        if (b == '\'') {
            if (peek(1) == '\'') {
                units.push_back('\'');
                p_ += 2;
                continue;
            }
            ++p_;
            break;
        }
        // UTF-8 to the host's 16-bit code units.
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            len = 4;
        } else {
            fail(p_, "invalid UTF-8 in a character string");
        }
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cb = static_cast<unsigned char>(peek(k));
            if ((cb & 0xC0) != 0x80) fail(p_, "invalid UTF-8 in a character string");
            cp = (cp << 6) | (cb & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail(p_, "invalid UTF-8 in a character string");
        if (cp >= 0x10000) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
        p_ += len;
    }
    // '' is 0x0, as the host has it.
    ArrayPtr a = new_array(mxCHAR_CLASS, units.empty() ? 0 : 1, units.size(), false);
    if (!units.empty()) std::memcpy(re_of(a.get()), units.data(), units.size() * sizeof(uint16_t));
    return a;
}

std::vector<std::vector<Arg>> Parser::rows(char close, const char* message)
{
    ++p_;  // '[' or '{'
    contexts_.push_back(true);
    std::vector<std::vector<Arg>> out;
    std::vector<Arg> row;
    bool after_element = false;
    for (;;) {
        const bool blank = skip_blanks();
        const char c = peek();
        if (at_end()) fail(p_, message);
        if (c == close) {
            ++p_;
            break;
        }
        if (c == ';' || c == '\n') {
            ++p_;
            if (!row.empty()) out.push_back(std::move(row));
            row.clear();
            after_element = false;
            continue;
        }
        if (c == ',') {
            if (!after_element) fail(p_, "expected a value");
            ++p_;
            after_element = false;
            continue;
        }
        if (after_element && (!blank || !starts_value(c))) fail(p_, message);
        const size_t at = p_;
        ArrayPtr v = expression();
        row.push_back(Arg{std::move(v), at});
        after_element = true;
    }
    if (!row.empty()) out.push_back(std::move(row));
    contexts_.pop_back();
    return out;
}

ArrayPtr Parser::matrix()
{
    std::vector<std::vector<Arg>> parts = rows(']', "expected ']'");
    std::vector<Arg> stacked;
    for (std::vector<Arg>& row : parts) {
        const size_t at = row.front().at;
        ArrayPtr joined = concatenate(row, true);
        stacked.push_back(Arg{std::move(joined), at});
    }
    if (stacked.empty()) return new_array(mxDOUBLE_CLASS, 0, 0, false);
    return concatenate(stacked, false);
}

ArrayPtr Parser::cell_literal()
{
    const size_t open = p_;
    std::vector<std::vector<Arg>> parts = rows('}', "expected '}'");
    const size_t n = parts.empty() ? 0 : parts.front().size();
    for (const std::vector<Arg>& row : parts)
        if (row.size() != n) fail(row.front().at, "rows of a cell array must have the same number of elements");
    where_ = open;
    const size_t m = parts.size();
    ArrayPtr c(mxhost::create_cell(m, n));
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j) mxSetCell_730(c.get(), j * m + i, parts[i][j].value.release());
    return c;
}

// Joins the parts side by side (or one above the other). A 0x0 part is left
// out, as the host does.
ArrayPtr Parser::concatenate(std::vector<Arg>& parts, bool horizontal)
{
    std::vector<Arg*> kept;
    for (Arg& a : parts)
        if (rows_of(a.value.get()) != 0 || cols_of(a.value.get()) != 0) kept.push_back(&a);
    if (kept.empty()) return std::move(parts.front().value);
    if (kept.size() == 1) return std::move(kept.front()->value);

    const mxArray* first = kept.front()->value.get();
    const mxClassID cls = mxGetClassID(first);
    bool complex = false;
    size_t m = 0, n = 0;
    for (Arg* a : kept) {
        const mxArray* v = a->value.get();
        if (mxIsSparse(v)) fail(a->at, "sparse arrays cannot be concatenated");
        if (mxGetClassID(v) != cls)
            fail(a->at, std::string("cannot concatenate ") + mxhost::class_name(mxGetClassID(v)) + " with " +
                            mxhost::class_name(cls));
        if (horizontal ? rows_of(v) != rows_of(first) : cols_of(v) != cols_of(first))
            fail(a->at, std::string("dimensions of arrays being concatenated are not consistent (") + size_text(v) +
                            (horizontal ? " beside " : " below ") + size_text(first) + ")");
        complex = complex || mxIsComplex(v);
        if (horizontal) n += cols_of(v);
        else m += rows_of(v);
    }
    if (horizontal) m = rows_of(first);
    else n = cols_of(first);
    where_ = kept.front()->at;
    ArrayPtr out = cls == mxCELL_CLASS ? ArrayPtr(mxhost::create_cell(m, n)) : new_array(cls, m, n, complex);

    const size_t size = mxhost::element_size(cls);
    size_t row0 = 0, col0 = 0;
    for (Arg* a : kept) {
        mxArray* v = a->value.get();
        const size_t vm = rows_of(v), vn = cols_of(v);
        for (size_t j = 0; j < vn; ++j) {
            const size_t from = j * vm * size, to = ((col0 + j) * m + row0) * size;
            std::memcpy(static_cast<char*>(re_of(out.get())) + to, static_cast<char*>(re_of(v)) + from, vm * size);
            if (im_of(v))
                std::memcpy(static_cast<char*>(im_of(out.get())) + to, static_cast<char*>(im_of(v)) + from, vm * size);
        }
        // The joined cell array now holds the arrays this part held.
        if (cls == mxCELL_CLASS && vm * vn != 0) std::memset(re_of(v), 0, vm * vn * size);
        if (horizontal) col0 += vn;
        else row0 += vm;
    }
    return out;
}

void Parser::check_operand(const mxArray* a, const char* what, size_t at)
{
    if (mxIsCell(a)) fail(at, std::string(what) + " is not defined for cell arrays");
    if (mxIsSparse(a)) fail(at, std::string(what) + " is not supported for sparse arrays");
}

ArrayPtr Parser::to_double_class(ArrayPtr v)
{
    const mxArray* a = v.get();
    const mxClassID cls = mxGetClassID(a);
    ArrayPtr out = new_array(mxDOUBLE_CLASS, rows_of(a), cols_of(a), mxIsComplex(a));
    for (size_t i = 0, e = count_of(a); i < e; ++i) {
        mxGetPr(out.get())[i] = read_double(re_of(a), cls, i);
        if (im_of(a)) mxGetPi(out.get())[i] = read_double(im_of(a), cls, i);
    }
    return out;
}

ArrayPtr Parser::negate(ArrayPtr v, size_t at)
{
    check_operand(v.get(), "unary '-'", at);
    const mxClassID cls = mxGetClassID(v.get());
    if (cls == mxLOGICAL_CLASS || cls == mxCHAR_CLASS) v = to_double_class(std::move(v));
    mxArray* a = v.get();
    for (void* data : {re_of(a), im_of(a)}) {
        if (!data) continue;
        visit_type(mxGetClassID(a), [&](auto t) {
            using T = decltype(t);
            T* x = static_cast<T*>(data);
            for (size_t i = 0, e = count_of(a); i < e; ++i) {
                if constexpr (std::is_floating_point_v<T>) x[i] = -x[i];
                else if constexpr (is_plain_int<T> && std::is_signed_v<T>)
                    x[i] = x[i] == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : static_cast<T>(-x[i]);
                else if constexpr (is_plain_int<T>) x[i] = 0;
            }
        });
    }
    return v;
}

ArrayPtr Parser::arithmetic(char op, ArrayPtr a, ArrayPtr b, size_t at)
{
    const char what[] = {'\'', op, '\'', '\0'};
    check_operand(a.get(), what, at);
    check_operand(b.get(), what, at);
    const mxArray* x = a.get();
    const mxArray* y = b.get();
    const size_t nx = count_of(x), ny = count_of(y);
    if (!(nx == 1 || ny == 1 || (rows_of(x) == rows_of(y) && cols_of(x) == cols_of(y))))
        fail(at, std::string("sizes do not match for ") + what + " (" + size_text(x) + " and " + size_text(y) + ")");
    const mxArray* shape = nx == 1 ? y : x;
    const size_t m = rows_of(shape), n = cols_of(shape), count = count_of(shape);

    const mxClassID cx = mxGetClassID(x), cy = mxGetClassID(y);
    mxClassID cls = mxDOUBLE_CLASS;
    if (is_int_class(cx) && is_int_class(cy) && cx != cy)
        fail(at, std::string("integers of different classes cannot be combined (") + mxhost::class_name(cx) + " and " +
                     mxhost::class_name(cy) + ")");
    if (is_int_class(cx)) cls = cx;
    else if (is_int_class(cy)) cls = cy;
    else if (cx == mxSINGLE_CLASS || cy == mxSINGLE_CLASS) cls = mxSINGLE_CLASS;
    const bool complex = mxIsComplex(x) || mxIsComplex(y);
    if (complex && is_int_class(cls)) fail(at, "complex integer arithmetic is not supported");

    where_ = at;
    ArrayPtr out = new_array(cls, m, n, complex);
    const bool exact = is_int_class(cx) && is_int_class(cy);
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        void* dst = part ? im_of(out.get()) : re_of(out.get());
        const void* dx = part ? im_of(x) : re_of(x);
        const void* dy = part ? im_of(y) : re_of(y);
        for (size_t i = 0; i < count; ++i) {
            const size_t ix = nx == 1 ? 0 : i, iy = ny == 1 ? 0 : i;
            if (exact && is_signed_int_class(cls)) {
                const int64_t u = read_i64(dx, cx, ix), w = read_i64(dy, cy, iy);
                int64_t r;
                const bool over = op == '+' ? __builtin_add_overflow(u, w, &r) : __builtin_sub_overflow(u, w, &r);
                if (over) r = u >= 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
                write_i64(dst, cls, i, r);
            } else if (exact) {
                const uint64_t u = read_u64(dx, cx, ix), w = read_u64(dy, cy, iy);
                uint64_t r;
                if (op == '+') r = u + w < u ? std::numeric_limits<uint64_t>::max() : u + w;
                else r = w > u ? 0 : u - w;
                write_u64(dst, cls, i, r);
            } else {
                double u = dx ? read_double(dx, cx, ix) : 0.0;
                double w = dy ? read_double(dy, cy, iy) : 0.0;
                // Single arithmetic: both operands as singles first; the sum
                // of two singles rounded from double is the single sum.
                if (cls == mxSINGLE_CLASS) {
                    u = to_single(u);
                    w = to_single(w);
                }
                write_double(dst, cls, i, op == '+' ? u + w : u - w);
            }
        }
    }
    if (complex) {
        // A result whose imaginary parts are all zero is real, as the host
        // makes it.
        bool all_zero = true;
        for (size_t i = 0; i < count && all_zero; ++i) all_zero = read_double(im_of(out.get()), cls, i) == 0.0;
        if (all_zero) {
            ArrayPtr real = new_array(cls, m, n, false);
            if (count) std::memcpy(re_of(real.get()), re_of(out.get()), count * mxhost::element_size(cls));
            return real;
        }
    }
    return out;
}

ArrayPtr Parser::convert(ArrayPtr v, mxClassID to, size_t at)
{
    const mxArray* a = v.get();
    const mxClassID from = mxGetClassID(a);
    const char* to_name = mxhost::class_name(to);
    if (from == mxCELL_CLASS) fail(at, std::string("cannot convert a cell array to ") + to_name);
    if (from == to) return v;
    if (mxIsSparse(a)) fail(at, std::string("cannot convert a sparse array to ") + to_name);
    const size_t count = count_of(a);
    if (to == mxLOGICAL_CLASS) {
        if (mxIsComplex(a)) fail(at, "Complex values cannot be converted to logicals.");
        for (size_t i = 0; i < count; ++i)
            if (std::isnan(read_double(re_of(a), from, i))) fail(at, "NaN's cannot be converted to logicals.");
    }
    where_ = at;
    ArrayPtr out = new_array(to, rows_of(a), cols_of(a), mxIsComplex(a));
    for (int part = 0; part < (mxIsComplex(a) ? 2 : 1); ++part) {
        const void* src = part ? im_of(a) : re_of(a);
        void* dst = part ? im_of(out.get()) : re_of(out.get());
        for (size_t i = 0; i < count; ++i) {
            if (is_int_class(from) && is_int_class(to)) {
                if (is_signed_int_class(from)) write_i64(dst, to, i, read_i64(src, from, i));
                else write_u64(dst, to, i, read_u64(src, from, i));
            } else {
                write_double(dst, to, i, read_double(src, from, i));
            }
        }
    }
    return out;
}

size_t Parser::dimension(const Arg& a, const std::string& fn)
{
    const mxArray* v = a.value.get();
    if (mxIsCell(v) || mxIsSparse(v) || mxIsComplex(v) || !is_arith_class(mxGetClassID(v)) || count_of(v) != 1)
        fail(a.at, "a size given to " + fn + " must be a real number");
    const double d = read_double(re_of(v), mxGetClassID(v), 0);
    if (std::isnan(d)) fail(a.at, "a size given to " + fn + " must not be NaN");
    if (d != std::floor(d)) fail(a.at, "a size given to " + fn + " must be a whole number");
    if (d <= 0) return 0;
    if (d > 0x1p48) fail(a.at, "a size given to " + fn + " is too large");
    return static_cast<size_t>(d);
}

struct NamedClass {
    const char* name;
    mxClassID cls;
};

const NamedClass CLASSES[] = {
    {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"int8", mxINT8_CLASS},   {"uint8", mxUINT8_CLASS},
    {"int16", mxINT16_CLASS},   {"uint16", mxUINT16_CLASS}, {"int32", mxINT32_CLASS}, {"uint32", mxUINT32_CLASS},
    {"int64", mxINT64_CLASS},   {"uint64", mxUINT64_CLASS}, {"logical", mxLOGICAL_CLASS},
};

bool class_by_name(const std::string& name, mxClassID& cls)
{
    for (const NamedClass& c : CLASSES)
        if (name == c.name) {
            cls = c.cls;
            return true;
        }
    return false;
}

std::string char_text(const mxArray* a)
{
    std::string s;
    const auto* units = static_cast<const uint16_t*>(re_of(a));
    for (size_t i = 0, e = count_of(a); i < e; ++i) s += units[i] < 0x80 ? static_cast<char>(units[i]) : '\x7f';
    return s;
}

// Sizes as the host's array makers take them: none (1x1), N (NxN), [M N] or
// M, N; with `cls` given, a class name may follow.
void Parser::dimensions(std::vector<Arg>& args, const std::string& fn, size_t at, size_t& m, size_t& n, mxClassID* cls)
{
    if (cls && !args.empty() && mxGetClassID(args.back().value.get()) == mxCHAR_CLASS) {
        const std::string name = char_text(args.back().value.get());
        if (!class_by_name(name, *cls) || *cls == mxLOGICAL_CLASS) fail(args.back().at, "'" + name + "' is not a numeric class");
        args.pop_back();
    }
    m = n = 1;
    if (args.size() == 1) {
        const mxArray* v = args[0].value.get();
        if (count_of(v) == 2 && !mxIsCell(v) && !mxIsSparse(v) && is_arith_class(mxGetClassID(v))) {
            std::vector<Arg> pair;
            for (size_t k = 0; k < 2; ++k) {
                ArrayPtr d = double_scalar(read_double(re_of(v), mxGetClassID(v), k));
                pair.push_back(Arg{std::move(d), args[0].at});
            }
            m = dimension(pair[0], fn);
            n = dimension(pair[1], fn);
        } else {
            m = n = dimension(args[0], fn);
        }
    } else if (args.size() == 2) {
        m = dimension(args[0], fn);
        n = dimension(args[1], fn);
    } else if (args.size() > 2) {
        fail(at, fn + ": only two dimensions are supported");
    }
}

ArrayPtr Parser::complex_value(std::vector<Arg>& args, size_t at)
{
    if (args.empty() || args.size() > 2) fail(at, "complex takes one or two inputs");
    for (const Arg& a : args) {
        const mxArray* v = a.value.get();
        if (mxIsCell(v) || mxIsSparse(v) || !is_float_class(mxGetClassID(v)) || mxIsComplex(v))
            fail(a.at, "complex takes real double or single values");
    }
    const mxArray* x = args[0].value.get();
    const mxArray* y = args.size() == 2 ? args[1].value.get() : nullptr;
    const size_t nx = count_of(x), ny = y ? count_of(y) : 1;
    if (y && !(nx == 1 || ny == 1 || (rows_of(x) == rows_of(y) && cols_of(x) == cols_of(y))))
        fail(at, "sizes do not match for complex (" + size_text(x) + " and " + size_text(y) + ")");
    const mxArray* shape = (y && nx == 1) ? y : x;
    const mxClassID cls = (mxGetClassID(x) == mxSINGLE_CLASS || (y && mxGetClassID(y) == mxSINGLE_CLASS))
                              ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    where_ = at;
    ArrayPtr out = new_array(cls, rows_of(shape), cols_of(shape), true);
    for (size_t i = 0, e = count_of(shape); i < e; ++i) {
        write_double(re_of(out.get()), cls, i, read_double(re_of(x), mxGetClassID(x), nx == 1 ? 0 : i));
        if (y) write_double(im_of(out.get()), cls, i, read_double(re_of(y), mxGetClassID(y), ny == 1 ? 0 : i));
    }
    return out;
}

ArrayPtr Parser::named()
{
    const size_t at = p_;
    const std::string id = identifier();
    // Inside brackets "zeros (2)" is two elements.
    const size_t after = p_;
    const bool blank = skip_blanks();
    const bool call = peek() == '(' && !(blank && in_matrix());
    if (!call) p_ = after;
    std::vector<Arg> args;
    if (call) args = arguments();
    where_ = at;
    auto no_inputs = [&]() {
        if (!args.empty()) fail(at, id + " takes no inputs here");
    };

    if (id == "pi" || id == "eps" || id == "i" || id == "j") {
        no_inputs();
        if (id == "pi") return double_scalar(3.141592653589793);
        if (id == "eps") return double_scalar(0x1p-52);
        return imaginary_scalar(1.0);
    }
    const bool is_nan = id == "NaN" || id == "nan";
    const bool is_inf = id == "Inf" || id == "inf";
    if (id == "zeros" || id == "ones" || is_nan || is_inf) {
        size_t m, n;
        mxClassID cls = mxDOUBLE_CLASS;
        dimensions(args, id, at, m, n, &cls);
        if ((is_nan || is_inf) && !is_float_class(cls)) fail(at, id + " takes 'double' or 'single'");
        const double fill = id == "zeros" ? 0.0 : id == "ones" ? 1.0 : is_nan ? nan_value()
                                                                              : std::numeric_limits<double>::infinity();
        ArrayPtr a = new_array(cls, m, n, false);
        if (fill != 0.0)
            for (size_t k = 0, e = m * n; k < e; ++k) write_double(re_of(a.get()), cls, k, fill);
        return a;
    }
    if (id == "true" || id == "false") {
        size_t m, n;
        dimensions(args, id, at, m, n, nullptr);
        ArrayPtr a = new_array(mxLOGICAL_CLASS, m, n, false);
        if (id == "true" && m * n != 0) std::memset(re_of(a.get()), 1, m * n);
        return a;
    }
    if (id == "cell") {
        size_t m = 0, n = 0;
        if (!args.empty()) dimensions(args, id, at, m, n, nullptr);
        return ArrayPtr(mxhost::create_cell(m, n));
    }
    mxClassID cls;
    if (class_by_name(id, cls)) {
        if (args.size() != 1) fail(at, id + " takes one input");
        return convert(std::move(args[0].value), cls, at);
    }
    if (id == "complex") return complex_value(args, at);
    if (id == "sparse") {
        if (args.size() == 2) {
            size_t m, n;
            dimensions(args, id, at, m, n, nullptr);
            ArrayPtr full = new_array(mxDOUBLE_CLASS, m, n, false);
            return ArrayPtr(mxhost::create_sparse(full.get()));
        }
        if (args.size() != 1) fail(at, "sparse takes one input (or the sizes M, N)");
        const mxArray* v = args[0].value.get();
        if (mxIsSparse(v)) return std::move(args[0].value);
        if (mxGetClassID(v) != mxDOUBLE_CLASS && mxGetClassID(v) != mxLOGICAL_CLASS)
            fail(args[0].at, "sparse takes a double or logical array");
        return ArrayPtr(mxhost::create_sparse(v));
    }
    fail(at, "unknown name '" + id + "': only literal values can be given");
}

}  // namespace

ParsedCall parse_call(const std::string& text)
{
    Parser parser(text);
    try {
        return parser.call();
    } catch (const mxhost::ErrorExit& e) {
        parser.fail(parser.where(), "cannot make the value: " + e.message());
    } catch (const std::bad_alloc&) {
        parser.fail(parser.where(), "cannot make the value: Out of memory.");
    }
}

}  // namespace mexhost
