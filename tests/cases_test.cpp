// The shared case table on the stand-in host, one test per table, each case
// run as a CALL argument through the reader and session that mexhost uses,
// and its outcome read back from the JSON document the session writes, as
// on the other hosts.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "case_table.h"
#include "mexhost_run.h"

using namespace support;

namespace {

// The arrays an outcome's outputs hold, cells and what they hold counted.
size_t arrays_in(const std::vector<Value>& values)
{
    size_t n = 0;
    for (const Value& v : values)
        if (v.present) n += 1 + arrays_in(v.cells);
    return n;
}

class CaseTable : public ::testing::TestWithParam<std::string> {};

}  // namespace

// A plug-in that creates an array besides its outputs, or one before ending
// through its own error exit, or leaves any alive, fails its case.
TEST_P(CaseTable, EveryCasePassesOnTheStandInHost)
{
    const std::string table = GetParam();
    const std::vector<Case> cases = load_table(std::filesystem::path(NUMTBX_CASES_DIR) / table);
    const std::vector<Allowance> allowances = load_allowances(NUMTBX_CASES_DIR);
    ASSERT_FALSE(cases.empty()) << table << " holds no case";
    mexhost::SessionOptions json;
    json.json = true;
    size_t passed = 0;
    for (const Case& c : cases) {
        const size_t live_before = standin::live_arrays();
        Result got;
        {
            const Ran r = run_script(loader(), c.call, json, "");
            try {
                got = result_from_json(r.out);
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.where << ": " << c.call << ": " << e.what() << ": " << r.out;
                continue;
            }
        }
        EXPECT_EQ(standin::live_arrays(), live_before) << c.call << ": arrays left alive after the call";
        EXPECT_TRUE(got.counted) << c.call << ": not a plug-in call";
        if (got.ok) {
            EXPECT_EQ(got.arrays_created, arrays_in(got.outputs)) << c.call << ": arrays created besides the outputs";
        } else if (got.identifier.rfind("mexhost:", 0) != 0) {
            EXPECT_EQ(got.arrays_created, 0u) << c.call << ": arrays created before the error exit \"" << got.message
                                              << "\"";
        }
        const std::string diff = compare(c, got, allowed_ulps(allowances, "stand-in", c.call));
        if (diff.empty())
            ++passed;
        else
            ADD_FAILURE() << c.where << ": " << c.call << ": " << diff;
    }
    std::printf("stand-in host, %s: %zu of %zu cases passed\n", table.c_str(), passed, cases.size());
}

// Each table is a test of its own, named after it
// (StandIn/CaseTable.EveryCasePassesOnTheStandInHost/pairstat).
INSTANTIATE_TEST_SUITE_P(StandIn, CaseTable, ::testing::ValuesIn(case_tables(NUMTBX_CASES_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& table) {
                             return std::filesystem::path(table.param).stem().string();
                         });

// An allowance names a call of the tables exactly, so that none outlives its
// case. The check first on a fixture whose allowances name one call of its
// table and one that is not there, then on the tables' own allowances.
TEST(CaseAllowances, EveryAllowanceNamesACase)
{
    const std::string fixture = NUMTBX_CASES_FIXTURE_DIR;
    const std::vector<Allowance> listed = load_allowances(fixture);
    ASSERT_EQ(listed.size(), 2u);
    const std::vector<Allowance> stale = allowances_without_case(load_cases(fixture), listed);
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].call, "tailt(2, 11)");
    EXPECT_EQ(stale[0].where, "allowances.tsv:2");
    // An allowance holds for its host alone.
    EXPECT_EQ(allowed_ulps(listed, "windows", "tailt(2, 10)"), 1u);
    EXPECT_EQ(allowed_ulps(listed, "stand-in", "tailt(2, 10)"), 0u);

    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(NUMTBX_CASES_DIR) / "allowances.tsv"));
    for (const Allowance& a : allowances_without_case(load_cases(NUMTBX_CASES_DIR), load_allowances(NUMTBX_CASES_DIR)))
        ADD_FAILURE() << a.where << ": no case calls " << a.call;
}
