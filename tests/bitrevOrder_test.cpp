#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitrev_reference.h"
#include "plugin_call.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

const std::string NO_PERM = "numtbx:lowdiscset:NoPermDataForBase";
const std::string OUT_OF_MEMORY = "mexhost:outOfMemory";
const std::string TOO_LARGE = "numtbx:lowdiscset:BaseTooLarge";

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
        ASSERT_EQ(row.v, support::ref_row(b)) << "base " << b;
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
            expectRow(res.outputs[0].cells[i], support::ref_row(static_cast<uint64_t>(bases[i])), "base " + show(bases[i]));
            if (HasFatalFailure()) return;
        }
    }
}

// With the full bit-reversal permutation of 2^k in cell k, the two forms give
// the same row for every base of bit length 1 to 10.
TEST(bitrevOrder, TwoFormsAgreeOnAFullTable)
{
    std::vector<mxArray*> cells;
    for (int k = 1; k <= 10; ++k) cells.push_back(vals(support::ref_row(uint64_t{1} << k)));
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
        {{Inf}, "Inf", "1", "+Inf, named as given, not as the 2^64 - 1 it saturates to"},
        {{1e300}, "1e+300", "1", "1e300"},
        {{0x1p64}, "1.8446744073709552e+19", "1", "2^64"},
        {{0x1.fffffffffffffp63}, "18446744073709549568", "1", "2^64 - 2048, the largest double below 2^64"},
        {{0x1p63}, "9223372036854775808", "1", "2^63"},
        {{0x1.8p63}, "13835058055282163712", "1", "3 * 2^62"},
        {{0x1p62}, "4611686018427387904", "1", "2^62"},
        {{0x1p61}, "2305843009213693952", "1", "2^61: 2^64 bytes, a count that wraps to 0"},
        {{0x1p60}, "1152921504606846976", "1", "2^60, one past the most"},
        {{1, 0x1p63}, "9223372036854775808", "2", "after a base that fits"},
        {{3, 5, 8, Inf, 2}, "Inf", "4", "in the middle of a list"},
        {{0x1p59, 0x1p59}, "576460752303423488", "2", "2^59 twice: 2^60 together"},
        {{0x1p59, 0x1p59 - 1024, 1024}, "1024", "3", "2^60 - 1024 and 1024 more"},
        {{0x1p59, 0x1p59 - 1024, 1024.5}, "1024.5", "3", "a base named as given, not truncated"},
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
