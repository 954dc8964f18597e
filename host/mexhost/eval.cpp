#include "eval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "classes.h"
#include "datafile.h"
#include "number.h"
#include "utf8.h"

namespace mexhost {

using standin::ArrayPtr;
using Kind = Expr::Kind;

ArrayPtr Value::take()
{
    if (own_) {
        ref_ = nullptr;
        return std::move(own_);
    }
    return ArrayPtr(standin::duplicate(ref_));
}

namespace {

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

// x + y for x a 64-bit integer (negated, for y - x) and a double y, from
// the exact sum: rounded to the nearest whole number, halves away from zero,
// then saturated to T. (Through double, int64(2^53) + 1 would lose its last
// unit.) NaN gives 0.
template <class T>
T int64_plus_double(__int128 x, double y)
{
    using L = std::numeric_limits<T>;
    if (std::isnan(y)) return 0;
    // Past 2^65 in magnitude the sum saturates whatever x is.
    if (!(std::fabs(y) < 0x1p65)) return y > 0 ? L::max() : L::min();
    const double whole = std::trunc(y);
    const double f = y - whole;  // exact, in (-1, 1)
    const __int128 s = static_cast<__int128>(x) + static_cast<__int128>(whole);
    __int128 r = s;
    if (s > 0 || (s == 0 && f >= 0)) {
        if (f >= 0.5) r = s + 1;
        else if (f < -0.5) r = s - 1;
    } else {
        if (f <= -0.5) r = s - 1;
        else if (f > 0.5) r = s + 1;
    }
    if (r < static_cast<__int128>(L::min())) return L::min();
    if (r > static_cast<__int128>(L::max())) return L::max();
    return static_cast<T>(r);
}

// Negation as the host has it: integers saturate, unsigned ones go to 0.
void negate_elements(void* data, mxClassID c, size_t count)
{
    visit_type(c, [&](auto t) {
        using T = decltype(t);
        T* x = static_cast<T*>(data);
        for (size_t i = 0; i < count; ++i) {
            if constexpr (std::is_floating_point_v<T>) x[i] = -x[i];
            else if constexpr (is_plain_int<T> && std::is_signed_v<T>)
                x[i] = x[i] == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : static_cast<T>(-x[i]);
            else if constexpr (is_plain_int<T>) x[i] = 0;
        }
    });
}

size_t rows_of(const mxArray* a) { return mxGetM(a); }
size_t cols_of(const mxArray* a) { return mxGetN(a); }
size_t count_of(const mxArray* a) { return mxGetNumberOfElements(a); }
void* re_of(const mxArray* a) { return mxGetData(a); }
void* im_of(const mxArray* a) { return static_cast<void*>(mxGetPi(a)); }

ArrayPtr new_array(mxClassID c, size_t m, size_t n, bool complex)
{
    return ArrayPtr(standin::create_numeric(c, m, n, complex));
}

Value double_scalar(double re)
{
    ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 1, false);
    mxGetPr(a.get())[0] = re;
    return Value(std::move(a));
}

Value imaginary_scalar(double im)
{
    ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 1, true);
    mxGetPi(a.get())[0] = im;
    return Value(std::move(a));
}

// A complex array whose imaginary parts are all zero becomes real, as the
// host makes it after arithmetic and subscripts.
ArrayPtr drop_zero_imaginary(ArrayPtr a)
{
    if (!mxIsComplex(a.get()) || mxIsSparse(a.get())) return a;
    const mxClassID cls = mxGetClassID(a.get());
    const size_t count = count_of(a.get());
    for (size_t i = 0; i < count; ++i)
        if (element_value(im_of(a.get()), cls, i) != 0.0) return a;
    ArrayPtr real = new_array(cls, rows_of(a.get()), cols_of(a.get()), false);
    if (count) std::memcpy(re_of(real.get()), re_of(a.get()), count * standin::element_size(cls));
    return real;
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

const char* const OWN_NAMES[] = {"pi",   "eps",  "i",     "j",       "NaN",    "nan",   "Inf",  "inf",
                                 "zeros", "ones", "true",  "false",   "cell",   "complex", "sparse", "numel",
                                 "size", "readmatrix", "load"};

// The text of a char array as UTF-8.
std::string utf8_text(const mxArray* a)
{
    std::string s;
    append_units(s, static_cast<const uint16_t*>(re_of(a)), count_of(a), 0, 1);
    return s;
}

// Elements copied one by one between arrays of one element size.
void copy_element(void* to, size_t i, const void* from, size_t k, size_t size)
{
    std::memcpy(static_cast<char*>(to) + i * size, static_cast<const char*>(from) + k * size, size);
}

}  // namespace

