/*
 * Turns tab-separated tables of calls and expected results into cases, and checks what a call gave
 * against them. Loading runs from the directory through each table and line down to a recursive
 * parser for the expected column, which builds a tree of sizes, values and cells. Comparing walks
 * that tree beside the actual result, which can also be rebuilt from a JSON document, and returns
 * the first difference as text, or an empty string for a match. A separate list of allowances,
 * looked up by host and call, supplies the rounding distance that the comparison takes. Malformed
 * tables and documents end in a std::runtime_error.
 */
#include "case_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace support {

namespace {

const char* const ALLOWANCES = "allowances.tsv";

// --- the EXPECT column ------------------------------------------------------

struct Cursor {
    // Only a reference, so the text must outlive the cursor; load_table keeps it in its columns
    // while parsing.
    const std::string& s;
    size_t i = 0;
    void skip() { while (i < s.size() && s[i] == ' ') ++i; }
    // Moves past blanks even when the answer is no, so callers can test for several characters in
    // turn.
    bool at(char c) { skip(); return i < s.size() && s[i] == c; }
    [[noreturn]] void fail(const std::string& what) const
    {
        // The column counts from 1 within the parsed text, not within the table's line, and is
        // where the cursor stands, which after word() is just past the offending word.
        throw std::runtime_error(what + " at column " + std::to_string(i + 1) + " of '" + s + "'");
    }
    void expect(char c)
    {
        if (!at(c)) fail(std::string("expected '") + c + "'");
        ++i;
    }
    // Reads up to a blank or a bracket and leaves that character in place: from "2]" it takes "2",
    // and the caller then sees the "]". An empty word is an error, which is also what ends the
    // loop over an unclosed "[1 2" when the text runs out.
    std::string word()
    {
        skip();
        const size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != ']' && s[i] != '}' && s[i] != '[' && s[i] != '{') ++i;
        if (b == i) fail("expected a value");
        return s.substr(b, i - b);
    }
};

// The cursor serves only to place the error message. The whole word must be a number, so "1.5x" is
// refused.
double parse_double(const std::string& t, const Cursor& c)
{
    if (t == "NaN") return NAN;
    if (t == "Inf") return INFINITY;
    if (t == "-Inf") return -INFINITY;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end) c.fail("bad number '" + t + "'");
    return v;
}

// Reads one of three forms. "0x" with 16 digits names a bit pattern, "0.5~1e-15" is a value with
// an absolute tolerance, and a plain "0.5" must be met exactly.
ExpectedValue parse_value(const std::string& t, const Cursor& c)
{
    ExpectedValue v;
    v.text = t;
    const size_t tilde = t.find('~');
    const std::string head = t.substr(0, tilde);
    const std::string tail = tilde == std::string::npos ? "" : t.substr(tilde + 1);
    if (head.rfind("0x", 0) == 0) {
        // Two characters of prefix and 16 digits make 18. A shorter pattern is refused rather than
        // padded, since it could be a digit lost in the table.
        if (head.size() != 18) c.fail("a bit pattern has 16 hex digits: '" + t + "'");
        v.bits = std::strtoull(head.c_str() + 2, nullptr, 16);
        if (tilde != std::string::npos) c.fail("a bit pattern is exact; a host's allowance goes in allowances.tsv: '" + t + "'");
        v.kind = ExpectedValue::BITS;
        return v;
    }
    v.value = parse_double(head, c);
    if (tilde != std::string::npos) {
        v.kind = ExpectedValue::TOLERANCE;
        v.tolerance = parse_double(tail, c);
    } else {
        // A plain NaN accepts a NaN of whatever sign and payload; to demand a particular one, the
        // table must give its bits. Other plain values are held as bits, so 0 and -0 are different
        // expectations.
        v.kind = std::isnan(v.value) ? ExpectedValue::ANY_NAN : ExpectedValue::EXACT;
        v.bits = bits(v.value);
    }
    return v;
}

