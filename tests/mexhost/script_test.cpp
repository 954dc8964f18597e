// Scripts run in one session: what each statement form shows, what array
// it leaves in its variables, and where a fault is reported.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes.h"
#include "mexhost_run.h"

namespace {

// The bytes are copied because reading a double through a pointer to an integer type is undefined
// in C++.
uint64_t D(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

using support::Ran;

// Shared by the tests that go through run. The static is built on the first call and kept until
// the program ends, so the toolbox directory is handed over once and not for each script.
standin::Loader& loader()
{
    static standin::Loader l({NUMTBX_TOOLBOX_DIR});
    return l;
}

// Runs `text` as the script t.m. A syntax error fails the test.
Ran run(const std::string& text, bool keep_going = false, bool json = false)
{
    // Options are built anew for each run, so a test that keeps going or asks for JSON does not
    // change the next one. The returned Ran carries the status, both output texts and the
    // variables, which is why tests can look at arrays after the script has ended.
    mexhost::SessionOptions options;
    options.keep_going = keep_going;
    options.json = json;
    return support::run_script(loader(), text, options);
}

// The whole output is compared, blank lines included, so a change in spacing fails here as much as
// a wrong value does.
TEST(ScriptStatement, EachFormShowsWhatTheHostShows)
{
    struct Case {
        const char* script;
        const char* out;
    };
    // A statement is shown unless a ';' ends it, so "x = 1, y = 2; z = 3" prints x and z but not
    // y. A transpose makes a new value, so "x'" is shown as ans although x alone would keep its
    // name. With "[~, ~, p]" the third size of a 2x3 array is 1. In "[a, a]" the values 2 and 3
    // are stored in turn, which leaves 3 in a.
    const Case table[] = {
        // assignment, shown or kept quiet by ';'
        {"x = 3", "x =\n\n     3\n\n"},
        {"x = 3;", ""},
        {"x = 3;\nx", "x =\n\n     3\n\n"},
        // separators: ',' shows, ';' does not; empty statements are nothing
        {"x = 1, y = 2; z = 3", "x =\n\n     1\n\nz =\n\n     3\n\n"},
        {";;\n\n,x = 1;;", ""},
        // comments and continuations
        {"x = 1 % one\n% a line of its own\ny = 2;", "x =\n\n     1\n\n"},
        {"x = [1 ...  the rest is ignored\n 2]", "x =\n\n     1     2\n\n"},
        {"x = [1 2 % a comment in brackets ends the row\n 3 4]", "x =\n\n     1     2\n     3     4\n\n"},
        // a bare expression is ans; a bare variable keeps its name
        {"numel(1:4)", "ans =\n\n     4\n\n"},
        {"x = 1:3; x'", "ans =\n\n     1\n     2\n     3\n\n"},
        // several outputs, and ~ for one not wanted
        {"[m, n] = size(zeros(2, 3))", "m =\n\n     2\n\nn =\n\n     3\n\n"},
        {"[~, n] = size(zeros(2, 3))", "n =\n\n     3\n\n"},
        {"[~, ~, p] = size(zeros(2, 3))", "p =\n\n     1\n\n"},
        {"[a] = 5", "a =\n\n     5\n\n"},
        // one name twice: both are shown, the later stays
        {"[a, a] = size(zeros(2, 3)); a", "a =\n\n     3\n\n"},
        {"[a, a] = size(zeros(2, 3))", "a =\n\n     2\n\na =\n\n     3\n\n"},
        // plug-in calls: bare (ans), one output, several, with variables as inputs
        {"tailt(0, 10)", "ans =\n\n    0.5000\n\n"},
        {"p = tailt(0, 10);", ""},
        {"[~, z] = rsignif(0, 10, 1e-20)", "z =\n\n     0\n\n"},
        {"x = [1 2 3 4]; r = pairstat(x, x, 2); numel(r)", "ans =\n\n     3\n\n"},
        {"df = 10; t = 0; tailt(t, df)", "ans =\n\n    0.5000\n\n"},
        // a plug-in call inside an expression
        {"numel(pairstat([1 2 3 4], [1 3 2 4], 2))", "ans =\n\n     3\n\n"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.script);
        const Ran r = run(c.script);
        // The error text is attached to the status check, so a script that fails unexpectedly says
        // why.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // A successful script must leave the error stream empty, so a stray warning fails the row
        // too.
        EXPECT_EQ(r.err, "");
    }
}

// One row of the value table: a script and the exact array expected in its variable v. Earlier
// statements in the script may set up other variables, which are not checked.
struct Made {
    const char* script;  // leaves its value in v
    mxClassID cls;
    size_t m, n;
    // Elements in column-major order as raw bits with zeros above, so an int8 of -7 is written
    // 0xf9.
    std::vector<uint64_t> re;  // bits, widened
    std::vector<uint64_t> im;  // empty: real
};

// The element size comes from the class, so c has to be the class the data really has. A count of
// 0 reads nothing and gives an empty vector.
std::vector<uint64_t> bits(const void* data, mxClassID c, size_t count)
{
    std::vector<uint64_t> out;
    const size_t size = standin::element_size(c);
    for (size_t i = 0; i < count; ++i) {
        // Cleared for each element, because the copy fills only the low bytes of a type narrower
        // than 64 bits. On a little-endian host those bytes are the value itself.
        uint64_t b = 0;
        std::memcpy(&b, static_cast<const char*>(data) + i * size, size);
        out.push_back(b);
    }
    return out;
}

TEST(ScriptValue, RangesTransposesSubscriptsAndFunctionsMakeTheirArrays)
{
    // A NaN is unequal to itself as a double, so the expected one is given as bits, sign bit
    // included.
    const uint64_t NAN_BITS = 0xfff8000000000000ull;
    // In "0:0.1:0.3" the third element is 0.3 - 0.1, counted back from the end, and its bits
    // differ from those of 0.2. For integers, "int64([2 -2]) + [-2.5 2.5]" has the exact sums -0.5
    // and 0.5, which round away from zero to -1 and 1. "int64(1) + 0.49999999999999994" must stay
    // 1: adding in double would first round the sum to 1.5 and then give 2.
    const std::vector<Made> table = {
        // ranges: whole numbers exactly; others from both ends, the middle
        // element (odd count) as the mean of the ends
        {"v = 1:4", mxDOUBLE_CLASS, 1, 4, {D(1), D(2), D(3), D(4)}, {}},
        {"v = 4:-2:-1", mxDOUBLE_CLASS, 1, 3, {D(4), D(2), D(0)}, {}},
        {"v = 0:0.1:0.3", mxDOUBLE_CLASS, 1, 4, {D(0), D(0.1), D(0.3 - 0.1), D(0.3)}, {}},
        {"v = 0:0.25:1", mxDOUBLE_CLASS, 1, 5, {D(0), D(0.25), D(0.5), D(1 - 0.25), D(1)}, {}},
        {"v = 1.5:3", mxDOUBLE_CLASS, 1, 2, {D(1.5), D(2.5)}, {}},
        {"v = 3:1", mxDOUBLE_CLASS, 1, 0, {}, {}},
        {"v = 1:0:3", mxDOUBLE_CLASS, 1, 0, {}, {}},
        {"v = 1:NaN", mxDOUBLE_CLASS, 1, 1, {NAN_BITS}, {}},
        {"v = -1:1", mxDOUBLE_CLASS, 1, 3, {D(-1), D(0), D(1)}, {}},
        {"n = 3; v = 1:n", mxDOUBLE_CLASS, 1, 3, {D(1), D(2), D(3)}, {}},
        // ends that are equal past 2^53, where the count's quotients round
        {"v = 1e16:-7:1e16", mxDOUBLE_CLASS, 1, 1, {D(1e16)}, {}},
        {"v = -1e16:7:-1e16", mxDOUBLE_CLASS, 1, 1, {D(-1e16)}, {}},
        {"v = 4e16:-9:4e16", mxDOUBLE_CLASS, 1, 1, {D(4e16)}, {}},
        {"v = 1e16:7:10000000000000030", mxDOUBLE_CLASS, 1, 5,
         {D(1e16), D(1e16 + 7), D(1e16 + 14), D(1e16 + 21), D(1e16 + 28)}, {}},
        // near the largest double: the mean of the ends, and the span, overflow
        {"v = 1e308:1e308", mxDOUBLE_CLASS, 1, 1, {D(1e308)}, {}},
        {"v = 1e308:1e307:1.2e308", mxDOUBLE_CLASS, 1, 3, {D(1e308), D(1.1e308), D(1.2e308)}, {}},
        {"v = -1e308:1e308:1e308", mxDOUBLE_CLASS, 1, 3, {D(-1e308), D(0), D(1e308)}, {}},
        // transposes: ' conjugates, .' does not
        {"v = [1 2; 3 4]'", mxDOUBLE_CLASS, 2, 2, {D(1), D(2), D(3), D(4)}, {}},
        {"v = [1+2i 3]'", mxDOUBLE_CLASS, 2, 1, {D(1), D(3)}, {D(-2), D(-0.0)}},
        {"v = [1+2i 3].'", mxDOUBLE_CLASS, 2, 1, {D(1), D(3)}, {D(2), D(0)}},
        {"v = ('ab')'", mxCHAR_CLASS, 2, 1, {'a', 'b'}, {}},
        {"v = (1:3)''", mxDOUBLE_CLASS, 1, 3, {D(1), D(2), D(3)}, {}},
        // subscripts: scalars, ranges, end, ':', masks, two dimensions
        {"a = [10 20 30 40]; v = a([4 1])", mxDOUBLE_CLASS, 1, 2, {D(40), D(10)}, {}},
        {"a = [10 20 30 40]; v = a(end-1:end)", mxDOUBLE_CLASS, 1, 2, {D(30), D(40)}, {}},
        {"a = [10 20 30 40]; v = a(end)", mxDOUBLE_CLASS, 1, 1, {D(40)}, {}},
        {"a = [10 20 30 40]; v = a(:)", mxDOUBLE_CLASS, 4, 1, {D(10), D(20), D(30), D(40)}, {}},
        {"a = [10 20 30 40]; v = a([true false true])", mxDOUBLE_CLASS, 1, 2, {D(10), D(30)}, {}},
        {"a = [1 2; 3 4]; v = a(2, :)", mxDOUBLE_CLASS, 1, 2, {D(3), D(4)}, {}},
        {"a = [1 2; 3 4]; v = a(:, end)", mxDOUBLE_CLASS, 2, 1, {D(2), D(4)}, {}},
        {"a = [1 2; 3 4]; v = a(end, end)", mxDOUBLE_CLASS, 1, 1, {D(4)}, {}},
        {"a = [1 2; 3 4]; v = a([1 2; 2 1])", mxDOUBLE_CLASS, 2, 2, {D(1), D(3), D(3), D(1)}, {}},
        {"a = [1 2; 3 4]; v = a(logical([1 0; 0 1]))", mxDOUBLE_CLASS, 2, 1, {D(1), D(4)}, {}},
        {"a = [1 2; 3 4]; v = a(:, [])", mxDOUBLE_CLASS, 2, 0, {}, {}},
        {"a = [1 2 3]; v = a([1; 2])", mxDOUBLE_CLASS, 1, 2, {D(1), D(2)}, {}},
        {"a = [1; 2; 3]; v = a([1 2])", mxDOUBLE_CLASS, 2, 1, {D(1), D(2)}, {}},
        {"s = 5; v = s([1; 1])", mxDOUBLE_CLASS, 2, 1, {D(5), D(5)}, {}},
        // a single false selects nothing, 0x0, whatever the source
        {"s = 5; v = s(false)", mxDOUBLE_CLASS, 0, 0, {}, {}},
        {"a = [1 2 3]; v = a(false)", mxDOUBLE_CLASS, 0, 0, {}, {}},
        {"a = [1 2 3]; v = a([false false])", mxDOUBLE_CLASS, 1, 0, {}, {}},
        {"a = 1:3; v = a()", mxDOUBLE_CLASS, 1, 3, {D(1), D(2), D(3)}, {}},
        {"a = int8([5 -7]); v = a(2)", mxINT8_CLASS, 1, 1, {0xf9}, {}},
        {"a = 'hello'; v = a(2:3)", mxCHAR_CLASS, 1, 2, {'e', 'l'}, {}},
        {"d = [1 2; 3 4; 5 6]; v = d(2:end, 1)'", mxDOUBLE_CLASS, 1, 2, {D(3), D(5)}, {}},
        // a subscript whose imaginary parts are all zero is real
        {"z = [1+2i 3]; v = z(2)", mxDOUBLE_CLASS, 1, 1, {D(3)}, {}},
        {"z = [1+2i 3]; v = z(1)", mxDOUBLE_CLASS, 1, 1, {D(1)}, {D(2)}},
        // unary minus, on variables and subscripts too
        {"a = 1:2; v = -a", mxDOUBLE_CLASS, 1, 2, {D(-1), D(-2)}, {}},
        {"a = [3 4]; v = -a(2)", mxDOUBLE_CLASS, 1, 1, {D(-4)}, {}},
        {"a = int8(-128); v = -a", mxINT8_CLASS, 1, 1, {0x7f}, {}},
        // numel, size, double
        {"v = numel(zeros(3, 4))", mxDOUBLE_CLASS, 1, 1, {D(12)}, {}},
        {"v = size(zeros(3, 4))", mxDOUBLE_CLASS, 1, 2, {D(3), D(4)}, {}},
        {"v = size(zeros(3, 4), 2)", mxDOUBLE_CLASS, 1, 1, {D(4)}, {}},
        {"v = size(zeros(3, 4), 3)", mxDOUBLE_CLASS, 1, 1, {D(1)}, {}},
        {"v = double(int8([-5 7]))", mxDOUBLE_CLASS, 1, 2, {D(-5), D(7)}, {}},
        {"[r, v] = size('abc')", mxDOUBLE_CLASS, 1, 1, {D(3)}, {}},
        // variables wherever literals go
        {"x = 2; v = [x x; x 1]", mxDOUBLE_CLASS, 2, 2, {D(2), D(2), D(2), D(1)}, {}},
        {"x = 2; v = zeros(x, 1)", mxDOUBLE_CLASS, 2, 1, {D(0), D(0)}, {}},
        {"x = int8(3); v = x + 1", mxINT8_CLASS, 1, 1, {4}, {}},
        // 64-bit integers with doubles: the exact sum, rounded half away
        // from zero, then saturated; NaN gives 0
        {"v = int64(9007199254740992) + 1", mxINT64_CLASS, 1, 1, {9007199254740993ull}, {}},
        {"v = int64(9223372036854775807) - 1", mxINT64_CLASS, 1, 1, {0x7ffffffffffffffeull}, {}},
        {"v = uint64(18446744073709551615) - 1", mxUINT64_CLASS, 1, 1, {0xfffffffffffffffeull}, {}},
        {"v = int64(100) - 9223372036854775807", mxINT64_CLASS, 1, 1, {uint64_t(0) - 9223372036854775708ull}, {}},
        {"v = int64(9007199254740992) + 0.5", mxINT64_CLASS, 1, 1, {9007199254740993ull}, {}},
        {"v = int64(-9007199254740992) - 0.5", mxINT64_CLASS, 1, 1, {uint64_t(0) - 9007199254740993ull}, {}},
        {"v = 1.5 - int64(1)", mxINT64_CLASS, 1, 1, {1}, {}},
        {"v = int64(1) + 0.49999999999999994", mxINT64_CLASS, 1, 1, {1}, {}},
        {"v = int64([2 -2]) + [-2.5 2.5]", mxINT64_CLASS, 1, 2, {~0ull, 1}, {}},
        {"v = uint64(3) - 3.5", mxUINT64_CLASS, 1, 1, {0}, {}},
        {"v = 0.5 - uint64(1)", mxUINT64_CLASS, 1, 1, {0}, {}},
        {"v = uint64(9223372036854775808) + 9223372036854775808", mxUINT64_CLASS, 1, 1, {~0ull}, {}},
        {"v = int64(-9223372036854775807) - 1", mxINT64_CLASS, 1, 1, {0x8000000000000000ull}, {}},
        {"v = int64(5) - Inf", mxINT64_CLASS, 1, 1, {0x8000000000000000ull}, {}},
        {"v = int64(5) + NaN", mxINT64_CLASS, 1, 1, {0}, {}},
        {"v = int64(3) + single(0.5)", mxINT64_CLASS, 1, 1, {4}, {}},
        {"x = 0.5; v = single(x)", mxSINGLE_CLASS, 1, 1, {0x3f000000}, {}},
        {"x = [1 2]; y = x; y = 7; v = x", mxDOUBLE_CLASS, 1, 2, {D(1), D(2)}, {}},
        {"i = 4; v = i", mxDOUBLE_CLASS, 1, 1, {D(4)}, {}},
        {"x = 1; x = [x 2]; v = [x 3]", mxDOUBLE_CLASS, 1, 3, {D(1), D(2), D(3)}, {}},
    };
    for (const Made& c : table) {
        SCOPED_TRACE(c.script);
        const Ran r = run(c.script);
        // Fatal, because a script that stopped early may have left no v to look at.
        ASSERT_EQ(r.status, 0) << r.err;
        // Checked before at() is used, which throws on a missing name.
        ASSERT_TRUE(r.vars.count("v"));
        // The array belongs to r, so the pointer is good only while r lives.
        const mxArray* v = r.vars.at("v").get();
        EXPECT_EQ(mxGetClassID(v), c.cls);
        // The shape of a subscript result depends on both sides. Picking from a vector with a
        // vector keeps the source's direction, so [1 2 3] at [1; 2] is 1x2. A matrix of indices
        // gives its own shape, and a scalar source at [1; 1] gives 2x1. A full-size logical matrix
        // picks into a column, so the diagonal mask on [1 2; 3 4] gives 1 and 4 as 2x1.
        EXPECT_EQ(mxGetM(v), c.m);
        EXPECT_EQ(mxGetN(v), c.n);
        EXPECT_EQ(bits(mxGetData(v), c.cls, c.m * c.n), c.re);
        // Whether an imaginary part exists is part of the result: element 2 of [1+2i 3] is 3 with
        // a zero imaginary part and must come back real, while element 1 stays complex.
        EXPECT_EQ(mxIsComplex(v), !c.im.empty());
        if (mxIsComplex(v)) {
            // Bits matter here too: the conjugate transpose of [1+2i 3] turns the zero imaginary
            // part of 3 into -0, while the plain transpose leaves it 0.
            EXPECT_EQ(bits(mxGetPi(v), c.cls, c.m * c.n), c.im);
        }
    }
}

TEST(ScriptValue, CellsAreSubscriptedAndTransposedAsCopies)
{
    // c is overwritten last, after v and w were taken from it. Reading them afterwards shows that
    // neither depends on the array c held before.
    const Ran r = run("c = {1, 'x', {2}}; v = c(2:3); w = c'; c = 0;");
    ASSERT_EQ(r.status, 0) << r.err;
    const mxArray* v = r.vars.at("v").get();
    ASSERT_TRUE(mxIsCell(v));
    EXPECT_EQ(mxGetN(v), 2u);
    // c(2:3) is itself a cell array, so its slots hold the text and the inner cell {2} unchanged;
    // parentheses do not unwrap them.
    EXPECT_EQ(mxGetClassID(mxGetCell_730(v, 0)), mxCHAR_CLASS);
    EXPECT_TRUE(mxIsCell(mxGetCell_730(v, 1)));
    const mxArray* w = r.vars.at("w").get();
    // The transpose turns the 1x3 cell into 3x1. The order of the slots stays the same, so slot 0
    // still holds 1.
    EXPECT_EQ(mxGetM(w), 3u);
    EXPECT_EQ(mxGetPr(mxGetCell_730(w, 0))[0], 1.0);
}

// The number of outputs a plug-in is asked for is the number of names on
// the left; a bare call asks for none, a call inside an expression for one
// (the host's rule). misbehave('countOutputs') returns that number in each
// slot it is given.
TEST(ScriptCall, EachCallIsAskedForItsOwnNumberOfOutputs)
{
    // This test needs a second directory beside the toolbox, so it has its own loader. Being
    // static, it is built once, when the test first runs.
    static standin::Loader fixtures({NUMTBX_TOOLBOX_DIR, NUMTBX_FIXTURE_DIR});
    struct Case {
        const char* script;
        const char* variable;
        std::vector<double> value;
    };
    // A "~" still counts: "[a, ~]" asks for two outputs, and a receives 2. In
    // "misbehave('countOutputs') + 1" the call is an operand, so it is asked for one output and
    // the sum is 2, where the same call standing alone gives 0. In the row with one call inside
    // another, the outer one is asked for two while the inner one is asked for one.
    const Case table[] = {
        {"misbehave('countOutputs');", "ans", {0}},
        {"x = misbehave('countOutputs');", "x", {1}},
        {"[a, b, c] = misbehave('countOutputs');", "c", {3}},
        {"[a, ~] = misbehave('countOutputs');", "a", {2}},
        {"[~, b] = misbehave('countOutputs');", "b", {2}},
        // nested: one output, whatever the statement around it asks for
        {"x = [misbehave('countOutputs') 5];", "x", {1, 5}},
        {"x = -misbehave('countOutputs');", "x", {-1}},
        {"[m, n] = size(misbehave('countOutputs'));", "m", {1}},
        {"misbehave('countOutputs') + 1;", "ans", {2}},
        {"[a, b] = misbehave('countOutputs', misbehave('countOutputs') + 10);", "b", {2}},
        {"x = numel(misbehave('makeRows', misbehave('countOutputs'), 2));", "x", {1}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.script);
        mexhost::SessionOptions options;
        // Calls run_script directly, because run is tied to the toolbox loader.
        const Ran r = support::run_script(fixtures, c.script, options);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.vars.count(c.variable));
        const mxArray* a = r.vars.at(c.variable).get();
        // Fatal, so the loop below reads only elements that exist.
        ASSERT_EQ(mxGetNumberOfElements(a), c.value.size());
        for (size_t i = 0; i < c.value.size(); ++i) EXPECT_EQ(mxGetPr(a)[i], c.value[i]) << i;
    }
}

// A fault while a script runs must give a nonzero status, name its place first, and leave the
// statements after it undone.
TEST(ScriptError, EachFaultNamesItsPlaceAndEndsTheScript)
{
    struct Case {
        const char* script;
        // The place is compared as text, in the form the error output uses; line and column both
        // count from 1.
        const char* place;    // FILE:LINE:COLUMN
        const char* message;  // part of the message
    };
    const Case table[] = {
        {"a = [1 2 3];\nb = a(4)", "t.m:2:7", "Index exceeds the number of array elements. Index must not exceed 3."},
        {"a = [1 2 3]; a(0)", "t.m:1:16", "Array indices must be positive integers or logical values."},
        {"a = [1 2 3]; a(1.5)", "t.m:1:16", "positive integers"},
        {"a = [1 2 3]; a(-1)", "t.m:1:16", "positive integers"},
        {"a = [1 2 3]; a(1+2i)", "t.m:1:16", "positive integers"},
        {"a = [1 2; 3 4]; a(3, 1)", "t.m:1:19", "Index in position 1 exceeds array bounds. Index must not exceed 2."},
        {"a = [1 2; 3 4]; a(1, 3)", "t.m:1:22", "Index in position 2 exceeds array bounds. Index must not exceed 2."},
        {"a = 1; a(logical([0 1]))", "t.m:1:10", "Index exceeds"},
        {"a = 1:3; a(1, 1, 1)", "t.m:1:10", "only one or two subscripts"},
        {"a = sparse([1 0]); a(1)", "t.m:1:20", "sparse"},
        {"v = 1:Inf", "t.m:1:5", "Maximum variable size"},
        {"v = 1:'a'", "t.m:1:7", "real double scalars"},
        {"v = [1 2]:3", "t.m:1:5", "real double scalars"},
        {"v = zeros(end)", "t.m:1:11", "'end' stands only in a subscript"},
        {"v = numel(:)", "t.m:1:11", "':' alone"},
        {"[a, b] = numel(1)", "t.m:1:10", "Too many output arguments."},
        // size gives several outputs for one input only, and refuses the
        // rest before it makes an input
        {"[a, b] = size(1, 1)", "t.m:1:10", "Too many output arguments."},
        {"[a, b] = size(y, 1)", "t.m:1:10", "Too many output arguments."},
        {"size = 1; [a, b] = size(1)", "t.m:1:20", "Too many output arguments."},
        {"v = sparse([1 0])'", "t.m:1:18", "sparse"},
        {"x = 1;\n\n  y = [x; 1 2]", "t.m:3:11", "not consistent"},
        {"v = numel(1, 2)", "t.m:1:5", "numel takes one input"},
        {"v = size(1, 0)", "t.m:1:13", "positive integer"},
        {"v = logical('a')", "t.m:1:5", "Conversion to logical from char is not possible."},
        {"v = readmatrix('')", "t.m:1:16", "readmatrix was given an empty file name"},
        {"v = load('')", "t.m:1:10", "load was given an empty file name"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.script);
        // The extra statement goes on a line of its own, so it does not move the expected columns.
        // It would set after if the script ran on.
        const Ran r = run(std::string(c.script) + "\nafter = 1");
        EXPECT_EQ(r.status, 1);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the place.
        EXPECT_EQ(r.err.rfind(std::string("Error at ") + c.place + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(r.vars.count("after")) << "the script ran on past its error";
    }
    // A NUL in a file name would end the name there for the system, and
    // another file than the one named be read or written.
    using namespace std::string_literals;
    // The scripts are std::string and carry the s suffix because both keep the full length of the
    // literal; through a plain char pointer the text would end at its first NUL. In new rows a
    // digit right after \0 would be read as part of the escape.
    const struct {
        std::string script;
        const char* place;
        const char* message;
    } nul_names[] = {
        {"v = readmatrix('t.m\0.csv')"s, "t.m:1:16", "readmatrix was given a file name with a NUL character in it"},
        {"v = load('t.m\0.txt')"s, "t.m:1:10", "load was given a file name with a NUL character in it"},
        {"writematrix(1, 'x.csv\0.csv')"s, "t.m:1:16", "writematrix was given a file name with a NUL character in it"},
        // nor is a NUL a delimiter (it would stand for none given)
        {"v = readmatrix('t.m', 'Delimiter', '\0')"s, "t.m:1:36", "'Delimiter' takes one character"},
    };
    for (const auto& c : nul_names) {
        // Traced by message and not by script, because the script has a NUL in it.
        SCOPED_TRACE(c.message);
        const Ran r = run(c.script + "\nafter = 1");
        EXPECT_EQ(r.status, 1);
        // Place and message are checked as one piece at the start of the error text, so nothing
        // may stand between them.
        EXPECT_EQ(r.err.rfind(std::string("Error at ") + c.place + ": " + c.message, 0), 0u) << r.err;
        EXPECT_FALSE(r.vars.count("after")) << "the script ran on past its error";
    }
}

// An error raised inside a plug-in is laid out differently from one found by the interpreter:
// function, message, identifier and place each get a line of their own, with the place last.
TEST(ScriptError, PluginErrorsNameTheFunctionAndThePlace)
{
    const Ran r = run("x = 1;\n  r = pairstat(x, 2)\nafter = 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error using pairstat\nThree input!\n(identifier: numtbx:pairstat:NumInputs)\nError in t.m:2:7\n");
    EXPECT_FALSE(r.vars.count("after"));
    // The assignment must not happen at all when the call fails, so r does not exist afterwards.
    EXPECT_FALSE(r.vars.count("r"));

    // A name that is neither a variable nor a function is reported at the name, column 5, not at
    // the sum it stands in.
    const Ran missing = run("y = nosuchname + 1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Unrecognized function or variable 'nosuchname'. No nosuchname", 0), 0u) << missing.err;
    EXPECT_NE(missing.err.find("t.m:1:5"), std::string::npos) << missing.err;
}

TEST(ScriptError, KeepGoingRunsOnAndStillFails)
{
    // a is a scalar, so a(2) is out of range. The third statement must still run, and its success
    // must not clear the failure from the status.
    const Ran r = run("a = 1\nb = a(2)\nc = 3", true);
    EXPECT_EQ(r.status, 1);
    // The failed statement adds nothing here, so the output goes straight from a to c.
    EXPECT_EQ(r.out, "a =\n\n     1\n\nc =\n\n     3\n\n");
    EXPECT_TRUE(r.vars.count("c"));
}

TEST(ScriptJson, OneDocumentPerShownStatement)
{
    // Seven statements give four documents. The quiet assignments to x and to m and n give none;
    // x, numel(x) and z give one each. The failing "y = x(5);" gives one as well, although its ';'
    // would keep it quiet if it had succeeded. The first argument after the text keeps the script
    // going and the second turns on JSON.
    const Ran r = run("x = 1:2;\nx\n[m, n] = size(x);\nnumel(x), y = x(5);\nz = 1", true, true);
    EXPECT_EQ(r.status, 1);
    // Order matters: the error document stands between those of its neighbours, where its
    // statement stood. The hex strings are the bits of the doubles, 3ff0000000000000 for 1.
    EXPECT_EQ(r.out,
              R"({"outputs": [{"class": "double", "size": [1, 2], "hex": ["3ff0000000000000", "4000000000000000"], "text": ["1", "2"]}], "error": null})"
              "\n"
              R"({"outputs": [{"class": "double", "size": [1, 1], "hex": ["4000000000000000"], "text": ["2"]}], "error": null})"
              "\n"
              R"({"outputs": [], "error": {"message": "Index exceeds the number of array elements. Index must not exceed 2.", "identifier": ""}})"
              "\n"
              R"({"outputs": [{"class": "double", "size": [1, 1], "hex": ["3ff0000000000000"], "text": ["1"]}], "error": null})"
              "\n");
}

TEST(ScriptJson, OneNameTwiceGivesBothValues)
{
    // Reading a back from the variables would give 3 twice. The document has to hold what each
    // output received, 2 and then 3.
    const Ran r = run("[a, a] = size(zeros(2, 3))", false, true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              R"({"outputs": [{"class": "double", "size": [1, 1], "hex": ["4000000000000000"], "text": ["2"]}, )"
              R"({"class": "double", "size": [1, 1], "hex": ["4008000000000000"], "text": ["3"]}], "error": null})"
              "\n");
}

// These faults come from reading alone; no statement is run, so names such as f need not exist.
TEST(ScriptRead, FaultsGiveLineAndColumn)
{
    struct Case {
        const char* text;
        size_t line, column;
        const char* message;
    };
    const Case table[] = {
        {"x = 1\ny = (2", 2, 7, "expected ')'"},
        {"x = 1;\n  a.b", 2, 4, "unexpected text"},
        {"x = [1 2", 1, 9, "expected ']'"},
        {"x = {1 2\n", 2, 1, "expected '}'"},
        {"x = 'abc\ny = 1", 1, 5, "unterminated"},
        {"x = 1 +", 1, 8, "expected a value"},
        {"x = 1:", 1, 7, "expected a value"},
        {"x = 1 2", 1, 7, "unexpected text"},
        {"end", 1, 1, "keyword"},
        {"x = end", 1, 5, "keyword"},
        {"if = 2", 1, 1, "keyword"},
        {"[a, 1] = f(2)", 1, 5, "expected an output name"},
        // an operator of the host that mexhost does not have is named
        {"x = 2 * 3", 1, 7, "mexhost has no operator '*': its only operators are +, -, : and the transposes ' and .'"},
        {"x = 1 == 2", 1, 7, "no operator '=='"},
        {"x = 1 ~= 2", 1, 7, "no operator '~='"},
        {"x = [1 2].^2", 1, 10, "no operator '.^'"},
        {"x = 2.*3", 1, 6, "no operator '.*'"},
        {"x = [1 .* 2]", 1, 8, "no operator '.*'"},
        {"x = [1 *2]", 1, 8, "no operator '*'"},
        {"x = f(1 < 2)", 1, 9, "no operator '<'"},
        {"x = (1 | 2)", 1, 8, "no operator '|'"},
        {"x = 3\\2", 1, 6, "no operator '\\'"},
        {"x = ~true", 1, 5, "no operator '~'"},
        {"[a, b] = size(1) / 2", 1, 18, "no operator '/'"},
        // where a value must start, a binary operator is a value missing
        {"x = 1 + * 2", 1, 9, "expected a value"},
        {"x = ^2", 1, 5, "expected a value"},
        {"x = a.b", 1, 6, "unexpected text"},
        {"x = \"s\"", 1, 5, "double-quoted"},
        {"x = 1\n\n\xc3\xa9 = 2", 3, 1, "expected a value"},
        {"x = '\xc3\xa9'; y = (", 1, 15, "expected a value"},
        // a line break ends the statement inside parentheses, not inside brackets
        {"x = f(1,\n 2)", 1, 9, "expected a value"},
        {"x = f(1\n, 2)", 1, 8, "expected ',' or ')'"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        try {
            mexhost::read_script(c.text);
            ADD_FAILURE() << "no syntax error";
        } catch (const mexhost::SyntaxError& e) {
            EXPECT_EQ(e.line, c.line) << e.message;
            EXPECT_EQ(e.column, c.column) << e.message;
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
    }
}

// The shape of what the reader made, written small: each output, then the
// value with "n" for a number, "a" for a name ("a()" called), "'" a text,
// "+" a sum, "-" a negation, "t" a transpose, ":" a range, "[...]" and
// "{...}" with rows separated by ';'.
std::string shape(const mexhost::Expr& e)
{
    using K = mexhost::Expr::Kind;
    // Joins the elements of a row with blanks and the rows with ';', calling shape again for each
    // element. An empty list gives an empty string, and the caller adds the brackets.
    auto rows = [](const std::vector<std::vector<mexhost::Expr>>& rs) {
        std::string out;
        for (size_t i = 0; i < rs.size(); ++i) {
            if (i) out += ";";
            for (size_t j = 0; j < rs[i].size(); ++j) out += (j ? " " : "") + shape(rs[i][j]);
        }
        return out;
    };
    switch (e.kind) {
    case K::Number: return "n";
    // Plain numbers are kept in one flat list with a row count, so the width is found by dividing:
    // four numbers in two rows give "n n;n n". The row count must not be zero here. The brackets
    // around them come from the enclosing matrix.
    case K::Numbers: {
        std::string out;
        const size_t n = e.numbers.size() / e.numbers_rows;
        for (size_t i = 0; i < e.numbers_rows; ++i)
            for (size_t j = 0; j < n; ++j) out += (i && !j ? ";" : (j ? " " : "")) + std::string("n");
        return out;
    }
    case K::Text: return "'";
    // Tells a name followed by its own parentheses from a bare one, which is how the table sees
    // that "zeros (2)" in brackets is two elements and "zeros(2)" is one.
    case K::Name: return e.called ? "a()" : "a";
    // Sums stop here without showing their operands, and a subtraction gives the same "+". That is
    // enough to tell "[a - b]" from the two elements of "[a -b]".
    case K::Sum: return "+";
    case K::Negate: return "-";
    // The operand comes first and the "t" after it, so [a b]' reads "[a a]t" while [a' b'] reads
    // "[at at]".
    case K::Transpose: return shape(e.args[0]) + "t";
    case K::Range: return ":";
    case K::Matrix: return "[" + rows(e.rows) + "]";
    case K::Cell: return "{" + rows(e.rows) + "}";
    // No row of the table expects "?", so a kind without a letter of its own makes its row fail.
    default: return "?";
    }
}

// The tokenizer's state inside brackets (blanks separate elements there,
// not inside parentheses), and the choice between an output list and a
// matrix at the start of a statement.
TEST(ScriptRead, BracketsSeparateElementsAndAnOutputListNeedsItsEquals)
{
    struct Case {
        const char* text;
        const char* read;  // outputs joined by ',', then '=' and the shape of the value
    };
    // An "=" after the matching bracket makes the names outputs; without it the same text is a
    // matrix, and its shape follows a bare "=". A signed number in a matrix is folded into the
    // number, so "[1 -2]" reads "[n n]", while in a cell the sign stays a negation, so "{1 -1}"
    // reads "{n -}". Parentheses inside brackets switch the blank rule off until they close: "[(a
    // -1)]" is one sum, but "[a -b]" is two elements.
    const Case table[] = {
        // output list or matrix: decided by the '=' after the matching ']'
        {"[a, b] = f(1)", "a,b=a()"},
        {"[a b] = f", "a,b=a"},
        {"[a ~] = f", "a,~=a"},
        {"[a, b]", "=[a a]"},
        {"[a b]", "=[a a]"},
        {"[a [b c]] + 1", "=+"},
        {"[f([1 2]) 3]", "=[a() n]"},
        {"[a, b] = [c d]", "a,b=[a a]"},
        {"[a(1) b]", "=[a() a]"},
        {"[c] = f", "c=a"},
        {"[x] ...\n = f", "x=a"},
        {"[[1 2]]'", "=[[n n]]t"},
        {"[a b]'", "=[a a]t"},
        {"[a] - 1", "=+"},
        {"[a]:3", "=:"},
        {"[a];", "=[a]"},
        // blanks separate elements in [] and {}, not in ()
        {"[1 -2]", "=[n n]"},
        {"[1 - 2]", "=[+]"},
        {"[1-2]", "=[+]"},
        {"[a -b]", "=[a -]"},
        {"[a - b]", "=[+]"},
        {"[(a -1)]", "=[+]"},
        {"f(a -1)", "=a()"},
        {"[zeros (2)]", "=[a n]"},
        {"[zeros(2)]", "=[a()]"},
        {"{a (1)}", "={a n}"},
        {"[x(a (1))]", "=[a()]"},
        {"[{1 -1} 2]", "=[{n -} n]"},
        {"[a' b']", "=[at at]"},
        {"[a 'b']", "=[a ']"},
        {"[a.' 1]", "=[at n]"},
        {"[1 :3]", "=[:]"},
        {"[1 ...\n 2]", "=[n n]"},
        {"[1 % c\n 2]", "=[n;n]"},
        // the state ends with its bracket
        {"x = [1 -2] -3", "x=+"},
        {"x = {1 [2 -3]} ", "x={n [n n]}"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        try {
            const std::vector<mexhost::Statement> st = mexhost::read_script(c.text);
            // Fatal, because st[0] is used next and each text is meant to be one statement.
            ASSERT_EQ(st.size(), 1u);
            std::string read;
            // Builds the left side the way the table writes it: "[a, b] = f(1)" gives "a,b", and
            // the next line adds "=" and "a()". With no outputs it stays empty.
            for (size_t k = 0; k < st[0].outputs.size(); ++k) read += (k ? "," : "") + st[0].outputs[k];
            EXPECT_EQ(read + "=" + shape(st[0].value), c.read);
        } catch (const mexhost::SyntaxError& e) {
            // Caught inside the loop, so one text that fails to read does not hide the results of
            // the rows after it.
            ADD_FAILURE() << "syntax error at " << e.column << ": " << e.message;
        }
    }
}

TEST(ScriptRead, NoLimitOnTheLengthOfALine)
{
    // The line grows to about 800,000 characters, 200,000 elements of four characters each. The
    // blank left before the closing bracket must not count as another element, which the exact
    // total at the end would reveal.
    std::string text = "x = [";
    for (int k = 0; k < 200000; ++k) text += "1.5 ";
    text += "]; n = numel(x)";
    // The script is run and not just read, so building the matrix and passing it to numel are
    // covered as well.
    const Ran r = run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mxGetPr(r.vars.at("n").get())[0], 200000.0);
}

}  // namespace
