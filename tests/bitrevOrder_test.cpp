#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

const std::string NUM_INPUTS = "numtbx:lowdiscset:NumInputsBitrevOrder";
const std::string ONLY_ONE = "numtbx:lowdiscset:OnlyOneBasePerm";
const std::string NO_PERM = "numtbx:lowdiscset:NoPermDataForBase";
const std::string OUT_OF_MEMORY = "mexhost:outOfMemory";
const std::string NOT_REAL = "numtbx:lowdiscset:BasesNotRealDouble";
const std::string TOO_LARGE = "numtbx:lowdiscset:BaseTooLarge";

// The definition, step by step, independent of the plug-in's word reversal.
int refBitLength(uint64_t x)
{
    int count = 0;
    while (x != 0) {
        ++count;
        x >>= 1;
    }
    return count;
}

uint64_t refBitReverse(uint64_t x, int k)
{
    if (x == 0 || k == 0) return 0;
    uint64_t result = 0, mask = uint64_t{1} << (k - 1);
    for (int i = 0; i < k; ++i) {
        if (x & 1) result |= mask;
        mask >>= 1;
        x >>= 1;
        if (x == 0) break;
    }
    return result;
}

std::vector<double> refRow(uint64_t b)
{
    const int k = refBitLength(b - 1);
    std::vector<double> row;
    for (uint64_t j = 0; row.size() < b; ++j) {
        const uint64_t r = refBitReverse(j, k);
        if (r < b) row.push_back(static_cast<double>(r));
    }
    return row;
}

