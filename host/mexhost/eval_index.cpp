// The evaluator's transposes and subscripts.
#include <cmath>
#include <cstring>

#include "classes.h"
#include "eval_detail.h"

namespace mexhost {

using namespace detail;
using Kind = Expr::Kind;

namespace {

// Elements copied one by one between arrays of one element size.
void copy_element(void* to, size_t i, const void* from, size_t k, size_t size)
{
    // Both positions count elements, not bytes, and the caller must keep them in range. Copying
    // raw bytes leaves 64-bit integers exact, with no trip through double.
    std::memcpy(static_cast<char*>(to) + i * size, static_cast<const char*>(from) + k * size, size);
}

}  // namespace

// Builds an n by m array in column-major order. Taking v by value lets an owned cell array give up
// its elements, while a lent one has them duplicated.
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
                // With m = 2 and n = 3, the element at row 0, column 1 moves from place 2 to place
                // 1.
                mxArray* element = mxGetCell_730(a, j * m + i);
                // The slot is emptied before the element moves to the result, so that the two
                // arrays never both own it.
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
        // A vector has the same element order either way round, so one block copy does. An empty
        // one is skipped, as its data pointer may be null.
        if (m == 1 || n == 1) {
            if (m * n != 0) std::memcpy(dst, src, m * n * size);
        } else {
            for (size_t j = 0; j < n; ++j)
                for (size_t i = 0; i < m; ++i) copy_element(dst, i * n + j, src, j * m + i, size);
        }
    }
    // Only the result's imaginary part is negated, so a lent source stays unchanged.
    if (conjugate && mxIsComplex(a)) negate_elements(im_of(out.get()), cls, m * n);
    return Value(std::move(out));
}

namespace {

// The places one subscript selects, 0-based, and the shape of its index.
struct Selection {
    // Kept in the index's own column-major order, repeats included: v([2 2]) gives 1, 1.
    std::vector<size_t> at;
    size_t m = 0, n = 0;
    bool all = false;  // ':'
};

}  // namespace

// First turns each subscript into a list of places, then settles the result's shape, then copies.
// Every place is checked against its extent before anything is read from v.
Value Evaluator::subscripted(const Expr& e, const mxArray* v)
{
    // v() lends the whole array without a copy, so v must outlive the result.
    if (e.args.empty()) return Value::borrowed(v);
    if (e.args.size() > 2) fail(e.at, "only one or two subscripts are supported");
    if (mxIsSparse(v)) fail(e.at, "subscripts of a sparse array are not supported");
    const size_t m = rows_of(v), n = cols_of(v);
    const bool linear = e.args.size() == 1;
    std::vector<Selection> picks;
    for (size_t k = 0; k < e.args.size(); ++k) {
        const Expr& arg = e.args[k];
        // For a 3 by 4 array, 'end' is 12 in v(end), 3 in v(end,1) and 4 in v(1,end).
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
        // A stack, because subscripts nest: in a(b(end)) the inner 'end' takes b's extent, and a's
        // is on top again afterwards.
        ends_.push_back(extent);
        Value index = eval(arg);
        ends_.pop_back();
        // Set again because evaluating the subscript may have moved it.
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
                    // A mask may be longer than the extent as long as the surplus is false: with
                    // extent 3, [1 0 1 0] selects places 0 and 2.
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
                // Written as !(d >= 1) so that NaN is refused too. Infinity passes here and is
                // stopped by the extent check, which must come before the cast to size_t.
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
        // A vector indexed by a vector keeps its own direction: a 1 by 5 array with a 3 by 1 index
        // gives 1 by 3. A scalar source is left out, so it takes the index's shape.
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
    // Maps a result position to a place in v. For a 3 by 4 array, v(2,3) reads 2 * 3 + 1 = 7.
    auto source = [&](size_t i, size_t j) { return linear ? picks[0].at[j * rm + i] : picks[1].at[j] * m + picks[0].at[i]; };

    const mxClassID cls = mxGetClassID(v);
    if (cls == mxCELL_CLASS) {
        ArrayPtr out(standin::create_cell(rm, rn));
        for (size_t j = 0; j < rn; ++j)
            for (size_t i = 0; i < rm; ++i) {
                const mxArray* element = mxGetCell_730(v, source(i, j));
                // Duplicated because v keeps its elements and a repeated subscript may select one
                // twice. An unset cell stays unset.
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
    // Selecting only the 3 from [1+2i 3] therefore gives a real array.
    return Value(drop_zero_imaginary(std::move(out)));
}

}  // namespace mexhost