bool Evaluator::is_own_function(const std::string& name)
{
    mxClassID cls;
    if (class_by_name(name, cls)) return true;
    for (const char* n : OWN_NAMES)
        if (name == n) return true;
    return false;
}

Value Evaluator::value(const Expr& e)
{
    try {
        return eval(e);
    } catch (const standin::ErrorExit& x) {
        throw EvalError{x.message(), where_, true};
    } catch (const std::bad_alloc&) {
        throw EvalError{"Out of memory.", where_, true};
    }
}

Value Evaluator::eval(const Expr& e)
{
    where_ = e.at;
    switch (e.kind) {
    case Kind::Number: return double_scalar(e.number);
    case Kind::Imaginary: return imaginary_scalar(e.number);
    case Kind::Text: {
        // '' is 0x0, as the host has it.
        ArrayPtr a = new_array(mxCHAR_CLASS, e.text.empty() ? 0 : 1, e.text.size(), false);
        if (!e.text.empty()) std::memcpy(re_of(a.get()), e.text.data(), e.text.size() * sizeof(uint16_t));
        return Value(std::move(a));
    }
    case Kind::Numbers: {
        const size_t m = e.numbers_rows, n = e.numbers.size() / m;
        ArrayPtr a = new_array(mxDOUBLE_CLASS, m, n, false);
        double* out = mxGetPr(a.get());
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < n; ++j) out[j * m + i] = e.numbers[i * n + j];
        return Value(std::move(a));
    }
    case Kind::Matrix: return matrix(e);
    case Kind::Cell: return cell(e);
    case Kind::Name: return named(e);
    case Kind::Negate: return negate(eval(e.args[0]), e.at);
    case Kind::Plus: {
        Value v = eval(e.args[0]);
        check_operand(v.get(), "unary '+'", e.at);
        const mxClassID cls = mxGetClassID(v.get());
        if (cls == mxLOGICAL_CLASS || cls == mxCHAR_CLASS) return to_double_class(v.get());
        return v;
    }
    case Kind::Sum: return sum(e);
    case Kind::Range: return range(e);
    case Kind::Transpose: return transpose(eval(e.args[0]), !e.dot, e.at);
    case Kind::Colon: fail(e.at, "':' alone stands only for a subscript");
    case Kind::End:
        if (ends_.empty()) fail(e.at, "'end' stands only in a subscript of a variable");
        return double_scalar(static_cast<double>(ends_.back()));
    }
    fail(e.at, "expected a value");
}

Value Evaluator::sum(const Expr& e)
{
    Value left = eval(e.args[0]);
    for (size_t k = 0; k < e.ops.size(); ++k) {
        Value right = eval(e.args[k + 1]);
        left = arithmetic(e.ops[k], std::move(left), std::move(right), e.op_at[k]);
    }
    return left;
}

Value Evaluator::matrix(const Expr& e)
{
    std::vector<Value> stacked;
    std::vector<size_t> stacked_at;
    for (const std::vector<Expr>& row : e.rows) {
        std::vector<Value> parts;
        std::vector<size_t> places;
        for (const Expr& x : row) {
            parts.push_back(eval(x));
            places.push_back(x.at);
        }
        stacked.push_back(concatenate(parts, places, true));
        stacked_at.push_back(row.front().at);
    }
    where_ = e.at;
    if (stacked.empty()) return Value(new_array(mxDOUBLE_CLASS, 0, 0, false));
    return concatenate(stacked, stacked_at, false);
}

Value Evaluator::cell(const Expr& e)
{
    const size_t n = e.rows.empty() ? 0 : e.rows.front().size();
    for (const std::vector<Expr>& row : e.rows)
        if (row.size() != n) fail(row.front().at, "rows of a cell array must have the same number of elements");
    std::vector<Value> parts;
    for (const std::vector<Expr>& row : e.rows)
        for (const Expr& x : row) parts.push_back(eval(x));
    where_ = e.at;
    const size_t m = e.rows.size();
    ArrayPtr c(standin::create_cell(m, n));
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j) mxSetCell_730(c.get(), j * m + i, parts[i * n + j].take().release());
    return Value(std::move(c));
}

