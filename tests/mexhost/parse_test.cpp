// The literals of mexhost's reader and evaluator: what array each literal
// form makes, where a fault is reported, and that no array outlives its
// LiteralCall.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bits.h"
#include "mexhost_run.h"

namespace {

// Short names for the tables below.
uint64_t D(double v) { return support::bits(v); }
// Widened to 64 bits with zeros above, so single values fit the same table column as doubles and
// match what element_bits returns.
uint64_t F(float v) { return support::float_bits(v); }

// The bit patterns of elements of size `size` at `data`, widened.
std::vector<uint64_t> element_bits(const void* data, size_t count, size_t size)
{
    // Nothing is read from data when count is 0, so the result for an empty array is an empty
    // vector.
    std::vector<uint64_t> out;
    for (size_t i = 0; i < count; ++i) {
        // Starting from zero matters because only size bytes are copied in. The rest stay clear,
        // so an int8 of -2 becomes 0xfe and is not sign-extended.
        uint64_t b = 0;
        std::memcpy(&b, static_cast<const char*>(data) + i * size, size);  // little-endian hosts
        out.push_back(b);
    }
    return out;
}

// The pointer is borrowed from call, which must stay alive while it is used. A wrong number of
// inputs is recorded as a failure but does not stop the caller; with no inputs at all the result
// is null.
const mxArray* only_input(const support::LiteralCall& call)
{
    EXPECT_EQ(call.inputs.size(), 1u);
    return call.inputs.empty() ? nullptr : call.inputs[0].get();
}

// One row of the literal table. The text is put between "f(" and ")" before it is read, so it has
// to be a single argument.
struct Literal {
    const char* text;
    mxClassID cls;
    size_t m, n;
    // One word per element in column-major order, holding the element's raw bits with zeros above.
    // Comparing bits tells -0 from 0 and lets a NaN match itself, which comparing doubles would
    // not do.
    std::vector<uint64_t> re;
    std::vector<uint64_t> im;  // empty: a real array
};

// As doubles, -0 and 0 compare equal, so only the bit pattern shows that the sign was kept.
const uint64_t NEG_ZERO = 0x8000000000000000ull;
const uint64_t POS_INF = 0x7ff0000000000000ull;

// Each row is checked from the outside in: class, storage and size come first, then the real bits
// and, for a complex array, the imaginary bits.
TEST(ParseLiteral, EachFormMakesTheArrayItStandsFor)
{
    // Some rows need working out. "-3j" negates 0+3i, so its real part is -0. "1+0i" drops its
    // zero imaginary part, while "complex(1, 0)" keeps it. "uint32(4294967295.5)" rounds up to
    // 4294967296, one past the largest value, and saturates to 0xffffffff. "int16(-2.5)" rounds
    // away from zero to -3, which is 0xfffd. The char row with an emoji has three elements,
    // because the emoji takes two UTF-16 units, 0xd83d and 0xde00.
    const std::vector<Literal> table = {
        // numbers
        {"1", mxDOUBLE_CLASS, 1, 1, {D(1)}, {}},
        {"1.5", mxDOUBLE_CLASS, 1, 1, {D(1.5)}, {}},
        {".5", mxDOUBLE_CLASS, 1, 1, {D(0.5)}, {}},
        {"1.", mxDOUBLE_CLASS, 1, 1, {D(1)}, {}},
        {"1e-20", mxDOUBLE_CLASS, 1, 1, {0x3bc79ca10c924223ull}, {}},
        {"1E+3", mxDOUBLE_CLASS, 1, 1, {D(1000)}, {}},
        {"0.1", mxDOUBLE_CLASS, 1, 1, {0x3fb999999999999aull}, {}},
        {"-0", mxDOUBLE_CLASS, 1, 1, {NEG_ZERO}, {}},
        {"1e400", mxDOUBLE_CLASS, 1, 1, {POS_INF}, {}},
        {"1e-400", mxDOUBLE_CLASS, 1, 1, {0}, {}},
        {"NaN", mxDOUBLE_CLASS, 1, 1, {0xfff8000000000000ull}, {}},
        {"nan", mxDOUBLE_CLASS, 1, 1, {0xfff8000000000000ull}, {}},
        {"Inf", mxDOUBLE_CLASS, 1, 1, {POS_INF}, {}},
        {"inf", mxDOUBLE_CLASS, 1, 1, {POS_INF}, {}},
        {"-Inf", mxDOUBLE_CLASS, 1, 1, {0xfff0000000000000ull}, {}},
        {"pi", mxDOUBLE_CLASS, 1, 1, {0x400921fb54442d18ull}, {}},
        {"eps", mxDOUBLE_CLASS, 1, 1, {0x3cb0000000000000ull}, {}},
        {"true", mxLOGICAL_CLASS, 1, 1, {1}, {}},
        {"false", mxLOGICAL_CLASS, 1, 1, {0}, {}},
        {"2-1e-3", mxDOUBLE_CLASS, 1, 1, {D(2.0 - 1e-3)}, {}},
        {"(1 + 2) - -3", mxDOUBLE_CLASS, 1, 1, {D(6)}, {}},
        {"+true", mxDOUBLE_CLASS, 1, 1, {D(1)}, {}},
        {"-'a'", mxDOUBLE_CLASS, 1, 1, {D(-97)}, {}},
        // brackets: column-major order, the blank rule, nesting, skipped []
        {"[1 2; 3 4]", mxDOUBLE_CLASS, 2, 2, {D(1), D(3), D(2), D(4)}, {}},
        {"[5; 3]", mxDOUBLE_CLASS, 2, 1, {D(5), D(3)}, {}},
        {"[1 2\n3 4]", mxDOUBLE_CLASS, 2, 2, {D(1), D(3), D(2), D(4)}, {}},
        {"[1 -2]", mxDOUBLE_CLASS, 1, 2, {D(1), D(-2)}, {}},
        {"[1 - 2]", mxDOUBLE_CLASS, 1, 1, {D(-1)}, {}},
        {"[1-2]", mxDOUBLE_CLASS, 1, 1, {D(-1)}, {}},
        {"[1 , -2 ,]", mxDOUBLE_CLASS, 1, 2, {D(1), D(-2)}, {}},
        {"[(1 -2)]", mxDOUBLE_CLASS, 1, 1, {D(-1)}, {}},
        {"[[1 2] 3]", mxDOUBLE_CLASS, 1, 3, {D(1), D(2), D(3)}, {}},
        {"[[1; 2], [3; 4]]", mxDOUBLE_CLASS, 2, 2, {D(1), D(2), D(3), D(4)}, {}},
        {"[[1 2]; 3 4]", mxDOUBLE_CLASS, 2, 2, {D(1), D(3), D(2), D(4)}, {}},
        {"[1 2] + 10", mxDOUBLE_CLASS, 1, 2, {D(11), D(12)}, {}},
        {"[]", mxDOUBLE_CLASS, 0, 0, {}, {}},
        {"[[] 1 []; []]", mxDOUBLE_CLASS, 1, 1, {D(1)}, {}},
        {"[int8(1) [] int8(-2)]", mxINT8_CLASS, 1, 2, {0x01, 0xfe}, {}},
        {"[zeros(2,0) [1; 2]]", mxDOUBLE_CLASS, 2, 1, {D(1), D(2)}, {}},
        // array makers
        {"zeros(2,3)", mxDOUBLE_CLASS, 2, 3, {0, 0, 0, 0, 0, 0}, {}},
        {"zeros(2)", mxDOUBLE_CLASS, 2, 2, {0, 0, 0, 0}, {}},
        {"zeros([1 2])", mxDOUBLE_CLASS, 1, 2, {0, 0}, {}},
        {"zeros(0,3)", mxDOUBLE_CLASS, 0, 3, {}, {}},
        {"zeros(-1)", mxDOUBLE_CLASS, 0, 0, {}, {}},
        {"zeros", mxDOUBLE_CLASS, 1, 1, {0}, {}},
        {"ones(1,2)", mxDOUBLE_CLASS, 1, 2, {D(1), D(1)}, {}},
        {"ones(2,1,'uint16')", mxUINT16_CLASS, 2, 1, {1, 1}, {}},
        {"NaN(1,2)", mxDOUBLE_CLASS, 1, 2, {0xfff8000000000000ull, 0xfff8000000000000ull}, {}},
        {"true(1,2)", mxLOGICAL_CLASS, 1, 2, {1, 1}, {}},
        // complex
        {"1+2i", mxDOUBLE_CLASS, 1, 1, {D(1)}, {D(2)}},
        {"2i", mxDOUBLE_CLASS, 1, 1, {0}, {D(2)}},
        {"-3j", mxDOUBLE_CLASS, 1, 1, {NEG_ZERO}, {D(-3)}},
        {"1-2i", mxDOUBLE_CLASS, 1, 1, {D(1)}, {D(-2)}},
        {"1.5e1I", mxDOUBLE_CLASS, 1, 1, {0}, {D(15)}},
        {"1+0i", mxDOUBLE_CLASS, 1, 1, {D(1)}, {}},
        {"[1+2i 3]", mxDOUBLE_CLASS, 1, 2, {D(1), D(3)}, {D(2), 0}},
        {"complex(1, 0)", mxDOUBLE_CLASS, 1, 1, {D(1)}, {0}},
        // conversions: round half away from zero, saturate, NaN to 0
        {"int8(200)", mxINT8_CLASS, 1, 1, {0x7f}, {}},
        {"int8(-200)", mxINT8_CLASS, 1, 1, {0x80}, {}},
        {"uint8(2.5)", mxUINT8_CLASS, 1, 1, {3}, {}},
        {"uint8(-1)", mxUINT8_CLASS, 1, 1, {0}, {}},
        {"int16(-2.5)", mxINT16_CLASS, 1, 1, {0xfffd}, {}},
        {"int32(NaN)", mxINT32_CLASS, 1, 1, {0}, {}},
        {"uint32(4294967295.5)", mxUINT32_CLASS, 1, 1, {0xffffffffull}, {}},
        {"int64(-Inf)", mxINT64_CLASS, 1, 1, {0x8000000000000000ull}, {}},
        {"uint64(1e20)", mxUINT64_CLASS, 1, 1, {0xffffffffffffffffull}, {}},
        {"int8(int16(300))", mxINT8_CLASS, 1, 1, {0x7f}, {}},
        {"uint64(int64(-5))", mxUINT64_CLASS, 1, 1, {0}, {}},
        {"single(0.1)", mxSINGLE_CLASS, 1, 1, {F(0.1f)}, {}},
        {"single(1e39)", mxSINGLE_CLASS, 1, 1, {0x7f800000}, {}},
        {"single(1+2i)", mxSINGLE_CLASS, 1, 1, {F(1)}, {F(2)}},
        {"double(int8(-3))", mxDOUBLE_CLASS, 1, 1, {D(-3)}, {}},
        {"logical([2 0 -1])", mxLOGICAL_CLASS, 1, 3, {1, 0, 1}, {}},
        // integer arithmetic saturates; with a double it rounds the double sum
        {"int8(100) + int8(100)", mxINT8_CLASS, 1, 1, {0x7f}, {}},
        {"uint8(3) - uint8(5)", mxUINT8_CLASS, 1, 1, {0}, {}},
        {"int8(1) + 2.6", mxINT8_CLASS, 1, 1, {4}, {}},
        {"-int8(-128)", mxINT8_CLASS, 1, 1, {0x7f}, {}},
        {"int64(9007199254740992) + int64(1)", mxINT64_CLASS, 1, 1, {9007199254740993ull}, {}},
        {"single(1) + 1e-8", mxSINGLE_CLASS, 1, 1, {F(1.0f)}, {}},
        // char
        {"'abc'", mxCHAR_CLASS, 1, 3, {'a', 'b', 'c'}, {}},
        {"'it''s'", mxCHAR_CLASS, 1, 4, {'i', 't', '\'', 's'}, {}},
        {"''", mxCHAR_CLASS, 0, 0, {}, {}},
        {"'\xc3\xa9\xf0\x9f\x98\x80'", mxCHAR_CLASS, 1, 3, {0xe9, 0xd83d, 0xde00}, {}},
        {"['ab'; 'cd']", mxCHAR_CLASS, 2, 2, {'a', 'c', 'b', 'd'}, {}},
        {"['ab' 'c']", mxCHAR_CLASS, 1, 3, {'a', 'b', 'c'}, {}},
    };
    for (const Literal& t : table) {
        SCOPED_TRACE(t.text);
        // call owns the array that a points to, so it is kept as a named variable for the whole
        // turn of the loop.
        const support::LiteralCall call = support::literal_call(std::string("f(") + t.text + ")");
        const mxArray* a = only_input(call);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(mxGetClassID(a), t.cls);
        EXPECT_FALSE(mxIsSparse(a));
        // These size checks are fatal because the table's m and n decide how many elements are
        // read below; reading on with a wrong size could run past the data.
        ASSERT_EQ(mxGetM(a), t.m);
        ASSERT_EQ(mxGetN(a), t.n);
        const size_t size = standin::element_size(t.cls);
        EXPECT_EQ(element_bits(mxGetData(a), t.m * t.n, size), t.re);
        // Fatal as well, so the imaginary data is read only when the array really has some. It
        // also catches a zero imaginary part that should have been dropped, or one that should
        // have been kept.
        ASSERT_EQ(mxIsComplex(a), !t.im.empty());
        if (!t.im.empty()) {
            EXPECT_EQ(element_bits(mxGetPi(a), t.m * t.n, size), t.im);
        }
    }
}

// Cells are fetched by one zero-based index that runs down the columns, so the slot at row r and
// column c of an m-row cell is r + c * m, counting both from zero.
TEST(ParseLiteral, CellArraysHoldOneValueInEachCell)
{
    {
        const support::LiteralCall call = support::literal_call("f({1, 'ab'})");
        const mxArray* c = only_input(call);
        ASSERT_TRUE(mxIsCell(c));
        ASSERT_EQ(mxGetM(c), 1u);
        ASSERT_EQ(mxGetN(c), 2u);
        // Slot 0 holds the array for 1 and slot 1 the 1x2 text, each with its own class, unlike a
        // matrix, whose elements share one.
        EXPECT_EQ(mxGetPr(mxGetCell_730(c, 0))[0], 1.0);
        EXPECT_EQ(mxGetClassID(mxGetCell_730(c, 1)), mxCHAR_CLASS);
        EXPECT_EQ(mxGetN(mxGetCell_730(c, 1)), 2u);
    }
    {
        // Column-major: {1, [2 3]; 'a', {}} holds 1, 'a', [2 3], {}.
        const support::LiteralCall call = support::literal_call("f({1, [2 3]; 'a', {}})");
        const mxArray* c = only_input(call);
        ASSERT_EQ(mxGetM(c), 2u);
        ASSERT_EQ(mxGetN(c), 2u);
        EXPECT_EQ(mxGetClassID(mxGetCell_730(c, 1)), mxCHAR_CLASS);
        EXPECT_EQ(mxGetN(mxGetCell_730(c, 2)), 2u);
        // Index 3 is the second row of the second column, 1 + 1 * 2. The {} written there is a
        // cell array of its own with no elements, not a slot without an array.
        const mxArray* inner = mxGetCell_730(c, 3);
        EXPECT_TRUE(mxIsCell(inner));
        EXPECT_EQ(mxGetNumberOfElements(inner), 0u);
    }
    // empty_slots counts the slots that hold no array, which differ from slots that hold an empty
    // array.
    struct Shape {
        const char* text;
        size_t m, n;
        size_t empty_slots;
    };
    // "cell" alone is 0x0, whereas "zeros" alone is 1x1. "[{1}, {2, 3}]" joins the two cells into
    // one of 1x3 instead of nesting them, and the blank in "{1 -2}" separates two elements, so it
    // is not a subtraction.
    const Shape shapes[] = {
        {"{}", 0, 0, 0}, {"cell(2,3)", 2, 3, 6}, {"cell", 0, 0, 0}, {"[{1}, {2, 3}]", 1, 3, 0}, {"{1 -2}", 1, 2, 0},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.text);
        const support::LiteralCall call = support::literal_call(std::string("f(") + s.text + ")");
        const mxArray* c = only_input(call);
        ASSERT_TRUE(mxIsCell(c));
        EXPECT_EQ(mxGetM(c), s.m);
        EXPECT_EQ(mxGetN(c), s.n);
        size_t empty = 0;
        // The comparison adds 1 for a null slot and 0 for any other; "cell(2,3)" must reach 6.
        for (size_t i = 0; i < s.m * s.n; ++i) empty += mxGetCell_730(c, i) == nullptr;
        EXPECT_EQ(empty, s.empty_slots);
    }
}