// Parses one output and calls itself for the contents of a cell array. In "1x2{1x1[3] -}" the
// first cell is a 1-by-1 matrix and the second is absent, marked by the dash.
ExpectedOutput parse_output(Cursor& c)
{
    ExpectedOutput o;
    c.skip();
    if (c.at('-')) {
        ++c.i;
        o.present = false;
        return o;
    }
    const size_t b = c.i;
    while (c.i < c.s.size() && (std::isdigit(static_cast<unsigned char>(c.s[c.i])) || c.s[c.i] == 'x')) ++c.i;
    const std::string size = c.s.substr(b, c.i - b);
    const size_t x = size.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == size.size()) c.fail("expected a size RxC");
    // Base 10 matters here: "0x3" is an empty matrix of 0 rows and 3 columns, and the conversion
    // has to stop at the "x" instead of taking it as a hexadecimal prefix.
    o.m = std::strtoull(size.c_str(), nullptr, 10);
    o.n = std::strtoull(size.c_str() + x + 1, nullptr, 10);
    if (c.at('[')) {
        ++c.i;
        while (!c.at(']')) o.values.push_back(parse_value(c.word(), c));
        ++c.i;
        // The list must fill the stated size: 2x3 needs six values, while 0x3[] needs none.
        if (o.values.size() != o.m * o.n) c.fail("the values do not fill " + size);
    } else if (c.at('{')) {
        ++c.i;
        o.is_cell = true;
        while (!c.at('}')) o.cells.push_back(parse_output(c));
        ++c.i;
        if (o.cells.size() != o.m * o.n) c.fail("the cells do not fill " + size);
    } else {
        c.fail("expected '[' or '{'");
    }
    return o;
}

// --- comparing ----------------------------------------------------------------

// Distance in units in the last place between two finite doubles or
// equal infinities.
uint64_t ulp_distance(uint64_t a, uint64_t b)
{
    // Doubles are stored as sign and magnitude, so negative ones are mapped to minus their
    // magnitude to make neighbouring values neighbouring integers. Both zeros become 0, and the
    // smallest positive and negative subnormals become 1 and -1, two units apart.
    auto ordered = [](uint64_t u) -> int64_t {
        return (u >> 63) ? -static_cast<int64_t>(u & 0x7fffffffffffffffull) : static_cast<int64_t>(u);
    };
    const int64_t x = ordered(a), y = ordered(b);
    return x > y ? static_cast<uint64_t>(x - y) : static_cast<uint64_t>(y - x);
}

std::string hex(uint64_t u)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%016llx", static_cast<unsigned long long>(u));
    return buffer;
}

// Returns an empty string on a match. The ulps allowance widens only bit patterns and plain
// values; a value with its own tolerance ignores it.
std::string matches(const ExpectedValue& e, double got, uint64_t ulps)
{
    const uint64_t g = bits(got);
    bool ok = false;
    switch (e.kind) {
    case ExpectedValue::BITS: case ExpectedValue::EXACT:
        // Equal bits pass first, so an expected NaN pattern can still match itself. NaNs are kept
        // out of the distance test, where a NaN's bits would count as just another number near
        // infinity. With an allowance above 0, 0 and -0 match, being 0 units apart.
        ok = g == e.bits ||
             (ulps > 0 && !std::isnan(got) && !std::isnan(from_bits(e.bits)) && ulp_distance(g, e.bits) <= ulps);
        break;
    case ExpectedValue::ANY_NAN: ok = std::isnan(got); break;
    // A NaN result makes this comparison false and so counts as a mismatch.
    case ExpectedValue::TOLERANCE: ok = std::fabs(got - e.value) <= e.tolerance; break;
    }
    if (ok) return "";
    char buffer[64];
    // 17 significant digits tell any two different finite doubles apart; the hex form beside them
    // also shows a NaN's payload.
    std::snprintf(buffer, sizeof buffer, "%.17g", got);
    return "expected " + e.text + ", got " + hex(g) + " (" + buffer + ")";
}

// Stops at the first difference and extends `where` on the way down, giving for example "output 1
// cell 2 element 3: ...". Presence, kind and size are settled before the loops, because these
// index `got` by the expected counts.
std::string compare_output(const ExpectedOutput& e, const Value& got, const std::string& where, uint64_t ulps)
{
    if (e.present != got.present) return where + (e.present ? ": missing" : ": expected an empty cell");
    if (!e.present) return "";
    if (e.is_cell != got.is_cell) return where + (e.is_cell ? ": expected a cell array" : ": expected a double matrix");
    if (e.m != got.m || e.n != got.n)
        return where + ": expected size " + std::to_string(e.m) + "x" + std::to_string(e.n) + ", got " +
               std::to_string(got.m) + "x" + std::to_string(got.n);
    for (size_t i = 0; i < e.values.size(); ++i) {
        const std::string d = matches(e.values[i], got.v[i], ulps);
        if (!d.empty()) return where + " element " + std::to_string(i + 1) + ": " + d;
    }
    for (size_t i = 0; i < e.cells.size(); ++i) {
        const std::string d = compare_output(e.cells[i], got.cells[i], where + " cell " + std::to_string(i + 1), ulps);
        if (!d.empty()) return d;
    }
    return "";
}