// Joins the parts side by side (or one above the other). A 0x0 part is left
// out, as the host does.
Value Evaluator::concatenate(std::vector<Value>& parts, std::vector<size_t>& places, bool horizontal)
{
    std::vector<size_t> kept;
    for (size_t k = 0; k < parts.size(); ++k)
        if (rows_of(parts[k].get()) != 0 || cols_of(parts[k].get()) != 0) kept.push_back(k);
    if (kept.empty()) return std::move(parts.front());
    if (kept.size() == 1) return std::move(parts[kept.front()]);

    const mxArray* first = parts[kept.front()].get();
    const mxClassID cls = mxGetClassID(first);
    bool complex = false;
    size_t m = 0, n = 0;
    for (size_t k : kept) {
        const mxArray* v = parts[k].get();
        if (mxIsSparse(v)) fail(places[k], "sparse arrays cannot be concatenated");
        if (mxGetClassID(v) != cls)
            fail(places[k], std::string("cannot concatenate ") + standin::class_name(mxGetClassID(v)) + " with " +
                                standin::class_name(cls));
        if (horizontal ? rows_of(v) != rows_of(first) : cols_of(v) != cols_of(first))
            fail(places[k], std::string("dimensions of arrays being concatenated are not consistent (") +
                                size_text(v) + (horizontal ? " beside " : " below ") + size_text(first) + ")");
        complex = complex || mxIsComplex(v);
        if (horizontal) n += cols_of(v);
        else m += rows_of(v);
    }
    if (horizontal) m = rows_of(first);
    else n = cols_of(first);
    where_ = places[kept.front()];

    if (cls == mxCELL_CLASS) {
        ArrayPtr out(standin::create_cell(m, n));
        size_t row0 = 0, col0 = 0;
        for (size_t k : kept) {
            mxArray* v = const_cast<mxArray*>(parts[k].get());
            const size_t vm = rows_of(v), vn = cols_of(v);
            for (size_t j = 0; j < vn; ++j)
                for (size_t i = 0; i < vm; ++i) {
                    mxArray* element = mxGetCell_730(v, j * vm + i);
                    // A part of our own hands its arrays over; a variable's
                    // are copied.
                    if (parts[k].owned()) mxSetCell_730(v, j * vm + i, nullptr);
                    else if (element) element = standin::duplicate(element);
                    mxSetCell_730(out.get(), (col0 + j) * m + row0 + i, element);
                }
            if (horizontal) col0 += vn;
            else row0 += vm;
        }
        return Value(std::move(out));
    }

    ArrayPtr out = new_array(cls, m, n, complex);
    const size_t size = standin::element_size(cls);
    size_t row0 = 0, col0 = 0;
    for (size_t k : kept) {
        const mxArray* v = parts[k].get();
        const size_t vm = rows_of(v), vn = cols_of(v);
        for (size_t j = 0; j < vn; ++j) {
            const size_t from = j * vm * size, to = ((col0 + j) * m + row0) * size;
            std::memcpy(static_cast<char*>(re_of(out.get())) + to, static_cast<char*>(re_of(v)) + from, vm * size);
            if (im_of(v))
                std::memcpy(static_cast<char*>(im_of(out.get())) + to, static_cast<char*>(im_of(v)) + from, vm * size);
        }
        if (horizontal) col0 += vn;
        else row0 += vm;
    }
    return Value(std::move(out));
}

void Evaluator::check_operand(const mxArray* a, const char* what, size_t at)
{
    if (mxIsCell(a)) fail(at, std::string(what) + " is not defined for cell arrays");
    if (mxIsSparse(a)) fail(at, std::string(what) + " is not supported for sparse arrays");
}

Value Evaluator::to_double_class(const mxArray* a)
{
    const mxClassID cls = mxGetClassID(a);
    ArrayPtr out = new_array(mxDOUBLE_CLASS, rows_of(a), cols_of(a), mxIsComplex(a));
    for (size_t i = 0, e = count_of(a); i < e; ++i) {
        mxGetPr(out.get())[i] = element_value(re_of(a), cls, i);
        if (im_of(a)) mxGetPi(out.get())[i] = element_value(im_of(a), cls, i);
    }
    return Value(std::move(out));
}

Value Evaluator::negate(Value v, size_t at)
{
    check_operand(v.get(), "unary '-'", at);
    where_ = at;
    const mxClassID cls = mxGetClassID(v.get());
    if (cls == mxLOGICAL_CLASS || cls == mxCHAR_CLASS) v = to_double_class(v.get());
    ArrayPtr a = v.take();
    for (void* data : {re_of(a.get()), im_of(a.get())})
        if (data) negate_elements(data, mxGetClassID(a.get()), count_of(a.get()));
    return Value(std::move(a));
}

