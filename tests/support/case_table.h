// The shared case table (tests/cases/*.tsv): reading it, and comparing what
// a host returned with what a case expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_call.h"

namespace support {

struct ExpectedValue {
    enum Kind { BITS, EXACT, TOLERANCE, ANY_NAN } kind = EXACT;
    uint64_t bits = 0;
    double value = 0;
    double tolerance = 0;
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
    std::string text;     // message or identifier
    std::string message;  // ERROR_ID: the exact message, when the row gives one after the identifier
    std::vector<ExpectedOutput> outputs;
};

// The case tables of `dir`: the names of its .tsv files but allowances.tsv,
// in name order.
std::vector<std::string> case_tables(const std::string& dir);

// Every case of one table. Throws std::runtime_error naming the line of a
// malformed case, or the file when it cannot be read.
std::vector<Case> load_table(const std::string& path);

// Every case of every table of `dir`, tables in name order.
std::vector<Case> load_cases(const std::string& dir);

// What one host may be off from the tables' values, call by call
// (allowances.tsv beside the cases): HOST <TAB> CALL <TAB> ULPS <TAB> WHY.
struct Allowance {
    std::string where;  // FILE:LINE
    std::string host;   // stand-in, windows or octave
    std::string call;   // as the case table writes it
    uint64_t ulps = 0;
    std::string why;
};

// The allowances of `dir`/allowances.tsv (none if there is no such file).
// Throws std::runtime_error naming the line of a malformed one.
std::vector<Allowance> load_allowances(const std::string& dir);

// The units in the last place `host` may be off on `call`: 0 unless listed.
uint64_t allowed_ulps(const std::vector<Allowance>& list, const std::string& host, const std::string& call);

// The allowances of `list` whose call no case of `cases` makes.
std::vector<Allowance> allowances_without_case(const std::vector<Case>& cases, const std::vector<Allowance>& list);

// "" when `got` is what the case expects, else what differs. With `ulps`,
// a value written as a double may be that many units in the last place off
// (the distance of the bit patterns read as ordered integers); NaN stays NaN.
std::string compare(const Case& c, const Result& got, uint64_t ulps = 0);

// One JSON document of `mexhost --json` as a Result. Throws
// std::runtime_error when the text is not such a document.
Result result_from_json(const std::string& json);

}  // namespace support
