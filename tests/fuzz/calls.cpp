/*
 * Draws one plug-in call from a stream of choices, makes it through a loader and compares the
 * outcome with a prediction worked out here. make_call fixes the name, the output count and the
 * inputs. run_and_check then makes the call twice: check_model holds the first outcome against
 * what model predicts, and the second must repeat the first. The number of live arrays, read
 * before and after, shows whether a call leaks. A disagreement ends in fault, which prints the
 * call and aborts, so print_summary is reached with none found.
 */
#include "calls.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "arrays.h"
#include "bitrev_reference.h"
#include "bits.h"
#include "fisher_z.h"
#include "lanczos_beta_front.h"
#include "lanczos_log_gamma.h"
#include "lentz_beta_cf.h"
#include "rational_t_tail.h"
#include "series_stats.h"
#include "t_of_correlation.h"

namespace fuzz {

using standin::ArrayPtr;

// n must not be zero, since it divides. One byte decides any range up to 256, which keeps most
// choices to a single input byte; larger ranges take eight. The remainder leans slightly towards
// low results: for n = 6, 256 = 42 * 6 + 4, so 0 to 3 come from 43 byte values each and 4 and 5
// from 42.
uint64_t ByteChoices::below(uint64_t n)
{
    if (n <= 256) return byte() % n;
    return word() % n;
}

// The first byte drawn ends up most significant: the bytes 01, 02, ... 08 give 0x0102030405060708.
// The order is part of how a byte string maps to a call.
uint64_t ByteChoices::word()
{
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | byte();
    return w;
}

// One SplitMix64 step: the state moves by an odd constant, so it passes through all 2^64 values
// before repeating, and the two multiply-and-shift rounds mix the copy in z without touching the
// state.
uint64_t SeededChoices::word()
{
    uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

namespace {

using support::from_bits;
using support::ref_bit_length;
using support::ref_row;

struct Plugin {
    const char* name;
    int nrhs;     // the count it takes (bitrevOrder: 1 or 2)
    int outputs;  // the slots it fills when asked
};

// The order matters to make_call, whose index arithmetic singles out entry 4 as the one drawn half
// as often. A row added or moved here needs that formula and its range of 13 changed with it.
const Plugin PLUGINS[] = {
    {"pairstat", 3, 1}, {"tailt", 2, 1},   {"lanczoslog", 1, 1}, {"frontfactor", 3, 1},
    {"contfrac", 3, 1}, {"rsignif", 3, 2}, {"bitrevOrder", 1, 1},
};

// Values where arithmetic and conversions have their edges.
const uint64_t SPECIAL_BITS[] = {
    0x0000000000000000u,  // +0
    0x8000000000000000u,  // -0
    0x3ff0000000000000u,  // 1
    0xbff0000000000000u,  // -1
    0x3fe0000000000000u,  // 0.5
    0x4000000000000000u,  // 2
    0x4008000000000000u,  // 3
    0x4024000000000000u,  // 10
    0x7ff0000000000000u,  // +Inf
    0xfff0000000000000u,  // -Inf
    0x7ff8000000000000u,  // quiet NaN
    0xfff8000000000000u,  // negative quiet NaN
    0x7ff0000000000001u,  // signalling NaN
    0x7ff8dead0000beefu,  // NaN with a payload
    0x0000000000000001u,  // smallest subnormal
    0x000fffffffffffffu,  // largest subnormal
    0x0010000000000000u,  // smallest normal
    0x7fefffffffffffffu,  // largest finite
    0x3cb0000000000000u,  // 2^-52
    0x3fefffffffffffffu,  // 1 - 2^-53
    0x3ff0000000000001u,  // 1 + 2^-52
    0x7e37e43c8800759cu,  // 1e300
    0xbfe0000000000000u,  // -0.5
    0x4007333333333333u,  // 2.9
};

double special(Choices& c)
{
    return from_bits(SPECIAL_BITS[c.below(sizeof SPECIAL_BITS / sizeof SPECIAL_BITS[0])]);
}

// 2^k - 1, 2^k or 2^k + 1 (the neighbours vanish past 2^53), either sign.
double power_neighbour(Choices& c, int lo, int hi)
{
    // Both ends are included: lo = 0 and hi = 64 give 65 exponents.
    const int k = lo + static_cast<int>(c.below(static_cast<uint64_t>(hi - lo + 1)));
    // The draw becomes an int before 1 is taken off, so that 0 gives -1; subtracting from the
    // unsigned result would wrap to a huge number.
    const double v = std::ldexp(1.0, k) + static_cast<double>(static_cast<int>(c.below(3)) - 1);
    return c.below(8) == 0 ? -v : v;
}

double value(Choices& c)
{
    // The cases mix edge values, whole numbers from -3 to 40, neighbours of powers of two, raw bit
    // patterns (NaN and infinities among them), fractions in [-1, 1) and eighths from -2 to 2.
    // Small and in-range numbers are needed beside the extremes, as degrees of freedom,
    // correlations and shape parameters would otherwise rarely be plausible.
    switch (c.below(6)) {
    case 0: return special(c);
    case 1: return static_cast<double>(static_cast<int>(c.below(44)) - 3);
    case 2: return power_neighbour(c, 0, 64);
    case 3: return from_bits(c.word());
    // The shift leaves 53 bits, in [0, 2^53). Taking off 2^52 centres them and the scale gives
    // [-1, 1) in steps of 2^-52, each one exact in a double: a shifted word of 0 gives -1 and 2^52
    // gives 0.
    case 4: return static_cast<double>(static_cast<int64_t>(c.word() >> 11) - (int64_t{1} << 52)) * 0x1p-52;
    default: return static_cast<double>(static_cast<int>(c.below(33)) - 16) / 8;
    }
}

// Bases: mostly small, some of every bit length, some no host can hold.
double base_value(Choices& c)
{
    static const int large_k[] = {16, 20, 30, 40, 52, 53, 59, 60, 61, 62, 63, 64};
    switch (c.below(6)) {
    case 0: case 1: return static_cast<double>(c.below(41));
    case 2: return power_neighbour(c, 0, 12);
    case 3: {
        const int k = large_k[c.below(sizeof large_k / sizeof large_k[0])];
        // Past 2^53 a step of 1 is lost to rounding, so the step grows with the power. For k = 60
        // it is 2^7 = 128, the gap between doubles just below 2^60, and 2^60 - 128 is a distinct
        // base next to the limit on row values.
        return std::ldexp(1.0, k) + static_cast<double>(static_cast<int>(c.below(3)) - 1) * (k > 53 ? std::ldexp(1.0, k - 53) : 1);
    }
    case 4: return special(c);
    default: return value(c);
    }
}

struct Shape {
    size_t m, n;
};

Shape shape(Choices& c)
{
    static const Shape shapes[] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {0, 3},
                                   {1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 3}, {3, 2}, {1, 5}, {4, 4}};
    // 18 is the 16 table entries plus the two long shapes below, a row and a column of 1 to 40
    // elements. Change it together with the table: a smaller table would be read past its end.
    // Four of the entries are 1-by-1 and four are empty, which sets how often each occurs.
    const uint64_t i = c.below(18);
    if (i == 16) return {1, 1 + c.below(40)};
    if (i == 17) return {1 + c.below(40), 1};
    return shapes[i];
}

// KINDS must stay last, because it serves as the number of kinds in the draws below.
enum Kind { REAL, COMPLEX, SINGLE, INTEGER, LOGICAL, CHAR, CELL, SPARSE, SPARSE_LOGICAL, SPARSE_COMPLEX, KINDS };

mxArray* make_array(Choices& c, Kind kind, Shape s, bool bases, int depth);

// The caller owns the array returned. `bases` steers the real parts alone; about a third of the
// imaginary parts are forced to zero, so a complex array can also hold elements that are real in
// value.
mxArray* doubles(Choices& c, Shape s, bool complex, bool bases)
{
    mxArray* a = standin::create_numeric(mxDOUBLE_CLASS, s.m, s.n, complex);
    for (size_t i = 0; i < s.m * s.n; ++i) {
        mxGetPr(a)[i] = bases ? base_value(c) : value(c);
        if (complex) mxGetPi(a)[i] = c.below(3) == 0 ? 0.0 : value(c);
    }
    return a;
}

// Builds an array of the kind asked for, owned by the caller. `depth` counts the cell arrays
// around this one and stops the recursion: from depth 2 on, a cell is filled with real doubles, so
// a call with depth 0 nests cells at most three deep.
mxArray* make_array(Choices& c, Kind kind, Shape s, bool bases, int depth)
{
    switch (kind) {
    case REAL: return doubles(c, s, false, bases);
    case COMPLEX: return doubles(c, s, true, bases);
    case SINGLE: {
        mxArray* a = standin::create_numeric(mxSINGLE_CLASS, s.m, s.n, false);
        for (size_t i = 0; i < s.m * s.n; ++i) static_cast<float*>(mxGetData(a))[i] = static_cast<float>(value(c));
        return a;
    }
    case INTEGER: {
        static const mxClassID ints[] = {mxINT8_CLASS,  mxUINT8_CLASS,  mxINT16_CLASS, mxUINT16_CLASS,
                                         mxINT32_CLASS, mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS};
        const mxClassID cls = ints[c.below(8)];
        mxArray* a = standin::create_numeric(cls, s.m, s.n, false);
        const size_t size = standin::element_size(cls);
        for (size_t i = 0; i < s.m * s.n; ++i) {
            // Half of the elements are 0 to 7 and half are full random words, of which the
            // narrower classes keep the low bytes: 0x1234 stored as an 8-bit integer is 0x34.
            const uint64_t w = c.below(2) ? c.below(8) : c.word();
            std::memcpy(static_cast<char*>(mxGetData(a)) + i * size, &w, size);  // little-endian: the low bytes
        }
        return a;
    }
    case LOGICAL: {
        mxArray* a = standin::create_numeric(mxLOGICAL_CLASS, s.m, s.n, false);
        for (size_t i = 0; i < s.m * s.n; ++i) static_cast<uint8_t*>(mxGetData(a))[i] = static_cast<uint8_t>(c.below(2));
        return a;
    }
    case CHAR: {
        // The result is one row of m * n printable ASCII characters (codes 32 to 126), whatever
        // the two sides of the shape were.
        std::string text;
        for (size_t i = 0; i < s.m * s.n; ++i) text.push_back(static_cast<char>(32 + c.below(95)));
        return support::char_row(text);
    }
    case CELL: {
        mxArray* a = standin::create_cell(s.m, s.n);
        for (size_t i = 0; i < s.m * s.n; ++i) {
            // A quarter of the cells are left unset, so readers of a cell array meet null
            // elements; describe_array and run_once both allow for them.
            if (c.below(4) == 0) continue;
            const Kind inner = depth < 2 ? static_cast<Kind>(c.below(KINDS)) : REAL;
            mxSetCell_730(a, i, make_array(c, inner, shape(c), bases, depth + 1));
        }
        return a;
    }
    case SPARSE: case SPARSE_LOGICAL: case SPARSE_COMPLEX: {
        // The sparse array is made from a full one that this ArrayPtr frees on leaving the block.
        // About half of the real parts are zeroed first to give the sparse form something to drop.
        // The logical case skips that step: its elements are single bytes, not doubles, and are
        // already zero about half the time.
        const ArrayPtr full(kind == SPARSE_LOGICAL ? make_array(c, LOGICAL, s, false, depth)
                                                   : doubles(c, s, kind == SPARSE_COMPLEX, bases));
        if (kind != SPARSE_LOGICAL)
            for (size_t i = 0; i < s.m * s.n; ++i)
                if (c.below(2)) mxGetPr(full.get())[i] = 0;
        return standin::create_sparse(full.get());
    }
    default: return doubles(c, s, false, bases);
    }
}

// Mostly real doubles, so that calls get past the checks.
Kind input_kind(Choices& c)
{
    // Of 40 equally likely draws the first 30 are REAL and the other ten give each kind once, REAL
    // among them, so 31 in 40 inputs are real doubles.
    const uint64_t i = c.below(4 * KINDS);
    return i < 3 * KINDS ? REAL : static_cast<Kind>(i - 3 * KINDS);
}

mxArray* row_of(const std::vector<double>& v)
{
    mxArray* a = standin::create_numeric(mxDOUBLE_CLASS, 1, v.size(), false);
    for (size_t i = 0; i < v.size(); ++i) mxGetPr(a)[i] = v[i];
    return a;
}

// A permutation table: cells of full permutations, short, broken or missing
// ones, and now and then no cell array at all.
mxArray* table(Choices& c)
{
    if (c.below(8) == 0) return make_array(c, static_cast<Kind>(c.below(KINDS)), shape(c), false, 0);
    // The lengths around 64 are there because bitrev_model looks up a cell by the bit length of
    // the base less one, an index that can reach 63: a table of 63 cells just misses it and one of
    // 64 just has it.
    static const size_t lengths[] = {0, 1, 2, 3, 4, 5, 8, 12, 63, 64, 65};
    const size_t count = lengths[c.below(sizeof lengths / sizeof lengths[0])];
    mxArray* t = c.below(6) == 0 ? standin::create_cell(count, 1) : standin::create_cell(1, count);
    for (size_t i = 0; i < count; ++i) {
        switch (c.below(8)) {
        case 0: break;  // an empty cell
        case 1: case 2: case 3:
            // Cell i holds the permutation of 2^(i + 1) values, the place bitrev_model reads it
            // from. Stopping at i = 11 keeps the largest at 4096 values; later cells would double
            // in size each time, so they get a short row instead.
            if (i < 12) {
                mxSetCell_730(t, i, row_of(ref_row(uint64_t{1} << (i + 1))));
                break;
            }
            [[fallthrough]];
        case 4: {
            std::vector<double> v;
            // Up to 11 entries, about three quarters of them whole numbers from 0 to 15 and the
            // rest arbitrary, so rows come out with repeats, gaps, negative numbers, fractions or
            // NaN.
            for (uint64_t j = 0, e = c.below(12); j < e; ++j) v.push_back(c.below(4) ? static_cast<double>(c.below(16)) : value(c));
            mxSetCell_730(t, i, row_of(v));
            break;
        }
        default:
            mxSetCell_730(t, i, make_array(c, static_cast<Kind>(c.below(KINDS)), shape(c), false, 1));
        }
    }
    return t;
}

}  // namespace

// Every decision draws from c in turn, so adding, removing or reordering a draw, even inside a
// condition that short-circuits, changes which call a given seed or byte string produces from
// there on. In the loop the shape is set in steps and a later step overrides an earlier one.
Call make_call(Choices& c)
{
    Call call;
    // contfrac half as often: a call that does not converge takes 2^22 steps.
    const uint64_t pick = c.below(13);
    // Picks 0 to 11 halve to 0 to 5, and those from 4 up move on by one to skip entry 4; pick 12
    // alone gives that entry. So pick 7 gives 3, pick 8 gives 5, pick 11 gives 6, and each of the
    // other plug-ins has two picks of the 13.
    const Plugin& p = PLUGINS[pick < 12 ? pick / 2 + (pick / 2 >= 4) : 4];
    call.name = p.name;
    // First any count from -1 to 4, then in two cases out of three a count the plug-in can fill.
    // What remains exercises the host's answer to unassigned outputs.
    call.nlhs = static_cast<int>(c.below(6)) - 1;
    if (c.below(3)) call.nlhs = p.outputs == 2 ? 1 + static_cast<int>(c.below(2)) : 1;
    int nrhs = p.nrhs;
    if (call.name == "bitrevOrder") nrhs = 1 + static_cast<int>(c.below(2));
    // One call in six gets 0 to 5 inputs whatever the plug-in takes, to reach the input-count
    // errors.
    if (c.below(6) == 0) nrhs = static_cast<int>(c.below(6));
    const bool bits = call.name == "bitrevOrder";
    for (int i = 0; i < nrhs; ++i) {
        if (bits && i == 1 && c.below(6)) {
            call.inputs.emplace_back(table(c));
            continue;
        }
        // Mostly one element or a row, so that calls get past the checks.
        Shape s = c.below(3) ? Shape{1, 1} : shape(c);
        // pairstat's two series mostly of one length.
        if (call.name == "pairstat" && i == 1 && c.below(4)) {
            // inputs[0] exists here because i is 1. The next step may still replace this shape
            // with a fresh row, in which case the lengths usually differ and the mismatch error is
            // reached.
            s.m = mxGetM(call.inputs[0].get());
            s.n = mxGetN(call.inputs[0].get());
        }
        if (call.name == "pairstat" && i < 2 && c.below(3) == 0) s = {1, 2 + c.below(30)};
        // The elementwise plug-ins' arguments mostly of the first one's size
        // or scalars, so that calls get past the size check.
        if (call.name != "pairstat" && !bits && i > 0 && c.below(3) == 0) {
            s.m = mxGetM(call.inputs[0].get());
            s.n = mxGetN(call.inputs[0].get());
        }
        // The two-input form accepts exactly one base, so without this step many of these calls
        // would stop at that check before the table is looked at.
        if (bits && i == 0 && nrhs == 2 && c.below(4)) s = {1, 1};
        call.inputs.emplace_back(make_array(c, input_kind(c), s, bits && i == 0, 0));
    }
    return call;
}

namespace {

// Bits rather than decimal digits, so that a report tells -0 from 0 and one NaN from another and
// the input can be rebuilt exactly.
std::string hex(double v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, support::bits(v));
    return text;
}

// Cell arrays recurse, and a null element prints as "-". Lists are cut at 70 cells, enough for the
// longest generated table of 65, and at 40 doubles; the size printed in front still gives the true
// count. Sparse arrays and other classes show class and size without values.
std::string describe_array(const mxArray* a)
{
    if (!a) return "-";
    std::string s = standin::class_name(mxGetClassID(a));
    if (mxIsSparse(a)) s = "sparse " + s;
    if (mxIsComplex(a)) s = "complex " + s;
    s += " " + std::to_string(mxGetM(a)) + "x" + std::to_string(mxGetN(a));
    const size_t count = mxGetNumberOfElements(a);
    if (mxIsCell(a)) {
        s += " {";
        for (size_t i = 0; i < count && i < 70; ++i) s += (i ? ", " : "") + describe_array(mxGetCell_730(a, i));
        return s + "}";
    }
    if (mxGetClassID(a) == mxDOUBLE_CLASS && !mxIsSparse(a)) {
        s += " [";
        for (size_t i = 0; i < count && i < 40; ++i) {
            s += (i ? " " : "") + hex(mxGetPr(a)[i]);
            if (mxIsComplex(a)) s += "+" + hex(mxGetPi(a)[i]) + "i";
        }
        s += "]";
    }
    return s;
}

}  // namespace