Value Evaluator::arithmetic(char op, Value va, Value vb, size_t at)
{
    const char what[] = {'\'', op, '\'', '\0'};
    check_operand(va.get(), what, at);
    check_operand(vb.get(), what, at);
    const mxArray* x = va.get();
    const mxArray* y = vb.get();
    const size_t nx = count_of(x), ny = count_of(y);
    if (!(nx == 1 || ny == 1 || (rows_of(x) == rows_of(y) && cols_of(x) == cols_of(y))))
        fail(at, std::string("sizes do not match for ") + what + " (" + size_text(x) + " and " + size_text(y) + ")");
    const mxArray* shape = nx == 1 ? y : x;
    const size_t m = rows_of(shape), n = cols_of(shape), count = count_of(shape);

    const mxClassID cx = mxGetClassID(x), cy = mxGetClassID(y);
    mxClassID cls = mxDOUBLE_CLASS;
    if (is_int_class(cx) && is_int_class(cy) && cx != cy)
        fail(at, std::string("integers of different classes cannot be combined (") + standin::class_name(cx) + " and " +
                     standin::class_name(cy) + ")");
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
            } else if (cls == mxINT64_CLASS || cls == mxUINT64_CLASS) {
                // The integer with a double (or single, logical, char): exact.
                const bool int_first = is_int_class(cx);
                const void* di = int_first ? dx : dy;
                const size_t ii = int_first ? ix : iy;
                __int128 u = cls == mxINT64_CLASS ? static_cast<__int128>(read_i64(di, cls, ii))
                                                  : static_cast<__int128>(read_u64(di, cls, ii));
                double w = int_first ? element_value(dy, cy, iy) : element_value(dx, cx, ix);
                if (op == '-') {
                    if (int_first) w = -w;
                    else u = -u;
                }
                if (cls == mxINT64_CLASS) write_i64(dst, cls, i, int64_plus_double<int64_t>(u, w));
                else write_u64(dst, cls, i, int64_plus_double<uint64_t>(u, w));
            } else {
                double u = dx ? element_value(dx, cx, ix) : 0.0;
                double w = dy ? element_value(dy, cy, iy) : 0.0;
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
    return Value(drop_zero_imaginary(std::move(out)));
}

Value Evaluator::convert(Value v, mxClassID to, size_t at)
{
    const mxArray* a = v.get();
    const mxClassID from = mxGetClassID(a);
    const char* to_name = standin::class_name(to);
    if (from == mxCELL_CLASS) fail(at, std::string("cannot convert a cell array to ") + to_name);
    if (from == to) return v;
    if (mxIsSparse(a)) fail(at, std::string("cannot convert a sparse array to ") + to_name);
    const size_t count = count_of(a);
    if (to == mxLOGICAL_CLASS) {
        if (from == mxCHAR_CLASS) fail(at, "Conversion to logical from char is not possible.");
        if (mxIsComplex(a)) fail(at, "Complex values cannot be converted to logicals.");
        for (size_t i = 0; i < count; ++i)
            if (std::isnan(element_value(re_of(a), from, i))) fail(at, "NaN's cannot be converted to logicals.");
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
                write_double(dst, to, i, element_value(src, from, i));
            }
        }
    }
    return Value(std::move(out));
}

size_t Evaluator::dimension(const mxArray* v, size_t at, const std::string& fn)
{
    if (mxIsCell(v) || mxIsSparse(v) || mxIsComplex(v) || !is_arith_class(mxGetClassID(v)) || count_of(v) != 1)
        fail(at, "a size given to " + fn + " must be a real number");
    const double d = element_value(re_of(v), mxGetClassID(v), 0);
    if (std::isnan(d)) fail(at, "a size given to " + fn + " must not be NaN");
    if (d != std::floor(d)) fail(at, "a size given to " + fn + " must be a whole number");
    if (d <= 0) return 0;
    // 2^48 per dimension is past any machine's memory, and keeps the product
    // of two sizes, and its bytes, from overflowing size_t.
    if (d > 0x1p48) fail(at, "a size given to " + fn + " is too large");
    return static_cast<size_t>(d);
}

// Sizes as the host's array makers take them: none (1x1), N (NxN), [M N] or
// M, N; with `cls` given, a class name may follow.
void Evaluator::dimensions(std::vector<Value>& args, std::vector<size_t>& places, const std::string& fn, size_t at,
                           size_t& m, size_t& n, mxClassID* cls)
{
    if (cls && !args.empty() && mxGetClassID(args.back().get()) == mxCHAR_CLASS) {
        const std::string name = utf8_text(args.back().get());
        if (!class_by_name(name, *cls) || *cls == mxLOGICAL_CLASS) fail(places.back(), "'" + name + "' is not a numeric class");
        args.pop_back();
        places.pop_back();
    }
    m = n = 1;
    if (args.size() == 1) {
        const mxArray* v = args[0].get();
        if (count_of(v) == 2 && !mxIsCell(v) && !mxIsSparse(v) && is_arith_class(mxGetClassID(v))) {
            Value first = double_scalar(element_value(re_of(v), mxGetClassID(v), 0));
            Value second = double_scalar(element_value(re_of(v), mxGetClassID(v), 1));
            m = dimension(first.get(), places[0], fn);
            n = dimension(second.get(), places[0], fn);
        } else {
            m = n = dimension(v, places[0], fn);
        }
    } else if (args.size() == 2) {
        m = dimension(args[0].get(), places[0], fn);
        n = dimension(args[1].get(), places[1], fn);
    } else if (args.size() > 2) {
        fail(at, fn + ": only two dimensions are supported");
    }
}