// --- mexhost's JSON documents --------------------------------------------------

Value value_from_json(const nlohmann::json& j)
{
    // A JSON null stands for an absent value, as the dash does in a table. Doubles travel as hex
    // bit patterns, so -0, NaN payloads and the last bit survive, which decimal text would not
    // guarantee.
    Value v;
    if (j.is_null()) {
        v.present = false;
        return v;
    }
    const nlohmann::json& size = j.at("size");
    if (!size.is_array() || size.size() != 2) throw std::runtime_error("JSON: size is not [m, n]");
    v.m = size[0].get<size_t>();
    v.n = size[1].get<size_t>();
    const std::string cls = j.at("class").get<std::string>();
    if (cls == "cell") {
        v.is_cell = true;
        for (const nlohmann::json& c : j.at("cells")) v.cells.push_back(value_from_json(c));
    } else {
        if (cls != "double") throw std::runtime_error("JSON: an output of class " + cls);
        for (const nlohmann::json& h : j.at("hex"))
            v.v.push_back(from_bits(std::strtoull(h.get<std::string>().c_str(), nullptr, 16)));
    }
    return v;
}

}  // namespace

// The stream is not tested after opening, so a directory without the file yields an empty list. A
// malformed line throws with its file name and line number.
std::vector<Allowance> load_allowances(const std::string& dir)
{
    std::vector<Allowance> list;
    std::ifstream in(std::filesystem::path(dir) / ALLOWANCES);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Allowance a;
        a.where = std::string(ALLOWANCES) + ":" + std::to_string(number);
        std::vector<std::string> columns;
        std::stringstream split(line);
        for (std::string col; std::getline(split, col, '\t');) columns.push_back(col);
        char* end = nullptr;
        if (columns.size() < 3) throw std::runtime_error(a.where + ": expected HOST<TAB>CALL<TAB>ULPS<TAB>WHY");
        a.host = columns[0];
        a.call = columns[1];
        a.ulps = std::strtoull(columns[2].c_str(), &end, 10);
        a.why = columns.size() > 3 ? columns[3] : "";
        if (a.host != "stand-in" && a.host != "windows" && a.host != "octave")
            throw std::runtime_error(a.where + ": the host is stand-in, windows or octave, not '" + a.host + "'");
        // An empty third column gets this far only when another follows it, since splitting drops
        // an empty last column. Trailing characters, as in "3x", are refused too, and 0 would
        // allow nothing beyond an exact match.
        if (columns[2].empty() || *end || a.ulps == 0)
            throw std::runtime_error(a.where + ": ULPS is a whole number above 0, not '" + columns[2] + "'");
        list.push_back(a);
    }
    return list;
}

// The call must equal the table's text character for character. The first of several matching
// entries wins, and 0 means that no allowance applies.
uint64_t allowed_ulps(const std::vector<Allowance>& list, const std::string& host, const std::string& call)
{
    for (const Allowance& a : list)
        if (a.host == host && a.call == call) return a.ulps;
    return 0;
}

// Finds allowances whose call text appears in no case, so that entries left behind by an edited
// table can be noticed. The host plays no part in the match.
std::vector<Allowance> allowances_without_case(const std::vector<Case>& cases, const std::vector<Allowance>& list)
{
    std::vector<Allowance> stale;
    for (const Allowance& a : list) {
        bool found = false;
        for (const Case& c : cases) found = found || c.call == a.call;
        if (!found) stale.push_back(a);
    }
    return stale;
}

std::vector<std::string> case_tables(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".tsv" && entry.path().filename() != ALLOWANCES)
            names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting keeps the order of cases the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Case> load_cases(const std::string& dir)
{
    std::vector<Case> cases;
    for (const std::string& name : case_tables(dir)) {
        std::vector<Case> table = load_table((std::filesystem::path(dir) / name).string());
        cases.insert(cases.end(), table.begin(), table.end());
    }
    return cases;
}

