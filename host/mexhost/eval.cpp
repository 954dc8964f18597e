// The evaluator: values of expressions, concatenation, arithmetic, ranges,
// and every call, a plug-in's or one of mexhost's own.
#include "eval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "builtins.h"
#include "classes.h"
#include "eval_detail.h"
#include "number.h"

namespace mexhost {

using namespace detail;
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

}  // namespace

namespace detail {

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

}  // namespace detail

// A fault the host reports while a value is made (out of memory, a misuse
// the array set refuses) ends the statement at the expression being made.
template <class F>
auto Evaluator::guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const standin::ErrorExit& x) {
        throw EvalError(x.message(), where_);
    } catch (const std::bad_alloc&) {
        throw EvalError("Out of memory.", where_);
    }
}

Value Evaluator::value(const Expr& e)
{
    return guarded([&] { return eval(e); });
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

Value Evaluator::named(const Expr& e)
{
    const auto var = vars_.find(e.name);
    if (var != vars_.end()) {
        if (!e.called) return Value::borrowed(var->second.get());
        return subscripted(e, var->second.get());
    }
    // Inside an expression a plug-in call gives one value.
    if (!is_own_function(e.name)) return Value(std::move(plugin_call(e, 1).outputs[0]));
    if (!builtin(e.name)->gives_value) fail(e.at, "Too many output arguments.");
    std::vector<Value> args;
    std::vector<size_t> places;
    inputs(e, args, places);
    where_ = e.at;
    return own_function(e, args, places);
}

// The inputs of a call made, and where each of them is.
void Evaluator::inputs(const Expr& e, std::vector<Value>& args, std::vector<size_t>& places)
{
    for (const Expr& a : e.args) {
        args.push_back(eval(a));
        places.push_back(a.at);
    }
}

bool Evaluator::is_plugin_call(const Expr& e) const
{
    return e.kind == Kind::Name && !vars_.count(e.name) && !is_own_function(e.name);
}

// The call with its inputs made first; one that failed ends the statement
// with the loader's outcome as it is.
standin::CallOutcome Evaluator::plugin_call(const Expr& e, int nlhs)
{
    std::vector<Value> args;
    std::vector<const mxArray*> inputs;
    for (const Expr& a : e.args) {
        args.push_back(eval(a));
        inputs.push_back(args.back().get());
    }
    where_ = e.at;
    standin::CallOutcome o = call_(e.name, nlhs, inputs);
    if (!o.ok) {
        EvalError failed(std::move(o.message), e.at, std::move(o.identifier));
        failed.function = e.name;
        failed.counts = {o.arrays_created, o.arrays_leaked};
        throw failed;
    }
    return o;
}

Value Evaluator::own_function(const Expr& e, std::vector<Value>& args, std::vector<size_t>& places)
{
    BuiltinCall c{e.name, e.at, args, places, 1, *this, where_};
    return builtin(e.name)->run(c);
}

Outputs Evaluator::outputs(const Expr& e, int nlhs)
{
    return guarded([&] {
        where_ = e.at;
        Outputs out;
        if (is_plugin_call(e)) {
            standin::CallOutcome o = plugin_call(e, nlhs);
            out.arrays = std::move(o.outputs);
            out.from_call = true;
            out.counts = {o.arrays_created, o.arrays_leaked};
            return out;
        }
        // One of mexhost's own that gives nothing is a statement of its own.
        if (e.kind == Kind::Name && !vars_.count(e.name) && is_own_function(e.name) && !builtin(e.name)->gives_value) {
            if (nlhs > 0) fail(e.at, "Too many output arguments.");
            std::vector<Value> args;
            std::vector<size_t> places;
            inputs(e, args, places);
            where_ = e.at;
            own_function(e, args, places);
            out.arrays.emplace_back();
            return out;
        }
        const size_t count = static_cast<size_t>(std::max(1, nlhs));
        if (count > 1) {
            // Several outputs come only from one of mexhost's own functions
            // that has that form, called with the inputs it takes there.
            const Builtin* b = e.kind == Kind::Name && !vars_.count(e.name) ? builtin(e.name) : nullptr;
            if (!b || !b->run_several || e.args.size() != b->several_inputs) fail(e.at, "Too many output arguments.");
            std::vector<Value> args;
            std::vector<size_t> places;
            inputs(e, args, places);
            BuiltinCall c{e.name, e.at, args, places, count, *this, where_};
            out.arrays = b->run_several(c);
            return out;
        }
        out.arrays.push_back(eval(e).take());
        return out;
    });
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

}  // namespace mexhost