Value Evaluator::complex_value(std::vector<Value>& args, std::vector<size_t>& places, size_t at)
{
    if (args.empty() || args.size() > 2) fail(at, "complex takes one or two inputs");
    for (size_t k = 0; k < args.size(); ++k) {
        const mxArray* v = args[k].get();
        if (mxIsCell(v) || mxIsSparse(v) || !is_float_class(mxGetClassID(v)) || mxIsComplex(v))
            fail(places[k], "complex takes real double or single values");
    }
    const mxArray* x = args[0].get();
    const mxArray* y = args.size() == 2 ? args[1].get() : nullptr;
    const size_t nx = count_of(x), ny = y ? count_of(y) : 1;
    if (y && !(nx == 1 || ny == 1 || (rows_of(x) == rows_of(y) && cols_of(x) == cols_of(y))))
        fail(at, "sizes do not match for complex (" + size_text(x) + " and " + size_text(y) + ")");
    const mxArray* shape = (y && nx == 1) ? y : x;
    const mxClassID cls = (mxGetClassID(x) == mxSINGLE_CLASS || (y && mxGetClassID(y) == mxSINGLE_CLASS))
                              ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    where_ = at;
    ArrayPtr out = new_array(cls, rows_of(shape), cols_of(shape), true);
    for (size_t i = 0, e = count_of(shape); i < e; ++i) {
        write_double(re_of(out.get()), cls, i, element_value(re_of(x), mxGetClassID(x), nx == 1 ? 0 : i));
        if (y) write_double(im_of(out.get()), cls, i, element_value(re_of(y), mxGetClassID(y), ny == 1 ? 0 : i));
    }
    return Value(std::move(out));
}

std::string Evaluator::file_name(std::vector<Value>& args, std::vector<size_t>& places, const std::string& fn,
                                 size_t at)
{
    if (args.size() != 1) fail(at, fn + " takes one input, the name of the file");
    const mxArray* v = args[0].get();
    if (mxGetClassID(v) == mxCHAR_CLASS && count_of(v) == 0) fail(places[0], fn + " was given an empty file name");
    if (mxGetClassID(v) != mxCHAR_CLASS || rows_of(v) != 1) fail(places[0], fn + " takes the file name as text");
    return utf8_text(v);
}

Value Evaluator::named(const Expr& e)
{
    const auto var = vars_.find(e.name);
    if (var != vars_.end()) {
        if (!e.called) return Value::borrowed(var->second.get());
        return subscripted(e, var->second.get());
    }
    std::vector<Value> args;
    std::vector<size_t> places;
    for (const Expr& a : e.args) {
        args.push_back(eval(a));
        places.push_back(a.at);
    }
    where_ = e.at;
    if (is_own_function(e.name)) return own_function(e, args, places);
    if (!call_) fail(e.at, "unknown name '" + e.name + "': only literal values can be given");
    std::vector<const mxArray*> inputs;
    for (const Value& v : args) inputs.push_back(v.get());
    return Value(call_(e.name, inputs, e.at));
}