std::vector<Case> load_table(const std::string& path)
{
    const std::filesystem::path file(path);
    std::ifstream in(file);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<Case> cases;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A file with Windows line endings would otherwise leave a carriage return on the last
        // column, and an expected error text standing there would never match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Case c;
        c.where = file.filename().string() + ":" + std::to_string(number);
        std::vector<std::string> columns;
        std::stringstream split(line);
        for (std::string col; std::getline(split, col, '\t');) columns.push_back(col);
        if (columns.size() < 2) throw std::runtime_error(c.where + ": expected CALL<TAB>EXPECT");
        c.call = columns[0];
        c.why = columns.size() > 2 ? columns[2] : "";
        const std::string& expect = columns[1];
        try {
            if (expect.rfind("error: ", 0) == 0) {
                c.kind = Case::ERROR_TEXT;
                // Skips the seven characters of "error: "; the rest, blanks included, is the full
                // message expected.
                c.text = expect.substr(7);
            } else if (expect.rfind("id: ", 0) == 0) {
                c.kind = Case::ERROR_ID;
                c.text = expect.substr(4);
                // The first blank parts identifier from message: "id: mexhost:outOfMemory Out of
                // memory." expects that identifier and the message "Out of memory.". The message
                // has to be copied out before the text is cut short. Without a blank, the wording
                // is left open.
                const size_t space = c.text.find(' ');
                if (space != std::string::npos) {
                    c.message = c.text.substr(space + 1);
                    c.text.resize(space);
                }
            } else {
                // Blanks are skipped before the end is tested, so trailing ones do not start
                // another output. An empty column means that no outputs are expected.
                Cursor cur{expect};
                while (cur.skip(), cur.i < expect.size()) c.outputs.push_back(parse_output(cur));
            }
        } catch (const std::runtime_error& e) {
            // Adds the table's name and line to the parser's message, which knows only the column.
            throw std::runtime_error(c.where + ": " + e.what());
        }
        cases.push_back(c);
    }
    return cases;
}

// Returns an empty string when the result meets the case, otherwise the first difference. An
// ERROR_TEXT case checks the message alone; an ERROR_ID case checks the identifier, insists on
// some message, and compares its wording only if the table gives one. The allowance affects
// outputs only.
std::string compare(const Case& c, const Result& got, uint64_t ulps)
{
    switch (c.kind) {
    case Case::ERROR_TEXT:
        if (got.ok) return "expected the error \"" + c.text + "\", the call returned";
        if (got.message != c.text) return "expected the error \"" + c.text + "\", got \"" + got.message + "\"";
        return "";
    case Case::ERROR_ID:
        if (got.ok) return "expected the error " + c.text + ", the call returned";
        if (got.identifier != c.text)
            return "expected the error " + c.text + ", got " + got.identifier + " \"" + got.message + "\"";
        if (got.message.empty()) return "the error " + c.text + " has no message";
        if (!c.message.empty() && got.message != c.message)
            return "expected the error " + c.text + " \"" + c.message + "\", got \"" + got.message + "\"";
        return "";
    case Case::OUTPUTS:
        break;
    }
    if (!got.ok) return "the call ended with \"" + got.message + "\"";
    if (got.outputs.size() != c.outputs.size())
        return "expected " + std::to_string(c.outputs.size()) + " output(s), got " + std::to_string(got.outputs.size());
    for (size_t i = 0; i < c.outputs.size(); ++i) {
        const std::string d = compare_output(c.outputs[i], got.outputs[i], "output " + std::to_string(i + 1), ulps);
        if (!d.empty()) return d;
    }
    return "";
}

Result result_from_json(const std::string& json)
{
    Result r;
    try {
        const nlohmann::json doc = nlohmann::json::parse(json);
        const nlohmann::json& error = doc.at("error");
        // The counts are optional, and `counted` tells a document without them from one reporting
        // zero. They are read before the error branch returns, so a failed call carries them as
        // well.
        if (doc.contains("arrays_created")) {
            r.counted = true;
            r.arrays_created = doc.at("arrays_created").get<size_t>();
            r.arrays_leaked = doc.at("arrays_leaked").get<size_t>();
        }
        // The "error" key must be present in either case: an object describes a failure, and
        // anything else, such as null, means that the call returned.
        if (error.is_object()) {
            r.message = error.at("message").get<std::string>();
            r.identifier = error.at("identifier").get<std::string>();
            return r;
        }
        r.ok = true;
        for (const nlohmann::json& o : doc.at("outputs")) r.outputs.push_back(value_from_json(o));
    } catch (const nlohmann::json::exception& e) {
        // Only the library's own exceptions are converted here; the errors value_from_json throws
        // already carry the "JSON: " prefix and pass through unchanged.
        throw std::runtime_error(std::string("JSON: ") + e.what());
    }
    return r;
}

}  // namespace support