// Sparse arrays are stored by column. The column array has one entry more than there are columns,
// and entries jc[k] up to but not including jc[k + 1] belong to column k. The row array gives the
// zero-based row of each stored value.
TEST(ParseLiteral, SparseHoldsTheNonZerosOfTheFullArray)
{
    const support::LiteralCall call = support::literal_call("f(sparse([0 1]), sparse([0 1; 2 0]), sparse(2, 3))");
    ASSERT_EQ(call.inputs.size(), 3u);
    const mxArray* row = call.inputs[0].get();
    ASSERT_TRUE(mxIsSparse(row));
    EXPECT_EQ(mxGetM(row), 1u);
    EXPECT_EQ(mxGetN(row), 2u);
    // For [0 1] the first column stores nothing and the second stores one value, so the running
    // counts are 0, 0, 1.
    EXPECT_EQ(std::vector<size_t>(standin::sparse_columns(row), standin::sparse_columns(row) + 3),
              (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(standin::sparse_rows(row)[0], 0u);
    EXPECT_EQ(mxGetPr(row)[0], 1.0);

    const mxArray* s = call.inputs[1].get();
    ASSERT_TRUE(mxIsSparse(s));
    EXPECT_EQ(mxGetClassID(s), mxDOUBLE_CLASS);
    EXPECT_EQ(mxGetM(s), 2u);
    EXPECT_EQ(mxGetN(s), 2u);
    const size_t* jc = standin::sparse_columns(s);
    const size_t* ir = standin::sparse_rows(s);
    // For [0 1; 2 0] the first column stores 2 at row 1 and the second stores 1 at row 0. The
    // values therefore come out as 2, 1, in column order and not in the order they were written.
    EXPECT_EQ(std::vector<size_t>(jc, jc + 3), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<size_t>(ir, ir + 2), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(mxGetPr(s)[0], 2.0);
    EXPECT_EQ(mxGetPr(s)[1], 1.0);

    const mxArray* z = call.inputs[2].get();
    ASSERT_TRUE(mxIsSparse(z));
    EXPECT_EQ(mxGetM(z), 2u);
    EXPECT_EQ(mxGetN(z), 3u);
    // Two numbers give the size of an array without any entries, not its values. The last of the
    // four column counts is the total stored, here 0.
    EXPECT_EQ(standin::sparse_columns(z)[3], 0u);
}

// The number of outputs is taken from the names on the left alone, so a call with no left side has
// nlhs 0.
TEST(ParseCall, OutputNamesSetNlhsAndInputsKeepTheirOrder)
{
    struct Case {
        const char* text;
        std::vector<std::string> outputs;
        const char* function;
        size_t inputs;
    };
    // "f" and "f()" must read alike. A "~" keeps its place in the list and counts, so "[~, z]"
    // asks for two outputs. Names may be separated by a comma or by a blank, and "..." carries the
    // call over a line break.
    const Case table[] = {
        {"f", {}, "f", 0},
        {"f()", {}, "f", 0},
        {"  f ( 1 , 2 )  ", {}, "f", 2},
        {"r = tailt(2, 10)", {"r"}, "tailt", 2},
        {"[a, b] = f(1)", {"a", "b"}, "f", 1},
        {"[a b]=f", {"a", "b"}, "f", 0},
        {"[~, z] = rsignif(0.5, 10, 1e-20)", {"~", "z"}, "rsignif", 3},
        {"[p] = bitrevOrder([5; 3])", {"p"}, "bitrevOrder", 1},
        {"x_1 = f_2(...\n 1)", {"x_1"}, "f_2", 1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        const support::LiteralCall call = support::literal_call(c.text);
        EXPECT_EQ(call.outputs, c.outputs);
        EXPECT_EQ(call.nlhs(), static_cast<int>(c.outputs.size()));
        EXPECT_EQ(call.function, c.function);
        EXPECT_EQ(call.inputs.size(), c.inputs);
        EXPECT_EQ(call.input_pointers().size(), c.inputs);
    }
    // Three inputs of different kinds, so a swapped order would show up as a wrong value, class or
    // width.
    const support::LiteralCall call = support::literal_call("f(3, 'x', [1 2])");
    const std::vector<const mxArray*> in = call.input_pointers();
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(mxGetPr(in[0])[0], 3.0);
    EXPECT_EQ(mxGetClassID(in[1]), mxCHAR_CLASS);
    EXPECT_EQ(mxGetN(in[2]), 2u);
}

TEST(ParseCall, FaultsAreReportedAtTheirColumn)
{
    // Columns count from 1, and they count characters, not bytes: in the last row the two-byte
    // letter takes one column, which puts x at 8 and not at 9.
    struct Case {
        const char* text;
        size_t column;
        const char* message;  // part of the message
    };
    // The column depends on the kind of fault. Two operands that do not fit are reported at the
    // operator, as in "f(int8(1) + int16(1))" at 11. A row of the wrong width is reported where
    // that row starts, as in "f([1 2; 3])" at 9. Text that ends too soon is reported one past its
    // last character, so the six characters of "f([1 2" give 7.
    const Case table[] = {
        {"", 1, "expected a function name"},
        // read as a script statement: the reader's own faults
        {"1f(2)", 2, "unexpected character after a number"},
        {"r = ", 5, "expected a value"},
        {"end(1)", 1, "keyword"},
        {"f(1) x", 6, "unexpected text"},
        {"a.b(1)", 2, "unexpected text"},
        {"f(1", 4, "expected ',' or ')'"},
        {"f(1 2)", 5, "expected ',' or ')'"},
        {"f(1, )", 6, "expected a value"},
        {"pairstat([1 2 3 4, 2)", 21, "expected ']'"},
        {"f([1 2", 7, "expected ']'"},
        {"f({1 2)", 7, "expected '}'"},
        {"f([1,,2])", 6, "expected a value"},
        {"f([1 2; 3])", 9, "not consistent"},
        {"f([1 int8(2)])", 6, "int8"},
        {"f({1, 2; 3})", 10, "same number"},
        {"f('abc)", 3, "unterminated"},
        {"f(\"s\")", 3, "double-quoted"},
        {"f(x)", 3, "unknown name 'x'"},
        {"f(1e)", 4, "malformed number"},
        {"f(2ix)", 4, "after a number"},
        {"f(1.5.)", 6, "after a number"},
        {"f(int8(1) + int16(1))", 11, "different classes"},
        {"f([1 2] + [1 2 3])", 9, "sizes do not match"},
        {"f(int8(1) + 2i)", 11, "complex integer"},
        {"f({1} + 1)", 7, "cell"},
        {"f(logical(NaN))", 3, "NaN"},
        {"f(logical(1i))", 3, "Complex"},
        {"f(zeros(1.5))", 9, "whole number"},
        {"f(zeros(2, 3, 4))", 3, "two dimensions"},
        {"f(zeros(1e60))", 9, "too large"},
        {"f(sparse(int8(1)))", 10, "double or logical"},
        {"f(int8)", 3, "one input"},
        {"[a b = f", 6, "expected an output name"},
        {"[] = f", 2, "expected an output name"},
        // names alone in brackets, where no matrix can stand: a list without its '='
        {"[a] f", 5, "expected '='"},
        {"[a, ~] f", 8, "expected '='"},
        {"[~] + 1", 5, "expected '='"},
        {"[a,,b] f", 4, "expected an output name"},
        {"[a, b", 6, "expected ',' or ']'"},
        {"[a,] f", 6, "unexpected text"},
        // the matrix reading fails first, at '$'; what follows the ']' says
        // which reading's fault is the statement's
        {"[a 1 $ ] = f", 4, "expected an output name"},
        {"[a 1 $ ]", 6, "expected ']'"},
        {"f('\xc3\xa9', x)", 8, "unknown name 'x'"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        try {
            support::literal_call(c.text);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the remaining rows are still tried.
            ADD_FAILURE() << "no syntax error";
        } catch (const mexhost::SyntaxError& e) {
            EXPECT_EQ(e.column, c.column) << e.message;
            // Only a part of the message is matched, so the wording around it may change without
            // touching the table.
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
    }
}

// The count of live arrays is compared with its value at the start, not with zero, so arrays held
// elsewhere in the process do not matter.
TEST(ParseCall, NoArrayOutlivesTheCallOrAFailedParse)
{
    const size_t before = standin::live_arrays();
    {
        // The inner block destroys the call before the count is taken again. The text mixes
        // nesting, joining, sums, conversion and negation, so intermediate arrays have to be
        // released as well as the inputs.
        const support::LiteralCall call =
            support::literal_call("f({1, {2, 'ab'}; [1 2] + 3, cell(1,2)}, [{1} {2}], sparse([0 1]), int8(1+2i), -[1 2])");
        EXPECT_GT(standin::live_arrays(), before);
    }
    EXPECT_EQ(standin::live_arrays(), before);

    // Each fails after some arrays were made.
    const char* failing[] = {
        "f([1 2], {3, 'a', {4}}, x)",
        "f({1, [2 3]; 4})",
        "f([{1}, {2}; {3}])",
        "f([1 2 3] + [zeros(1, 2)])",
        "f(int8([1 2]) + {1})",
        "f(sparse([1 2]) + 1)",
        "f(logical([1 NaN]))",
        "f({[1 2] 'a' {int8(1)}} 7",
    };
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        // In the first text two whole inputs come before the unknown name x, so whatever was built
        // for them must be released while the exception unwinds.
        EXPECT_THROW(support::literal_call(text), mexhost::SyntaxError);
        EXPECT_EQ(standin::live_arrays(), before);
    }
}

// Four forms can nest without end: brackets, braces, signs and parentheses. Each is tried on its
// own, because a depth limit on one would not show that the others have one.
TEST(ParseCall, DeepNestingIsRefusedNotAStackOverflow)
{
    const size_t before = standin::live_arrays();
    const std::string deep[] = {
        "f(" + std::string(20000, '[') + "1" + std::string(20000, ']') + ")",
        "f(" + std::string(20000, '{') + "1" + std::string(20000, '}') + ")",
        "f(" + std::string(20000, '-') + "1)",
        "f(" + std::string(20000, '(') + "1" + std::string(20000, ')') + ")",
    };
    for (const std::string& text : deep) {
        // The trace keeps just the first 8 characters; a failure would otherwise print tens of
        // thousands of brackets.
        SCOPED_TRACE(text.substr(0, 8));
        EXPECT_THROW(support::literal_call(text), mexhost::SyntaxError);
        EXPECT_EQ(standin::live_arrays(), before);
    }
    // Ordinary depths still parse.
    const support::LiteralCall call = support::literal_call("f(" + std::string(50, '[') + "1" + std::string(50, ']') + ")");
    // Brackets around a single value give that value back, so 50 levels around 1 still make a
    // plain scalar.
    ASSERT_EQ(call.inputs.size(), 1u);
    EXPECT_EQ(mxGetPr(call.inputs[0].get())[0], 1.0);
}

TEST(ParseCall, AValuePastTheMemoryLimitIsASyntaxError)
{
    const size_t before = standin::live_arrays();
    // The limit is shared state outside this test, so the old value is kept here and put back
    // below.
    const size_t limit = standin::memory_limit();
    // zeros(1000) is a square array of 1000 by 1000 doubles, 8,000,000 bytes, against a limit of
    // 1048576. The two doubles of [1 2] before it still fit, so the failure comes with an array
    // already made.
    standin::set_memory_limit(1 << 20);
    try {
        support::literal_call("f([1 2], zeros(1000))");
        ADD_FAILURE() << "no syntax error";
    } catch (const mexhost::SyntaxError& e) {
        // Column 10 is where "zeros" starts, so the fault is placed at the call that asked for too
        // much and not at the start of the line.
        EXPECT_EQ(e.column, 10u);
        EXPECT_NE(e.message.find("Out of memory"), std::string::npos) << e.message;
    }
    // Restored after the try block, so it is reached whether or not the syntax error came, and
    // later tests can make their arrays.
    standin::set_memory_limit(limit);
    EXPECT_EQ(standin::live_arrays(), before);
}

}  // namespace