Value Evaluator::own_function(const Expr& e, std::vector<Value>& args, std::vector<size_t>& places)
{
    const std::string& id = e.name;
    const size_t at = e.at;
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
        dimensions(args, places, id, at, m, n, &cls);
        if ((is_nan || is_inf) && !is_float_class(cls)) fail(at, id + " takes 'double' or 'single'");
        const double fill = id == "zeros" ? 0.0 : id == "ones" ? 1.0 : is_nan ? host_nan()
                                                                              : std::numeric_limits<double>::infinity();
        where_ = at;
        ArrayPtr a = new_array(cls, m, n, false);
        if (fill != 0.0)
            for (size_t k = 0, count = m * n; k < count; ++k) write_double(re_of(a.get()), cls, k, fill);
        return Value(std::move(a));
    }
    if (id == "true" || id == "false") {
        size_t m, n;
        dimensions(args, places, id, at, m, n, nullptr);
        where_ = at;
        ArrayPtr a = new_array(mxLOGICAL_CLASS, m, n, false);
        if (id == "true" && m * n != 0) std::memset(re_of(a.get()), 1, m * n);
        return Value(std::move(a));
    }
    if (id == "cell") {
        size_t m = 0, n = 0;
        if (!args.empty()) dimensions(args, places, id, at, m, n, nullptr);
        where_ = at;
        return Value(ArrayPtr(standin::create_cell(m, n)));
    }
    mxClassID cls;
    if (class_by_name(id, cls)) {
        if (args.size() != 1) fail(at, id + " takes one input");
        return convert(std::move(args[0]), cls, at);
    }
    if (id == "complex") return complex_value(args, places, at);
    if (id == "sparse") {
        if (args.size() == 2) {
            size_t m, n;
            dimensions(args, places, id, at, m, n, nullptr);
            ArrayPtr full = new_array(mxDOUBLE_CLASS, m, n, false);
            return Value(ArrayPtr(standin::create_sparse(full.get())));
        }
        if (args.size() != 1) fail(at, "sparse takes one input (or the sizes M, N)");
        const mxArray* v = args[0].get();
        if (mxIsSparse(v)) return std::move(args[0]);
        if (mxGetClassID(v) != mxDOUBLE_CLASS && mxGetClassID(v) != mxLOGICAL_CLASS)
            fail(places[0], "sparse takes a double or logical array");
        return Value(ArrayPtr(standin::create_sparse(v)));
    }
    if (id == "numel") {
        if (args.size() != 1) fail(at, "numel takes one input");
        return double_scalar(static_cast<double>(count_of(args[0].get())));
    }
    if (id == "size") {
        if (args.empty() || args.size() > 2) fail(at, "size takes one or two inputs");
        const mxArray* v = args[0].get();
        if (args.size() == 2) {
            const size_t d = dimension(args[1].get(), places[1], "size");
            if (d == 0) fail(places[1], "Dimension argument must be a positive integer scalar.");
            return double_scalar(static_cast<double>(d == 1 ? rows_of(v) : d == 2 ? cols_of(v) : 1));
        }
        ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 2, false);
        mxGetPr(a.get())[0] = static_cast<double>(rows_of(v));
        mxGetPr(a.get())[1] = static_cast<double>(cols_of(v));
        return Value(std::move(a));
    }
    if (id == "readmatrix" || id == "load") {
        const std::string file = file_name(args, places, id, at);
        try {
            return Value(id == "load" ? load_numeric_text(file) : read_matrix_file(file));
        } catch (const DataFileError& x) {
            fail(at, x.message);
        }
    }
    fail(at, "unknown name '" + id + "'");
}

std::vector<ArrayPtr> Evaluator::outputs(const Expr& e, size_t count)
{
    try {
        where_ = e.at;
        if (e.kind == Kind::Name && e.name == "size" && !vars_.count(e.name) && e.args.size() == 1) {
            Value v = eval(e.args[0]);
            std::vector<ArrayPtr> out;
            for (size_t k = 0; k < count; ++k) {
                const double d = k == 0 ? static_cast<double>(rows_of(v.get()))
                                 : k == 1 ? static_cast<double>(cols_of(v.get())) : 1.0;
                out.push_back(double_scalar(d).take());
            }
            return out;
        }
        if (count > 1) fail(e.at, "Too many output arguments.");
        std::vector<ArrayPtr> out;
        out.push_back(eval(e).take());
        return out;
    } catch (const standin::ErrorExit& x) {
        throw EvalError{x.message(), where_, true};
    } catch (const std::bad_alloc&) {
        throw EvalError{"Out of memory.", where_, true};
    }
}