std::string describe(const Call& call)
{
    std::string s = call.name + " nlhs " + std::to_string(call.nlhs) + " (";
    for (size_t i = 0; i < call.inputs.size(); ++i) s += (i ? ", " : "") + describe_array(call.inputs[i].get());
    return s + ")";
}

// --- the model ---------------------------------------------------------------

namespace {

constexpr uint64_t MAX_ROW_VALUES = (uint64_t{1} << 60) - 1;

// Truncation toward zero, saturated as a double converts to uint64.
uint64_t ref_base(double v)
{
    // The range tests come before the cast because converting an out-of-range double to an integer
    // is undefined in C++. What is left truncates: 2.9 gives 2, and -0.5 gives 0.
    if (std::isnan(v) || v <= -1.0) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return v <= 0 ? 0 : static_cast<uint64_t>(v);
}

// How the message names a base: a whole number below 2^64 in full, Inf, or
// the fewest significant digits that give the double back.
std::string given_base(double v)
{
    // bitrev_model asks for this text when a base has just exceeded the room left, so v is at
    // least 1 and not NaN, which the cast below relies on. 1e300 is past 2^64 and comes out as
    // 1e+300 after one digit; 17 digits are enough for any double to read back unchanged.
    if (std::isinf(v)) return "Inf";
    if (v < 18446744073709551616.0 && v == std::floor(v)) return std::to_string(static_cast<uint64_t>(v));
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// What a call should lead to. `filled` matters when no error is predicted: asking for more outputs
// than that turns a normal return into the host's unassigned-outputs error. `outputs` stays empty
// until model is asked to build.
struct Expected {
    enum Kind { OUTPUTS, ERROR, HOST_FAULT, MAYBE_OUT_OF_MEMORY } kind = OUTPUTS;
    std::string text;        // ERROR: the message (a prefix when prefix is set)
    bool prefix = false;
    std::string identifier;  // ERROR, HOST_FAULT
    int filled = 1;          // output slots the plug-in fills on a normal return
    std::vector<ArrayPtr> outputs;
};

Expected error(const std::string& text, const std::string& identifier = "")
{
    Expected e;
    e.kind = Expected::ERROR;
    e.text = text;
    e.identifier = identifier;
    return e;
}

// The empty text tells check_model to compare the identifier and leave the message alone.
Expected identified(const std::string& cls)
{
    return error("", "numtbx:lowdiscset:" + cls);
}

bool real_full_double(const mxArray* a)
{
    return mxGetClassID(a) == mxDOUBLE_CLASS && !mxIsSparse(a) && !mxIsComplex(a);
}

bool empty(const mxArray* a)
{
    return mxGetNumberOfElements(a) == 0;
}

double first(const mxArray* a)
{
    return mxGetPr(a)[0];
}

const char* const NOT_REAL[] = {
    "The first input is not a real full double array!",
    "The second input is not a real full double array!",
    "The third input is not a real full double array!",
};

// The checks every numeric plug-in makes, in its order: the count, each
// input's emptiness, then each input's class; the errors are identified
// numtbx:NAME:ID. Returns true when they pass.
bool numeric_checks(const std::string& name, const std::vector<const mxArray*>& in, int count, const char* count_text,
                    const std::vector<const char*>& empty_texts, bool same_length, Expected& e)
{
    // Each check relies on the ones before it. The count makes the indexing of `in` and
    // `empty_texts` valid, and NOT_REAL has three entries, so `count` can be at most 3. Callers
    // may read elements as real doubles once this returns true.
    const std::string id = "numtbx:" + name + ":";
    if (static_cast<int>(in.size()) != count) {
        e = error(count_text, id + "NumInputs");
        return false;
    }
    for (size_t i = 0; i < in.size(); ++i)
        if (empty(in[i])) {
            e = error(empty_texts[i], id + "EmptyInput");
            return false;
        }
    // This compares element counts, so a row and a column of equal length pass. It precedes the
    // class check: a sparse series of the wrong length is reported as a length mismatch.
    if (same_length && mxGetNumberOfElements(in[0]) != mxGetNumberOfElements(in[1])) {
        e = error("Two inputs should have the same length!", id + "LengthMismatch");
        return false;
    }
    for (size_t i = 0; i < in.size(); ++i)
        if (!real_full_double(in[i])) {
            e = error(NOT_REAL[i], id + "NotRealDouble");
            return false;
        }
    return true;
}

// The elementwise rule: the inputs that are not scalars have one size, which
// the outputs take (that of the first non-scalar, else 1-by-1).
bool common_shape(const std::string& name, const std::vector<const mxArray*>& in, size_t& m, size_t& n, Expected& e)
{
    m = n = 1;
    bool found = false;
    for (const mxArray* a : in) {
        if (mxGetNumberOfElements(a) == 1) continue;
        if (!found) {
            m = mxGetM(a);
            n = mxGetN(a);
            found = true;
        } else if (mxGetM(a) != m || mxGetN(a) != n) {
            // Equal element counts do not help here: a 1-by-3 with a 3-by-1 is a mismatch, while a
            // 1-by-1 beside either is skipped.
            e = error("The inputs that are not scalars must have one size.", "numtbx:" + name + ":SizeMismatch");
            return false;
        }
    }
    return true;
}

// Element i of an input under the elementwise rule: a scalar repeats.
double element(const mxArray* a, size_t i)
{
    return mxGetPr(a)[mxGetNumberOfElements(a) == 1 ? 0 : i];
}

// The outputs of an elementwise plug-in, each element from `f` on the
// elements of the inputs.
template <class F>
ArrayPtr elementwise(const std::vector<const mxArray*>& in, size_t m, size_t n, F f)
{
    // m and n must come from common_shape on the same inputs; with a larger size, element would
    // read past the end of a non-scalar input.
    ArrayPtr out(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    std::vector<double> args(in.size());
    for (size_t i = 0; i < m * n; ++i) {
        for (size_t k = 0; k < in.size(); ++k) args[k] = element(in[k], i);
        mxGetPr(out.get())[i] = f(args);
    }
    return out;
}

// One input asks for a cell array with a row per base; two ask for a single row picked from a
// stored table. Without `build` the one-input form stops once the kind of outcome is known, so a
// huge base costs no memory here.
Expected bitrev_model(const std::vector<const mxArray*>& in, bool build)
{
    if (in.empty() || in.size() > 2) return identified("NumInputsBitrevOrder");
    if (!real_full_double(in[0])) return identified("BasesNotRealDouble");
    const size_t n = mxGetNumberOfElements(in[0]);
    const double* bases = mxGetPr(in[0]);
    Expected e;
    if (in.size() == 1) {
        uint64_t total = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t b = ref_base(bases[i]);
            // Written as a subtraction so that it cannot overflow: total never exceeds the limit.
            // With bases 2^60 - 1 and 1, the first uses all the room, the second finds 0 left, and
            // the message names element 2.
            if (b > MAX_ROW_VALUES - total) {
                e = identified("BaseTooLarge");
                e.text = "Base " + given_base(bases[i]) + " (element " + std::to_string(i + 1) + " of input 1)";
                e.prefix = true;
                return e;
            }
            total += b;
        }
        // Rows of up to 128 MB in all fit the 256 MB limit; past 256 MB they
        // cannot; in between the host's own costs decide.
        if (total > (MEMORY_LIMIT / 8)) {
            // Each value takes 8 bytes, so this many values alone exceed the limit. The next test,
            // at half as many, marks the range where either outcome is accepted.
            e.kind = Expected::HOST_FAULT;
            e.identifier = "mexhost:outOfMemory";
            return e;
        }
        if (total > MEMORY_LIMIT / 16) e.kind = Expected::MAYBE_OUT_OF_MEMORY;
        if (!build) return e;
        ArrayPtr cells(standin::create_cell(1, n));
        for (size_t i = 0; i < n; ++i) mxSetCell_730(cells.get(), i, row_of(ref_row(ref_base(bases[i]))));
        e.outputs.push_back(std::move(cells));
        return e;
    }
    if (n != 1) return identified("OnlyOneBasePerm");
    const uint64_t b = ref_base(bases[0]);
    // For base 5, b - 1 = 4 has bit length 3, so the index is 2, the cell for 2^3 = 8 values. An
    // exact power such as 8 uses the same cell, because 7 has bit length 3 too; without the - 1 it
    // would move to the next one.
    const uint64_t index = static_cast<uint64_t>(ref_bit_length(b - 1)) - 1;
    const mxArray* t = in[1];
    const mxArray* stored = nullptr;
    if (mxIsCell(t) && index < mxGetNumberOfElements(t)) stored = mxGetCell_730(t, index);
    if (!stored || !real_full_double(stored)) return identified("NoPermDataForBase");
    const double limit = static_cast<double>(b);
    // Keeps the stored order and drops entries not below the base, up to b of them. A stored 0 4 2
    // 6 1 5 3 7 with base 5 gives 0 4 2 1 3. A NaN fails the comparison and is dropped; too few
    // survivors count as missing data.
    std::vector<double> row;
    for (size_t i = 0, e2 = mxGetNumberOfElements(stored); i < e2 && row.size() < b; ++i)
        if (mxGetPr(stored)[i] < limit) row.push_back(mxGetPr(stored)[i]);
    if (row.size() < b) return identified("NoPermDataForBase");
    e.outputs.emplace_back(row_of(row));
    return e;
}

// What the call must give; its outputs only when `build` is set.
Expected model(const Call& call, bool build)
{
    // With `build` false, the answer holds the predicted kind, error and slot count but no numeric
    // outputs. In each elementwise branch the tests chain with ||: the first failing check has
    // already written its error into e, and a call that passes them all goes on to compute when
    // `build` is set.
    std::vector<const mxArray*> in;
    for (const ArrayPtr& a : call.inputs) in.push_back(a.get());
    Expected e;
    if (call.name == "bitrevOrder") return bitrev_model(in, build);
    if (call.name == "rsignif" && call.nlhs >= 2) e.filled = 2;
    if (call.name == "pairstat") {
        if (!numeric_checks(call.name, in, 3, "Three input!",
                            {"The first is empty!", "The second is empty!", "The third is empty!"}, true, e))
            return e;
        if (!build) return e;
        const SeriesStats s = series_stats(mxGetPr(in[0]), mxGetPr(in[1]), mxGetNumberOfElements(in[0]), first(in[2]));
        ArrayPtr row(standin::create_numeric(mxDOUBLE_CLASS, 1, 3, false));
        mxGetPr(row.get())[0] = s.r;
        mxGetPr(row.get())[1] = s.z;
        mxGetPr(row.get())[2] = s.t;
        e.outputs.push_back(std::move(row));
        return e;
    }
    using Args = const std::vector<double>&;
    size_t m = 1, n = 1;
    if (call.name == "tailt") {
        if (!numeric_checks(call.name, in, 2, "Two inputs!", {"t is empty!", "df is empty!"}, false, e) ||
            !common_shape(call.name, in, m, n, e) || !build)
            return e;
        e.outputs.push_back(elementwise(in, m, n, [](Args v) { return rational_t_tail(v[0], v[1]); }));
    } else if (call.name == "lanczoslog") {
        if (!numeric_checks(call.name, in, 1, "Only input!", {"The first time series is empty!"}, false, e) ||
            !common_shape(call.name, in, m, n, e) || !build)
            return e;
        e.outputs.push_back(elementwise(in, m, n, [](Args v) { return lanczos_log_gamma(v[0]); }));
    } else if (call.name == "frontfactor") {
        // These texts are compared with the plug-in's message letter for letter, so their
        // spelling, "thrid" included, has to match what it prints.
        if (!numeric_checks(call.name, in, 3, "Three input!",
                            {"The first input is empty!", "The second input is empty!", "The thrid input is empty!"}, false, e) ||
            !common_shape(call.name, in, m, n, e) || !build)
            return e;
        e.outputs.push_back(elementwise(in, m, n, [](Args v) { return lanczos_beta_front(v[0], v[1], v[2]); }));
    } else if (call.name == "contfrac") {
        if (!numeric_checks(call.name, in, 3, "Three input!",
                            {"The first input is empty!", "The second input is empty!", "The third input is empty!"}, false, e) ||
            !common_shape(call.name, in, m, n, e) || !build)
            return e;
        e.outputs.push_back(elementwise(in, m, n, [](Args v) { return lentz_beta_cf(v[0], v[1], v[2]); }));
    } else if (call.name == "rsignif") {
        if (!numeric_checks(call.name, in, 3, "You have to input three parameters!", {"r is empty!", "df is empty!", "tiny is empty!"},
                            false, e) ||
            !common_shape(call.name, in, m, n, e) || !build)
            return e;
        e.outputs.push_back(elementwise(in, m, n, [](Args v) { return t_of_correlation(v[0], v[1], v[2]); }));
        if (call.nlhs >= 2) e.outputs.push_back(elementwise(in, m, n, [](Args v) { return fisher_z(v[0], v[2]); }));
    }
    return e;
}

// Equal as the model sees it: same shape, cells equal in turn, doubles of
// the same bits or both NaN. Which operand's NaN payload an operation passes
// on is the compiler's choice of instruction, not the written arithmetic.
bool model_equal(const mxArray* got, const mxArray* want)
{
    // An unset cell matches another unset cell and nothing else. Below, numbers are compared by
    // bits, so 0 and -0 differ, which == would let pass.
    if (!got || !want) return got == want;
    if (mxIsCell(want)) {
        if (!mxIsCell(got) || mxGetM(got) != mxGetM(want) || mxGetN(got) != mxGetN(want)) return false;
        for (size_t i = 0; i < mxGetNumberOfElements(want); ++i)
            if (!model_equal(mxGetCell_730(got, i), mxGetCell_730(want, i))) return false;
        return true;
    }
    if (!real_full_double(got) || mxGetM(got) != mxGetM(want) || mxGetN(got) != mxGetN(want)) return false;
    for (size_t i = 0; i < mxGetNumberOfElements(want); ++i) {
        const double g = mxGetPr(got)[i], w = mxGetPr(want)[i];
        if (support::bits(g) != support::bits(w) && !(std::isnan(g) && std::isnan(w))) return false;
    }
    return true;
}

struct Seen {
    bool ok;
    std::string message, identifier;
    bool host_fault;
    std::vector<ArrayPtr> outputs;
};

[[noreturn]] void fault(const Call& call, const std::string& what)
{
    // Flushed before the abort, which does not promise to write out buffered output.
    std::fprintf(stderr, "FAULT in %s\n  %s\n", describe(call).c_str(), what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Makes the call once and checks what holds for any plug-in: no array leaked, inputs unchanged,
// nothing returned along with an error. Whether the answer is right is left to check_model.
Seen run_once(standin::Loader& loader, const Call& call)
{
    std::vector<const mxArray*> in;
    std::vector<ArrayPtr> copies;
    for (const ArrayPtr& a : call.inputs) {
        in.push_back(a.get());
        copies.emplace_back(standin::duplicate(a.get()));
    }
    // Read after the copies are made, so that they belong to the baseline and the growth measured
    // below is due to the call alone.
    const size_t live = standin::live_arrays();
    standin::CallOutcome o = loader.call(call.name, call.nlhs, in);
    Seen seen{o.ok, o.message, o.identifier, o.host_fault, {}};
    if (o.ok && o.arrays_created != o.arrays_returned)
        fault(call, std::to_string(o.arrays_created) + " arrays created, " + std::to_string(o.arrays_returned) + " returned");
    // Host faults are exempt, as an out-of-memory stop can come after some arrays have been made.
    if (!o.ok && !o.host_fault && o.arrays_created != 0)
        fault(call, std::to_string(o.arrays_created) + " arrays created before the error exit \"" + o.message + "\"");
    if (!o.ok && !o.outputs.empty()) fault(call, "outputs returned with an error");
    size_t returned = 0;
    for (ArrayPtr& a : o.outputs) {
        // Count what the outputs hold, cells included.
        std::vector<const mxArray*> pending{a.get()};
        // An explicit stack walks nested cells. Every non-null array counts once, containers
        // included: a 1-by-3 cell array of three rows adds 4.
        while (!pending.empty()) {
            const mxArray* x = pending.back();
            pending.pop_back();
            if (!x) continue;
            ++returned;
            if (mxIsCell(x))
                for (size_t i = 0; i < mxGetNumberOfElements(x); ++i) pending.push_back(mxGetCell_730(x, i));
        }
        seen.outputs.push_back(std::move(a));
    }
    if (standin::live_arrays() != live + returned)
        fault(call, "arrays alive after the call: " + std::to_string(standin::live_arrays()) + ", expected " +
                        std::to_string(live + returned));
    for (size_t i = 0; i < in.size(); ++i)
        if (!standin::same_contents(in[i], copies[i].get())) fault(call, "input " + std::to_string(i + 1) + " changed");
    return seen;
}

void check_model(const Call& call, const Seen& seen)
{
    Expected e = model(call, false);
    const std::string got = seen.ok ? "a normal return" : "\"" + seen.message + "\" (" + seen.identifier + ")";
    // A predicted error takes precedence, since the plug-in stops before its output slots matter.
    // Otherwise rsignif asked for 3 outputs fills 2, and pairstat asked for 2 fills 1, and both
    // must end in the host's error.
    const bool unassigned = e.kind != Expected::ERROR && e.kind != Expected::HOST_FAULT && call.nlhs > e.filled;
    if (unassigned) {
        if (seen.ok && e.kind == Expected::MAYBE_OUT_OF_MEMORY) fault(call, "expected an error, got " + got);
        if (seen.identifier != "mexhost:unassignedOutputs" &&
            !(e.kind == Expected::MAYBE_OUT_OF_MEMORY && seen.identifier == "mexhost:outOfMemory"))
            fault(call, "expected mexhost:unassignedOutputs, got " + got);
        return;
    }
    switch (e.kind) {
    case Expected::ERROR:
        // rfind with position 0 matches at the start or not at all, which makes it a prefix test.
        // A host fault with the right identifier still fails, because the plug-in itself has to
        // raise the error.
        if (seen.ok || seen.host_fault || seen.identifier != e.identifier ||
            (e.prefix ? seen.message.rfind(e.text, 0) != 0 : (!e.text.empty() && seen.message != e.text)))
            fault(call, "expected \"" + e.text + "\" (" + e.identifier + "), got " + got);
        return;
    case Expected::HOST_FAULT:
        if (seen.ok || !seen.host_fault || seen.identifier != e.identifier)
            fault(call, "expected the host fault " + e.identifier + ", got " + got);
        return;
    case Expected::MAYBE_OUT_OF_MEMORY:
        if (!seen.ok && seen.identifier == "mexhost:outOfMemory") return;
        [[fallthrough]];
    case Expected::OUTPUTS: {
        if (!seen.ok) fault(call, "expected a normal return, got " + got);
        // Built only now, and outside the limit the calls have: the rows of
        // a large base take as much as the call's own.
        const size_t limit = standin::memory_limit();
        // The limit is lifted for the second call of model and put back straight after, so later
        // calls run under the same limit as before.
        standin::set_memory_limit(std::numeric_limits<size_t>::max());
        e = model(call, true);
        standin::set_memory_limit(limit);
        // An output count of 0 or -1 still gives one slot, as a MEX function may return its first
        // output unasked.
        if (seen.outputs.size() != static_cast<size_t>(std::max(1, call.nlhs)))
            fault(call, "expected " + std::to_string(std::max(1, call.nlhs)) + " output slots, got " +
                            std::to_string(seen.outputs.size()));
        for (size_t i = 0; i < e.outputs.size(); ++i)
            if (!model_equal(seen.outputs[i].get(), e.outputs[i].get()))
                fault(call, "output " + std::to_string(i + 1) + ": expected " + describe_array(e.outputs[i].get()) +
                                ", got " + describe_array(seen.outputs[i].get()));
        return;
    }
    }
}

}  // namespace

// Repeating the call with the same inputs catches state that a plug-in carries from one run to the
// next. The first outcome has passed check_model by then, so the second needs comparing with the
// first alone.
void run_and_check(standin::Loader& loader, const Call& call, Tally& tally)
{
    const size_t live = standin::live_arrays();
    {
        const Seen first = run_once(loader, call);
        check_model(call, first);
        const Seen again = run_once(loader, call);
        bool same = first.ok == again.ok && first.message == again.message && first.identifier == again.identifier &&
                    first.outputs.size() == again.outputs.size();
        for (size_t i = 0; same && i < first.outputs.size(); ++i)
            same = standin::same_contents(first.outputs[i].get(), again.outputs[i].get());
        if (!same) fault(call, "a second run of the same call gave another outcome");
        ++tally.calls;
        ++tally.plugins[call.name];
        // Errors are grouped by identifier, and by message when they have none, which keeps
        // messages that differ in a number under one heading.
        ++tally.outcomes[first.ok ? "ok" : first.identifier.empty() ? first.message : first.identifier];
        for (const ArrayPtr& a : call.inputs) {
            std::string cls = standin::class_name(mxGetClassID(a.get()));
            if (mxIsSparse(a.get())) cls = "sparse " + cls;
            if (mxIsComplex(a.get())) cls = "complex " + cls;
            ++tally.input_classes[cls];
        }
    }
    // The inner block has ended, so both sets of outputs are freed by now; counting inside it
    // would find them still alive.
    if (standin::live_arrays() != live) fault(call, "arrays left alive once the outputs were freed");
}

// Each count covers one call although it was made twice, because run_and_check raises the tallies
// once per pair.
void print_summary(const Tally& tally, double seconds)
{
    std::printf("%" PRIu64 " calls (each made twice) in %.0f s, no fault\n", tally.calls, seconds);
    std::printf("plug-ins:");
    for (const auto& p : tally.plugins) std::printf(" %s %" PRIu64, p.first.c_str(), p.second);
    std::printf("\n%zu input classes:", tally.input_classes.size());
    for (const auto& p : tally.input_classes) std::printf(" [%s] %" PRIu64, p.first.c_str(), p.second);
    std::printf("\n%zu outcome classes:\n", tally.outcomes.size());
    for (const auto& p : tally.outcomes) std::printf("  %10" PRIu64 "  %s\n", p.second, p.first.c_str());
}

}  // namespace fuzz