// A 1-by-n cell array that takes over the given arrays (NULL leaves a cell empty).
ArrayPtr table(std::vector<mxArray*> cells)
{
    ArrayPtr c(standin::create_cell(1, cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) mxSetCell_730(c.get(), i, cells[i]);
    return c;
}

mxArray* vals(std::vector<double> v)
{
    return matrix(1, v.size(), v).release();
}

std::string show(const std::vector<double>& v)
{
    std::ostringstream s;
    s.precision(17);
    s << "[";
    for (size_t i = 0; i < v.size() && i < 40; ++i) s << " " << v[i];
    s << (v.size() > 40 ? " ... ]" : " ]");
    return s.str();
}

std::string show(double v)
{
    return show(std::vector<double>{v});
}

// Same values bit for bit (so -0 and NaN payloads count), as a 1-by-n row.
void expectRow(const Value& out, const std::vector<double>& want, const std::string& what)
{
    ASSERT_TRUE(out.present) << what;
    ASSERT_FALSE(out.is_cell) << what;
    EXPECT_EQ(out.m, 1u) << what;
    ASSERT_EQ(out.n, want.size()) << what << ": got " << show(out.v) << ", want " << show(want);
    size_t i = 0;
    while (i < want.size() && bits(out.v[i]) == bits(want[i])) ++i;
    EXPECT_EQ(i, want.size()) << what << ": first difference at " << i << ": got " << show(out.v) << ", want "
                              << show(want);
}

struct OneBase {
    double base;
    std::vector<double> row;
    const char* why;
};

// Rows worked out by hand from the definition: reverse j within k bits for
// j = 0, 1, ... and keep what lies below b.
const OneBase one_base_cases[] = {
    {0, {}, "base 0: 1-by-0 row"},
    {1, {0}, "k = 0: the only candidate is 0"},
    {2, {0, 1}, "k = 1"},
    {2.9, {0, 1}, "truncated toward zero to 2"},
    {0.5, {}, "truncated to 0"},
    {3, {0, 2, 1}, "k = 2: 0 2 1 3, 3 dropped"},
    {4, {0, 2, 1, 3}, "power of two: every candidate taken"},
    {5, {0, 4, 2, 1, 3}, "k = 3, 6 5 7 dropped"},
    {6, {0, 4, 2, 1, 5, 3}, "k = 3, 6 7 dropped"},
    {8, {0, 4, 2, 6, 1, 5, 3, 7}, "power of two"},
    {9, {0, 8, 4, 2, 6, 1, 5, 3, 7}, "k = 4 for b = 9"},
    {10, {0, 8, 4, 2, 6, 1, 9, 5, 3, 7}, "k = 4"},
    {17, {0, 16, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15}, "2^k + 1: the top value comes second"},
    // Values outside (-1, 2^64) saturate; a row that would come from wrapping
    // around would not be empty.
    {-0.0, {}, "-0 truncates to 0"},
    {-0.5, {}, "(-1, 0) truncates to 0"},
    {-1, {}, "-1 saturates to 0"},
    {-1e300, {}, "saturates to 0"},
    {-Inf, {}, "saturates to 0"},
    {NaN, {}, "NaN converts to 0"},
};

TEST(bitrevOrder, OneBaseRows)
{
    for (const OneBase& c : one_base_cases) {
        const ArrayPtr in = scalar(c.base);
        const Result res = call("bitrevOrder", 1, {&in});
        const std::string what = "bitrevOrder(" + show(c.base) + "): " + c.why;
        ASSERT_TRUE(res.ok) << what << ": " << res.message;
        const Value& out = res.outputs.at(0);
        ASSERT_TRUE(out.is_cell) << what;
        ASSERT_EQ(out.m, 1u) << what;
        ASSERT_EQ(out.n, 1u) << what;
        expectRow(out.cells[0], c.row, what);
    }
}

TEST(bitrevOrder, CellsFollowColumnMajorOrderWhateverTheShape)
{
    const ArrayPtr col = column({5, 3});
    // 2-by-3 [1 2 3; 4 0 6] is stored 1 4 2 0 3 6.
    const ArrayPtr mat = matrix(2, 3, {1, 4, 2, 0, 3, 6});
    const ArrayPtr none = empty(), none03 = empty(0, 3);
    const struct {
        const ArrayPtr* in;
        std::vector<std::vector<double>> rows;
        const char* why;
    } cases[] = {
        {&col, {{0, 4, 2, 1, 3}, {0, 2, 1}}, "a column [5; 3]"},
        {&mat, {{0}, {0, 2, 1, 3}, {0, 1}, {}, {0, 2, 1}, {0, 4, 2, 1, 5, 3}}, "2-by-3 in column-major order"},
        {&none, {}, "0-by-0: 1-by-0 cell array"},
        {&none03, {}, "0-by-3: 1-by-0 cell array"},
    };
    for (const auto& c : cases) {
        const Result res = call("bitrevOrder", 1, {c.in});
        ASSERT_TRUE(res.ok) << c.why << ": " << res.message;
        const Value& out = res.outputs.at(0);
        ASSERT_TRUE(out.is_cell) << c.why;
        EXPECT_EQ(out.m, 1u) << c.why;
        ASSERT_EQ(out.n, c.rows.size()) << c.why;
        for (size_t i = 0; i < c.rows.size(); ++i) expectRow(out.cells[i], c.rows[i], c.why);
    }
}

TEST(bitrevOrder, NoOutputAskedStillFillsSlotOne)
{
    const ArrayPtr base = scalar(3), tab = table({vals({0, 1}), vals({0, 2, 1, 3})});
    const Result one = call("bitrevOrder", 0, {&base});
    ASSERT_TRUE(one.ok) << one.message;
    ASSERT_EQ(one.outputs.size(), 1u);
    ASSERT_TRUE(one.outputs[0].is_cell);
    expectRow(one.outputs[0].cells.at(0), {0, 2, 1}, "one input, nlhs 0");
    const Result two = call("bitrevOrder", 0, {&base, &tab});
    ASSERT_TRUE(two.ok) << two.message;
    ASSERT_EQ(two.outputs.size(), 1u);
    expectRow(two.outputs[0], {0, 2, 1}, "two inputs, nlhs 0");
}

// Read by their real parts alone, complex bases would give rows for bases
// the caller did not ask for; a complex stored permutation is no permutation.
TEST(bitrevOrder, ComplexInputIsRefused)
{
    const ArrayPtr bases = complex_row({3, 2}, {100, -7}), zeroIm = complex_row({3}, {0});
    const ArrayPtr b3 = scalar(3);
    const ArrayPtr stored = table({vals({0, 1}), complex_row({0, 2, 1, 3}, {1, 0, 0, 0}).release()});
    const struct {
        std::vector<const ArrayPtr*> in;
        const std::string& id;
        const char* why;
    } cases[] = {
        {{&bases}, NOT_REAL, "3 + 100i, 2 - 7i"},
        {{&zeroIm}, NOT_REAL, "a zero imaginary part is still complex"},
        {{&zeroIm, &stored}, NOT_REAL, "a complex base with a table"},
        {{&b3, &stored}, NO_PERM, "a complex stored permutation"},
    };
    for (const auto& c : cases) {
        std::vector<const mxArray*> in;
        for (const ArrayPtr* a : c.in) in.push_back(a->get());
        const Result res = call("bitrevOrder", 1, in);
        EXPECT_FALSE(res.ok) << c.why;
        EXPECT_EQ(res.identifier, c.id) << c.why << ": " << res.message;
    }
}

// Every value once, in the order of the step-by-step definition, for a few
// thousand bases of every bit length up to 13, fractions truncated; and some
// large bit lengths.
TEST(bitrevOrder, RowsMatchTheDefinition)
{
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> pick(0.0, 5000.0);
    std::vector<double> bases;
    for (int i = 0; i < 3000; ++i) bases.push_back(i % 2 ? pick(rng) : std::floor(pick(rng)));
    for (double b : {65536.0, 65537.0, 1048577.0}) bases.push_back(b);
    const ArrayPtr in = matrix(1, bases.size(), bases);
    const Result res = call("bitrevOrder", 1, {&in});
    ASSERT_TRUE(res.ok) << res.message;
    const Value& out = res.outputs.at(0);
    ASSERT_EQ(out.n, bases.size());
    for (size_t i = 0; i < bases.size(); ++i) {
        const uint64_t b = static_cast<uint64_t>(bases[i]);
        const Value& row = out.cells[i];
        ASSERT_EQ(row.m, 1u) << "base " << bases[i];
        ASSERT_EQ(row.n, b) << "base " << bases[i];
        std::vector<double> sorted = row.v;
        std::sort(sorted.begin(), sorted.end());
        for (uint64_t v = 0; v < b; ++v)
            ASSERT_EQ(sorted[v], static_cast<double>(v)) << "base " << b << ": not each of 0 .. b-1 once";
        ASSERT_EQ(row.v, refRow(b)) << "base " << b;
    }
}

// The row is produced block by block, so every remainder of b modulo the
// block count matters: every base up to 2100 (bit lengths up to 12), and for
// bit lengths 11 to 22 the bases 2^k - 1, 2^k, 2^k + 1 and a random one.
TEST(bitrevOrder, EveryBaseNearTheBlockSizesMatchesTheDefinition)
{
    std::vector<std::vector<double>> groups(1);
    for (int b = 0; b <= 2100; ++b) groups[0].push_back(b);
    std::mt19937_64 rng(7);
    for (int k = 11; k <= 22; ++k) {
        const uint64_t p = uint64_t{1} << k;
        const uint64_t any = p / 2 + 2 + rng() % (p / 2 - 2);
        groups.push_back({double(p - 1), double(p), double(p + 1), double(any)});
    }
    for (const auto& bases : groups) {
        const ArrayPtr in = matrix(1, bases.size(), bases);
        const Result res = call("bitrevOrder", 1, {&in});
        ASSERT_TRUE(res.ok) << res.message;
        ASSERT_EQ(res.outputs.at(0).n, bases.size());
        for (size_t i = 0; i < bases.size(); ++i) {
            expectRow(res.outputs[0].cells[i], refRow(static_cast<uint64_t>(bases[i])), "base " + show(bases[i]));
            if (HasFatalFailure()) return;
        }
    }
}

// With the full bit-reversal permutation of 2^k in cell k, the two forms give
// the same row for every base of bit length 1 to 10.
TEST(bitrevOrder, TwoFormsAgreeOnAFullTable)
{
    std::vector<mxArray*> cells;
    for (int k = 1; k <= 10; ++k) cells.push_back(vals(refRow(uint64_t{1} << k)));
    const ArrayPtr tab = table(cells);
    std::vector<double> bases;
    for (int b = 2; b <= 1024; ++b) bases.push_back(b);
    const ArrayPtr all = matrix(1, bases.size(), bases);
    const Result one = call("bitrevOrder", 1, {&all});
    ASSERT_TRUE(one.ok) << one.message;
    for (size_t i = 0; i < bases.size(); ++i) {
        const ArrayPtr base = scalar(bases[i]);
        const Result two = call("bitrevOrder", 1, {&base, &tab});
        const std::string what = "base " + show(bases[i]);
        ASSERT_TRUE(two.ok) << what << ": " << two.message;
        expectRow(two.outputs.at(0), one.outputs.at(0).cells.at(i).v, what);
        if (HasFatalFailure()) return;
    }
}

struct Cut {
    double base;
    size_t index;  // cell of the stored values; the others hold [0 1]
    std::vector<double> stored;
    std::vector<double> row;
    const char* why;
};

// The first b stored values below b, copied unchanged.
const Cut cut_cases[] = {
    {5, 2, {0, 4, 2, 6, 1, 5, 3, 7}, {0, 4, 2, 1, 3}, "the full permutation of 8 gives the computed row"},
    {3, 1, {2.5, 7, 0, 1}, {2.5, 0, 1}, "values copied, not recomputed"},
    {3, 1, {NaN, 2, 1, 0}, {2, 1, 0}, "NaN is never below the limit"},
    {3, 1, {-1, 5, 0, 2}, {-1, 0, 2}, "a negative value is below the limit"},
    {2, 0, {1, 0}, {1, 0}, "need not be a bit-reversal permutation"},
    {2, 0, {1, 0, 0.5, -3}, {1, 0}, "the scan stops once b values are taken"},
    {2, 0, {-0.0, Inf, -Inf}, {-0.0, -Inf}, "-0 kept as it is; Inf passed over"},
    {3, 1, {3, 2.9999999999999996, 0, 1}, {2.9999999999999996, 0, 1}, "3 is not below 3; the double below it is"},
    {4, 1, {3, 3, 3, 3, 9}, {3, 3, 3, 3}, "repeats are taken as they come"},
    {2.7, 0, {5, 1, 0}, {1, 0}, "base truncated to 2: cell 0"},
    {4.5, 1, {0, 2, 1, 3}, {0, 2, 1, 3}, "base truncated to 4: cell 1"},
    {8, 2, {7, 6, 5, 4, 3, 2, 1, 0}, {7, 6, 5, 4, 3, 2, 1, 0}, "bases 5 to 8 use cell 2"},
    {9, 3, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {8, 7, 6, 5, 4, 3, 2, 1, 0}, "base 9 uses cell 3"},
};

TEST(bitrevOrder, CutFromTheStoredPermutation)
{
    for (const Cut& c : cut_cases) {
        std::vector<mxArray*> cells;
        for (size_t i = 0; i <= c.index; ++i) cells.push_back(i == c.index ? vals(c.stored) : vals({0, 1}));
        const ArrayPtr base = scalar(c.base), tab = table(cells);
        const Result res = call("bitrevOrder", 1, {&base, &tab});
        const std::string what = "base " + show(c.base) + ", stored " + show(c.stored) + ": " + c.why;
        ASSERT_TRUE(res.ok) << what << ": " << res.message;
        expectRow(res.outputs.at(0), c.row, what);
    }
}

TEST(bitrevOrder, OnlyTheCellOfTheBitLengthIsLookedAt)
{
    // Cell 1 serves base 3; cells 0 and 2 hold what would be refused there.
    const ArrayPtr base = scalar(3);
    const ArrayPtr tab = table({standin::create_char("ab"), vals({0, 2, 1, 3}), nullptr});
    const Result res = call("bitrevOrder", 1, {&base, &tab});
    ASSERT_TRUE(res.ok) << res.message;
    expectRow(res.outputs.at(0), {0, 2, 1}, "base 3 from cell 1");
}

// Base 0 has k = 64: cell 63. Its row is empty, so no stored value is read.
TEST(bitrevOrder, BaseZeroUsesCell63)
{
    auto cells = [](size_t count, mxArray* last) {
        std::vector<mxArray*> c;
        for (size_t i = 0; i + 1 < count; ++i) c.push_back(vals({0, 1}));
        c.push_back(last);
        return table(c);
    };
    const struct {
        double base;
        ArrayPtr tab;
        bool ok;
        const char* why;
    } cases[] = {
        {0, cells(63, vals({0, 1})), false, "63 cells: none for k = 64"},
        {0, cells(64, vals({})), true, "a 0-element stored permutation is enough"},
        {0, cells(64, vals({NaN})), true, "nothing is read"},
        {0, cells(64, matrix(0, 5).release()), true, "any full double array"},
        {-0.5, cells(64, vals({})), true, "truncates to base 0"},
        {NaN, cells(64, vals({})), true, "NaN converts to base 0"},
        {0, cells(64, nullptr), false, "cell 63 empty"},
        {0, cells(64, standin::create_char("x")), false, "cell 63 not double"},
        // 2^64 - 1 and 2^63 + 2048 have k = 64 too, but need values below them.
        {Inf, cells(64, vals({0, 1})), false, "+Inf saturates to 2^64 - 1, not to 0"},
        {1e300, cells(64, vals({0, 1})), false, "1e300 saturates to 2^64 - 1"},
        {0x1p64, cells(64, vals({0, 1})), false, "2^64 saturates to 2^64 - 1"},
        {0x1.0000000000001p63, cells(64, vals({0, 1})), false, "2^63 + 2048 runs the stored values out"},
    };
    for (const auto& c : cases) {
        const ArrayPtr base = scalar(c.base);
        const Result res = call("bitrevOrder", 1, {&base, &c.tab});
        if (c.ok) {
            ASSERT_TRUE(res.ok) << c.why << ": " << res.message;
            expectRow(res.outputs.at(0), {}, c.why);
        } else {
            EXPECT_FALSE(res.ok) << c.why;
            EXPECT_FALSE(res.host_fault) << c.why << ": " << res.message;
            EXPECT_EQ(res.identifier, NO_PERM) << c.why;
        }
    }
}

// Each identified error, raised before anything is created (support::call
// fails the test when an array is left alive).
TEST(bitrevOrder, IdentifiedErrors)
{
    const ArrayPtr b1 = scalar(1), b2 = scalar(2), b3 = scalar(3), b5 = scalar(5), b15 = scalar(1.5);
    const ArrayPtr pair = row({2, 3}), pairCol = column({2, 3}), none = empty(), none10 = empty(1, 0);
    const ArrayPtr full = table({vals({0, 1}), vals({0, 2, 1, 3}), vals({0, 4, 2, 6, 1, 5, 3, 7})});
    const ArrayPtr two = table({vals({0, 1}), vals({0, 2, 1, 3})});
    const ArrayPtr noCells(standin::create_cell(0, 0));
    const ArrayPtr text(standin::create_char("abc")), notCell = row({0, 1});
    const ArrayPtr emptyCell = table({vals({0, 1}), nullptr});
    const ArrayPtr singleCell = table({vals({0, 1}), standin::create_numeric(mxSINGLE_CLASS, 1, 4, false)});
    const ArrayPtr dense = row({0, 2, 1, 3});
    const ArrayPtr sparseCell = table({vals({0, 1}), standin::create_sparse(dense.get())});
    const ArrayPtr shortCell = table({vals({0, 2})}), short3 = table({vals({0, 1}), vals({0, 2, 7, 5})});
    const ArrayPtr s3 = of_class(mxSINGLE_CLASS, 1, 1), i3 = of_class(mxINT8_CLASS, 1, 1);
    const ArrayPtr i64 = of_class(mxINT64_CLASS, 1, 1);
    static_cast<int64_t*>(mxGetData(i64.get()))[0] = 5;
    const ArrayPtr s2 = of_class(mxSINGLE_CLASS, 1, 2), u0 = of_class(mxUINT64_CLASS, 0, 0);
    const ArrayPtr l1 = of_class(mxLOGICAL_CLASS, 1, 1), c1(standin::create_cell(1, 1));
    const ArrayPtr sp(standin::create_sparse(b3.get()));
    const struct {
        std::vector<const ArrayPtr*> in;
        const std::string& id;
        const char* why;
    } cases[] = {
        {{}, NUM_INPUTS, "no input"},
        {{&b3, &full, &b3}, NUM_INPUTS, "three inputs"},
        {{&b3, &full, &full, &full}, NUM_INPUTS, "four inputs"},
        {{&s3}, NOT_REAL, "single bases"},
        {{&i3}, NOT_REAL, "int8 bases"},
        {{&i64}, NOT_REAL, "int64 bases: the count of inputs is right"},
        {{&u0}, NOT_REAL, "even an empty uint64 array"},
        {{&l1}, NOT_REAL, "logical bases"},
        {{&c1}, NOT_REAL, "a cell array of bases"},
        {{&text}, NOT_REAL, "char bases"},
        {{&sp}, NOT_REAL, "sparse bases"},
        {{&i3, &full}, NOT_REAL, "an int8 base with a table"},
        {{&s2, &full}, NOT_REAL, "the class is checked before the count of bases"},
        {{&pair, &text}, ONLY_ONE, "two bases; input 2 is not looked at"},
        {{&pairCol, &full}, ONLY_ONE, "a column of two bases"},
        {{&none, &full}, ONLY_ONE, "no base at all"},
        {{&none10, &text}, ONLY_ONE, "1-by-0, input 2 not looked at"},
        {{&b1, &full}, NO_PERM, "base 1 never finds a cell"},
        {{&b15, &full}, NO_PERM, "1.5 truncates to base 1"},
        {{&b5, &two}, NO_PERM, "base 5 needs cell 2 of a 2-cell table"},
        {{&b2, &noCells}, NO_PERM, "an empty table"},
        {{&b2, &notCell}, NO_PERM, "a table that is not a cell array"},
        {{&b2, &text}, NO_PERM, "a char table"},
        {{&b3, &emptyCell}, NO_PERM, "the chosen cell holds no array"},
        {{&b3, &singleCell}, NO_PERM, "the stored permutation is single"},
        {{&b3, &sparseCell}, NO_PERM, "the stored permutation is sparse"},
        {{&b2, &shortCell}, NO_PERM, "one value below 2 where two are needed"},
        {{&b3, &short3}, NO_PERM, "two values below 3 among four"},
    };
    for (const auto& c : cases) {
        std::vector<const mxArray*> in;
        for (const ArrayPtr* a : c.in) in.push_back(a->get());
        const Result res = call("bitrevOrder", 1, in);
        EXPECT_FALSE(res.ok) << c.why;
        EXPECT_FALSE(res.host_fault) << c.why << ": " << res.message;
        EXPECT_EQ(res.identifier, c.id) << c.why << ": " << res.message;
        EXPECT_FALSE(res.message.empty()) << c.why;
    }
}

// Rows of more than 2^60 - 1 values in all are refused before anything is
// created: their 8-byte doubles would pass 2^63 bytes, past which a host's
// byte count can wrap instead of failing. The message names the base.
TEST(bitrevOrder, BasesNoHostCanHoldAreRefusedFirst)
{
    const struct {
        std::vector<double> bases;
        const char* base;  // as the message names it, and its element
        const char* element;
        const char* why;
    } cases[] = {
        {{Inf}, "18446744073709551615", "1", "+Inf saturates to 2^64 - 1"},
        {{1e300}, "18446744073709551615", "1", "1e300 saturates to 2^64 - 1"},
        {{0x1p64}, "18446744073709551615", "1", "2^64 saturates to 2^64 - 1"},
        {{0x1.fffffffffffffp63}, "18446744073709549568", "1", "2^64 - 2048, the largest double below 2^64"},
        {{0x1p63}, "9223372036854775808", "1", "2^63"},
        {{0x1.8p63}, "13835058055282163712", "1", "3 * 2^62"},
        {{0x1p62}, "4611686018427387904", "1", "2^62"},
        {{0x1p61}, "2305843009213693952", "1", "2^61: 2^64 bytes, a count that wraps to 0"},
        {{0x1p60}, "1152921504606846976", "1", "2^60, one past the most"},
        {{1, 0x1p63}, "9223372036854775808", "2", "after a base that fits"},
        {{3, 5, 8, Inf, 2}, "18446744073709551615", "4", "in the middle of a list"},
        {{0x1p59, 0x1p59}, "576460752303423488", "2", "2^59 twice: 2^60 together"},
        {{0x1p59, 0x1p59 - 1024, 1024}, "1024", "3", "2^60 - 1024 and 1024 more"},
    };
    for (const auto& c : cases) {
        const ArrayPtr in = matrix(1, c.bases.size(), c.bases);
        const Result res = call("bitrevOrder", 1, {&in});
        EXPECT_FALSE(res.ok) << c.why;
        EXPECT_FALSE(res.host_fault) << c.why;
        EXPECT_EQ(res.identifier, TOO_LARGE) << c.why << ": " << res.message;
        const std::string named = std::string("Base ") + c.base + " (element " + c.element + " of input 1)";
        EXPECT_EQ(res.message.rfind(named, 0), 0u) << c.why << ": " << res.message;
    }
}

// A row that any host could address but this one cannot allocate ends the
// call through the host's out-of-memory exit, and whatever the call had
// created is freed.
TEST(bitrevOrder, RowTooLargeEndsAsOutOfMemory)
{
    const struct {
        std::vector<double> bases;
        const char* why;
    } cases[] = {
        {{0x1p60 - 2048}, "just under the most any host can hold: 8 EB"},
        {{3, 1e18}, "after a row that was made"},
        {{0x1p59, 0x1p59 - 1024, 1023}, "2^60 - 1 values in all"},
    };
    for (const auto& c : cases) {
        const ArrayPtr in = matrix(1, c.bases.size(), c.bases);
        const Result res = call("bitrevOrder", 1, {&in});
        EXPECT_FALSE(res.ok) << c.why;
        EXPECT_EQ(res.identifier, OUT_OF_MEMORY) << c.why << ": " << res.message;
    }
    // An ordinary base whose 8 kB row is over a lowered limit.
    const ArrayPtr in = row({3, 1024});
    const size_t limit = standin::memory_limit();
    standin::set_memory_limit(4096);
    const Result res = call("bitrevOrder", 1, {&in});
    standin::set_memory_limit(limit);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.identifier, OUT_OF_MEMORY) << res.message;
}

}  // namespace