// start:stop and start:step:stop over doubles: whole-number ranges are
// exact; others are built from both ends towards the middle so that the
// last element is the stop itself when it lies within the rounding of the
// steps, which is how the host lays them out.
Value Evaluator::range(const Expr& e)
{
    double p[3] = {0, 0, 0};
    for (size_t k = 0; k < e.args.size(); ++k) {
        Value v = eval(e.args[k]);
        const mxArray* a = v.get();
        const mxClassID c = mxGetClassID(a);
        if ((c != mxDOUBLE_CLASS && c != mxLOGICAL_CLASS) || mxIsSparse(a) || mxIsComplex(a) || count_of(a) != 1)
            fail(e.args[k].at, "a range takes real double scalars");
        p[k] = element_value(re_of(a), c, 0);
    }
    const double a = p[0];
    const double d = e.args.size() == 3 ? p[1] : 1.0;
    const double b = e.args.size() == 3 ? p[2] : p[1];
    where_ = e.at;
    if (std::isnan(a) || std::isnan(d) || std::isnan(b)) return double_scalar(host_nan());
    if (d == 0 || (a < b && d < 0) || (b < a && d > 0)) return Value(new_array(mxDOUBLE_CLASS, 1, 0, false));
    if (std::isinf(a) || std::isinf(b)) fail(e.at, "Maximum variable size allowed by the program is exceeded.");
    if (std::isinf(d)) return double_scalar(a);

    const double tol = 2.0 * 0x1p-52 * std::max(std::fabs(a), std::fabs(b));
    const double sig = d > 0 ? 1.0 : -1.0;
    const bool whole = a == std::floor(a) && d == std::floor(d);
    // Whole numbers below 2^53 are counted exactly; past it the quotients
    // of that count round (to a count of -1 for 1e16:-7:1e16), and the
    // span is counted as for other numbers.
    const bool small = std::max(std::fabs(a), std::fabs(b)) < 0x1p53;
    // Near the largest double b - a and a + n d may overflow where their
    // halves do not; halving is exact at that magnitude, so the halves give
    // the same rounding the sums would have had.
    const double span = std::isinf(b - a) ? (b / 2 - a / 2) / d * 2 : (b - a) / d;
    auto along = [&](double k) {
        const double x = a + k * d;
        return std::isinf(x) ? (a / 2 + k * (d / 2)) * 2 : x;
    };
    double n;  // intervals: one less than the elements
    if (whole && small && d == 1) {
        n = std::floor(b) - a;
    } else if (whole && small) {
        const double q = std::floor(a / d);
        const double r = a - q * d;
        n = std::floor((b - r) / d) - q;
    } else {
        n = std::round(span);
        if (sig * (along(n) - b) > tol) n = n - 1;
    }
    // A range whose ends are in order has one element at least, whatever
    // the rounding of its count.
    if (n < 0) n = 0;
    // The same 2^48 as for a size. Written !(n < ...) so that a count whose
    // arithmetic overflowed into NaN (a / d past the largest double) fails
    // too; n >= 2^48 would let it through.
    if (!(n < 0x1p48)) fail(e.at, "Maximum variable size allowed by the program is exceeded.");
    double last = along(n);
    if (whole) last = std::floor(last);
    else if (sig * (last - b) > -tol) last = b;

    const size_t count = static_cast<size_t>(n) + 1;
    ArrayPtr out = new_array(mxDOUBLE_CLASS, 1, count, false);
    double* v = mxGetPr(out.get());
    const size_t intervals = count - 1;
    for (size_t k = 0; k <= intervals / 2; ++k) {
        v[k] = a + static_cast<double>(k) * d;
        v[intervals - k] = last - static_cast<double>(k) * d;
    }
    if (intervals % 2 == 0) {
        // The mean of the ends, halved first when their sum overflows
        // (halving is exact there, so it is the same rounding).
        double mid = (a + last) / 2;
        if (std::isinf(mid)) mid = a / 2 + last / 2;
        v[intervals / 2] = mid;
    }
    return Value(std::move(out));
}

Value Evaluator::transpose(Value v, bool conjugate, size_t at)
{
    const mxArray* a = v.get();
    if (mxIsSparse(a)) fail(at, "transposing a sparse array is not supported");
    where_ = at;
    const size_t m = rows_of(a), n = cols_of(a);
    const mxClassID cls = mxGetClassID(a);
    if (cls == mxCELL_CLASS) {
        ArrayPtr out(standin::create_cell(n, m));
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < m; ++i) {
                mxArray* element = mxGetCell_730(a, j * m + i);
                if (v.owned()) mxSetCell_730(const_cast<mxArray*>(a), j * m + i, nullptr);
                else if (element) element = standin::duplicate(element);
                mxSetCell_730(out.get(), i * n + j, element);
            }
        return Value(std::move(out));
    }
    ArrayPtr out = new_array(cls, n, m, mxIsComplex(a));
    const size_t size = standin::element_size(cls);
    for (int part = 0; part < (mxIsComplex(a) ? 2 : 1); ++part) {
        const void* src = part ? im_of(a) : re_of(a);
        void* dst = part ? im_of(out.get()) : re_of(out.get());
        if (m == 1 || n == 1) {
            if (m * n != 0) std::memcpy(dst, src, m * n * size);
        } else {
            for (size_t j = 0; j < n; ++j)
                for (size_t i = 0; i < m; ++i) copy_element(dst, i * n + j, src, j * m + i, size);
        }
    }
    if (conjugate && mxIsComplex(a)) negate_elements(im_of(out.get()), cls, m * n);
    return Value(std::move(out));
}

namespace {

// The places one subscript selects, 0-based, and the shape of its index.
struct Selection {
    std::vector<size_t> at;
    size_t m = 0, n = 0;
    bool all = false;  // ':'
};

}  // namespace

