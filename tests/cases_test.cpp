// The shared case table on the stand-in host.
#include <cstdio>

#include <gtest/gtest.h>

#include "case_table.h"
#include "parse.h"

using namespace support;

TEST(CaseTable, EveryCasePassesOnTheStandInHost)
{
    const std::vector<Case> cases = load_cases(NUMTBX_CASES_DIR);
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
        const std::string diff = compare(c, support::call(call.function, call.nlhs(), call.input_pointers()));
        if (diff.empty())
            ++passed;
        else
            ADD_FAILURE() << c.where << ": " << c.call << ": " << diff;
    }
    std::printf("stand-in host: %zu of %zu cases passed\n", passed, cases.size());
}
