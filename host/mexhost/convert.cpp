// The evaluator's class conversions: the casts, and the element
// conversions that arithmetic and the array makers use.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "classes.h"
#include "eval_detail.h"

namespace mexhost {

using namespace detail;

namespace {

// Round half away from zero, saturate, NaN to 0.
template <class T>
T int_from_double(double v)
{
    using L = std::numeric_limits<T>;
    // NaN goes first because both bound tests below are false for it, and casting it to an integer
    // is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // Both tests include the bound itself: the largest int64 becomes 2^63 as a double, one more
    // than the type holds, so r = 2^63 has to stop here and not reach the cast. For int8, 127.5
    // rounds to 128 and gives 127.
    if (r <= static_cast<double>(L::min())) return L::min();
    if (r >= static_cast<double>(L::max())) return L::max();
    return static_cast<T>(r);
}

// Saturates to T without passing through double: 300 gives 127 as int8 and 255 as uint8.
template <class T>
T int_from_i64(int64_t v)
{
    using L = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<int64_t>(L::min())) return L::min();
        if (v > static_cast<int64_t>(L::max())) return L::max();
    } else {
        // Negative values leave before the unsigned comparison, where -1 would turn into 2^64 - 1
        // and give the largest T instead of 0.
        if (v < 0) return 0;
        if (static_cast<uint64_t>(v) > static_cast<uint64_t>(L::max())) return L::max();
    }
    return static_cast<T>(v);
}

template <class T>
T int_from_u64(uint64_t v)
{
    using L = std::numeric_limits<T>;
    // An unsigned v needs no lower bound, and uint64 holds the maximum of every integer class, so
    // this comparison is exact.
    if (v > static_cast<uint64_t>(L::max())) return L::max();
    return static_cast<T>(v);
}

struct NamedClass {
    const char* name;
    mxClassID cls;
};

// char and cell are not listed, so class_by_name returns false for them.
const NamedClass CLASSES[] = {
    {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"int8", mxINT8_CLASS},   {"uint8", mxUINT8_CLASS},
    {"int16", mxINT16_CLASS},   {"uint16", mxUINT16_CLASS}, {"int32", mxINT32_CLASS}, {"uint32", mxUINT32_CLASS},
    {"int64", mxINT64_CLASS},   {"uint64", mxUINT64_CLASS}, {"logical", mxLOGICAL_CLASS},
};

}  // namespace

namespace detail {

// The nearest single, with overflow to infinity stated rather than left to
// the conversion.
float to_single(double v)
{
    // Halfway between the largest single and 2^128: from here on, rounding
    // goes to infinity.
    const double limit = 0x1.ffffffp+127;
    // The limit itself counts as overflow, since a tie rounds to even. NaN fails both tests and
    // stays NaN through the cast.
    if (v >= limit) return std::numeric_limits<float>::infinity();
    if (v <= -limit) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Stores v by the rules of class c: 2.5 becomes 3 in an int8, 70000 becomes 65535 in a char. NaN
// would become true in a logical, which is why convert refuses it beforehand.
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

// Gives 0 for a class that is not a signed integer, so callers test is_signed_int_class first and
// use read_u64 for the unsigned ones.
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

// Narrows as it stores: int8 100 + 100 arrives from arithmetic as 200 and is kept as 127. For a
// class that is not an integer nothing is written.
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

// The match is exact, case included, and cls is left untouched when the result is false.
bool class_by_name(const std::string& name, mxClassID& cls)
{
    for (const NamedClass& c : CLASSES)
        if (name == c.name) {
            cls = c.cls;
            return true;
        }
    return false;
}

}  // namespace detail

// Unary plus and minus use this for logical and char operands, after check_operand has refused
// cells and sparse arrays.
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

Value Evaluator::convert(Value v, mxClassID to, size_t at)
{
    const mxArray* a = v.get();
    const mxClassID from = mxGetClassID(a);
    const char* to_name = standin::class_name(to);
    if (from == mxCELL_CLASS) fail(at, std::string("cannot convert a cell array to ") + to_name);
    // Comes before the sparse test, so a sparse double converted to double passes through as it
    // is.
    if (from == to) return v;
    if (mxIsSparse(a)) fail(at, std::string("cannot convert a sparse array to ") + to_name);
    const size_t count = count_of(a);
    if (to == mxLOGICAL_CLASS) {
        if (from == mxCHAR_CLASS) fail(at, "Conversion to logical from char is not possible.");
        if (mxIsComplex(a)) fail(at, "Complex values cannot be converted to logicals.");
        for (size_t i = 0; i < count; ++i)
            if (std::isnan(element_value(re_of(a), from, i))) fail(at, "NaN's cannot be converted to logicals.");
    }
    // Set before the allocation, so that guarded places an out-of-memory fault at this conversion.
    where_ = at;
    ArrayPtr out = new_array(to, rows_of(a), cols_of(a), mxIsComplex(a));
    for (int part = 0; part < (mxIsComplex(a) ? 2 : 1); ++part) {
        const void* src = part ? im_of(a) : re_of(a);
        void* dst = part ? im_of(out.get()) : re_of(out.get());
        for (size_t i = 0; i < count; ++i) {
            // Between integer classes the value travels in 64 bits: int64 2^53 + 1 reaches uint64
            // intact, where a double would drop its last unit.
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

}  // namespace mexhost