Value Evaluator::subscripted(const Expr& e, const mxArray* v)
{
    if (e.args.empty()) return Value::borrowed(v);
    if (e.args.size() > 2) fail(e.at, "only one or two subscripts are supported");
    if (mxIsSparse(v)) fail(e.at, "subscripts of a sparse array are not supported");
    const size_t m = rows_of(v), n = cols_of(v);
    const bool linear = e.args.size() == 1;
    std::vector<Selection> picks;
    for (size_t k = 0; k < e.args.size(); ++k) {
        const Expr& arg = e.args[k];
        const size_t extent = linear ? m * n : k == 0 ? m : n;
        Selection s;
        if (arg.kind == Kind::Colon) {
            s.all = true;
            s.m = extent;
            s.n = 1;
            s.at.resize(extent);
            for (size_t i = 0; i < extent; ++i) s.at[i] = i;
            picks.push_back(std::move(s));
            continue;
        }
        ends_.push_back(extent);
        Value index = eval(arg);
        ends_.pop_back();
        where_ = arg.at;
        const mxArray* x = index.get();
        const mxClassID c = mxGetClassID(x);
        if (!is_arith_class(c) || mxIsSparse(x) || mxIsComplex(x))
            fail(arg.at, "Array indices must be positive integers or logical values.");
        const size_t count = count_of(x);
        auto too_far = [&] {
            if (linear)
                fail(arg.at, "Index exceeds the number of array elements. Index must not exceed " +
                                 std::to_string(extent) + ".");
            fail(arg.at, "Index in position " + std::to_string(k + 1) + " exceeds array bounds. Index must not exceed " +
                             std::to_string(extent) + ".");
        };
        if (c == mxLOGICAL_CLASS) {
            const uint8_t* mask = static_cast<const uint8_t*>(re_of(x));
            for (size_t i = 0; i < count; ++i)
                if (mask[i]) {
                    if (i >= extent) too_far();
                    s.at.push_back(i);
                }
            const bool row = rows_of(x) == 1 && count > 0;
            s.m = row ? 1 : s.at.size();
            s.n = row ? s.at.size() : 1;
            // A single false selects nothing, of no shape: 0x0.
            if (count == 1 && s.at.empty()) s.m = s.n = 0;
        } else {
            s.at.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const double d = element_value(re_of(x), c, i);
                if (!(d >= 1) || d != std::floor(d))
                    fail(arg.at, "Array indices must be positive integers or logical values.");
                if (d > static_cast<double>(extent)) too_far();
                s.at[i] = static_cast<size_t>(d) - 1;
            }
            s.m = rows_of(x);
            s.n = cols_of(x);
        }
        picks.push_back(std::move(s));
    }
    where_ = e.at;

    size_t rm, rn;
    if (linear) {
        const Selection& s = picks[0];
        const size_t k = s.at.size();
        const bool vector_source = (m == 1 || n == 1) && m * n != 1;
        const bool vector_index = s.m == 1 || s.n == 1;
        if (s.all) {
            rm = k;
            rn = 1;
        } else if (vector_source && vector_index) {
            rm = m == 1 ? 1 : k;
            rn = m == 1 ? k : 1;
        } else {
            rm = s.m;
            rn = s.n;
        }
    } else {
        rm = picks[0].at.size();
        rn = picks[1].at.size();
    }
    auto source = [&](size_t i, size_t j) { return linear ? picks[0].at[j * rm + i] : picks[1].at[j] * m + picks[0].at[i]; };

    const mxClassID cls = mxGetClassID(v);
    if (cls == mxCELL_CLASS) {
        ArrayPtr out(standin::create_cell(rm, rn));
        for (size_t j = 0; j < rn; ++j)
            for (size_t i = 0; i < rm; ++i) {
                const mxArray* element = mxGetCell_730(v, source(i, j));
                mxSetCell_730(out.get(), j * rm + i, element ? standin::duplicate(element) : nullptr);
            }
        return Value(std::move(out));
    }
    ArrayPtr out = new_array(cls, rm, rn, mxIsComplex(v));
    const size_t size = standin::element_size(cls);
    for (int part = 0; part < (mxIsComplex(v) ? 2 : 1); ++part) {
        const void* src = part ? im_of(v) : re_of(v);
        void* dst = part ? im_of(out.get()) : re_of(out.get());
        for (size_t j = 0; j < rn; ++j)
            for (size_t i = 0; i < rm; ++i) copy_element(dst, j * rm + i, src, source(i, j), size);
    }
    return Value(drop_zero_imaginary(std::move(out)));
}

}  // namespace mexhost
