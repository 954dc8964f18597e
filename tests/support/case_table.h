// The shared case table (tests/cases/*.tsv): reading it, and comparing what
// a host returned with what a case expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_call.h"

namespace support {

struct ExpectedValue {
    enum Kind { BITS, ULPS, EXACT, TOLERANCE, ANY_NAN } kind = EXACT;
    uint64_t bits = 0;
    double value = 0;
    double tolerance = 0;
    uint64_t ulps = 0;
    std::string text;  // as written in the table
};

struct ExpectedOutput {
    bool is_cell = false;
    bool present = true;  // false for `-`, an empty cell
    size_t m = 0, n = 0;
    std::vector<ExpectedValue> values;
    std::vector<ExpectedOutput> cells;
};

struct Case {
    std::string where;  // FILE:LINE
    std::string call;
    std::string why;
    enum Kind { OUTPUTS, ERROR_TEXT, ERROR_ID } kind = OUTPUTS;
    std::string text;  // message or identifier
    std::vector<ExpectedOutput> outputs;
};

// Every case of every .tsv file in `dir`, files in name order. Throws
// std::runtime_error naming the line of a malformed case.
std::vector<Case> load_cases(const std::string& dir);

// "" when `got` is what the case expects, else what differs.
std::string compare(const Case& c, const Result& got);

// One JSON document of `mexhost --json` as a Result. Throws
// std::runtime_error when the text is not such a document.
Result result_from_json(const std::string& json);

}  // namespace support
