// The shared case table on the stand-in host, each outcome read back from
// the JSON document mexhost --json writes, as on the other hosts.
#include <cstdio>

#include <gtest/gtest.h>

#include "case_table.h"
#include "parse.h"

using namespace support;

TEST(CaseTable, EveryCasePassesOnTheStandInHost)
{
    const std::vector<Case> cases = load_cases(NUMTBX_CASES_DIR);
    const std::vector<Allowance> allowances = load_allowances(NUMTBX_CASES_DIR);
    ASSERT_FALSE(cases.empty());
    size_t passed = 0;
    for (const Case& c : cases) {
        mexhost::ParsedCall call;
        try {
            call = mexhost::parse_call(c.call);
        } catch (const mexhost::SyntaxError& e) {
            ADD_FAILURE() << c.where << ": " << c.call << ": syntax error at column " << e.column << ": " << e.message;
            continue;
        }
        const std::string diff = compare(c, support::call_through_json(call.function, call.nlhs(), call.input_pointers()),
                                         allowed_ulps(allowances, "stand-in", c.call));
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
