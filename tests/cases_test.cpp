// The shared case table on the stand-in host, each case run as a CALL
// argument through the reader and session that mexhost uses, and its
// outcome read back from the JSON document the session writes, as on the
// other hosts.
#include <cstdio>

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

}  // namespace

// A plug-in that creates an array besides its outputs, or one before ending
// through its own error exit, or leaves any alive, fails its case.
TEST(CaseTable, EveryCasePassesOnTheStandInHost)
{
    const std::vector<Case> cases = load_cases(NUMTBX_CASES_DIR);
    const std::vector<Allowance> allowances = load_allowances(NUMTBX_CASES_DIR);
    ASSERT_FALSE(cases.empty());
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
    std::printf("stand-in host: %zu of %zu cases passed\n", passed, cases.size());
}

// An allowance names a call of the tables exactly, so that none outlives its case.
TEST(CaseTable, EveryAllowanceNamesACase)
{
    const std::vector<Case> cases = load_cases(NUMTBX_CASES_DIR);
    for (const Allowance& a : load_allowances(NUMTBX_CASES_DIR)) {
        bool found = false;
        for (const Case& c : cases) found = found || c.call == a.call;
        EXPECT_TRUE(found) << a.where << ": no case calls " << a.call;
    }
}
