// The script driver: mexhost scripts from a seeded grammar (statements,
// expressions, plug-in calls, data files of hostile layouts), a share of
// them with a few bytes changed, read and run as mexhost runs them. Each
// script must end in a syntax error or run to status 0 or 1, give one JSON
// document per line that parses, leave no array alive once its session
// ends, and give the same output when run again. A fault prints the script
// and aborts; the sanitizers stop on any memory fault or undefined
// behaviour.
//
//   random_scripts [--seed N] [--seconds S | --scripts N]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "function_list.h"
#include "session.h"
#include "syntax.h"

namespace {

// Each array of a script stays far below this, so that a statement asking
// for a huge one fails at once.
constexpr size_t MEMORY_LIMIT = size_t{16} << 20;
// Nesting budget for one expression. The Grammar methods pass a smaller depth into brackets,
// arguments and subscripts, and at 0 only literals and names are left to choose from.
constexpr int MAX_DEPTH = 5;

// Literals up to the limits of a double and past them: 1e400 is too large for one, 1e-400 too
// small, and the exponent in 1e2147483648 is one more than a 32-bit int holds.
const char* const NUMBERS[] = {
    "0", "1", "2", "3", "-0", "0.5", "2.5", "1e-20", "1e16", "1e308", "1.7976931348623157e308", "4.9406564584124654e-324",
    "9007199254740992", "9223372036854775807", "18446744073709551615", "1e400", "1e-400", "1e2147483648",
    "1e-4000000000", "1e4000000000", "123.456", ".5", "5.", "1e+3", "2i", "3.5j", "1E5", "0.1", "4e16", "7", "10",
};
// Kept to a few names so that a later statement has a good chance of reading what an earlier one
// assigned.
const char* const NAMES[] = {"a", "b", "v", "x", "ans"};
const char* const OWN[] = {"zeros", "ones", "true", "false", "cell", "complex", "sparse", "numel", "size", "double",
                           "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64",
                           "logical", "NaN", "Inf", "pi", "eps", "i"};
// Every plug-in of the toolbox, the private ones among them.
const std::vector<std::string>& plugins()
{
    // Built on the first call and then reused. Grammar::call picks by index, so a change in the
    // function list or in this order changes the scripts a seed gives.
    static const std::vector<std::string> names = [] {
        const std::vector<support::ToolboxFunction> list = support::toolbox_functions(NUMTBX_FUNCTION_LIST);
        std::vector<std::string> all = support::toolbox_names(list, "plugin");
        for (const std::string& name : support::toolbox_names(list, "private")) all.push_back(name);
        return all;
    }();
    return names;
}
// These names must match what write_data_files creates. The exceptions are missing.csv, which it
// does not write, and written.csv, which is there only once a script has written it.
const char* const FILES[] = {"quoted.csv", "ragged.csv", "utf16.csv", "utf16_bare.csv", "nul.csv", "exponents.csv",
                             "wide.csv", "empty.csv", "header.csv", "crlf.csv", "semicolons.csv", "folder.csv",
                             "numbers.txt", "missing.csv", "unterminated.csv", "decimal.csv", "written.csv"};
// readmatrix's and writematrix's name-value pairs, some of them refused.
const char* const READ_OPTIONS[] = {", 'Delimiter', ';'", ", 'delimiter', 'tab'", ", 'Delimiter', ' '",
                                    ", 'DecimalSeparator', ','", ", 'NumHeaderLines', 1", ", 'NumHeaderLines', 0",
                                    ", 'NumHeaderLines', 1e300", ", 'Delimiter', ','", ", 'Range', 'A1'",
                                    ", 'Delimiter'", ", 'DecimalSeparator', '\"'", ", 'Delimiter', '|'"};
// The empty entry stands twice, so two picks in eight add no option.
const char* const WRITE_OPTIONS[] = {"", "", ", 'Delimiter', ';'", ", 'Delimiter', 'tab'", ", 'WriteMode', 'append'",
                                     ", 'FileType', 'text'", ", 'WriteMode'", ", 'Delimiter', 'x'"};

// The data files the scripts read, in the working folder.
void write_data_files()
{
    // The temporary stream closes at the end of its statement, so the file is complete when put
    // returns.
    auto put = [](const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; };
    put("quoted.csv", "name,age\n\"Smith, John\",42\n\"say \"\"hi\"\"\",\"7\"\n\"two\nlines\",3\n");
    put("ragged.csv", "1\n1,2,3\n\n4,5\n1,2,3,4,5,6\n");
    // The length is given because the text holds NUL bytes, at which a plain C string would end.
    // The literal is split because \xFE followed by 1 would read as one longer hex escape, and \0
    // followed by 2 as the octal escape \02. The first two bytes are the little-endian byte order
    // mark; the next file has the same text without it.
    put("utf16.csv", std::string("\xFF\xFE" "1\0,\0" "2\0\n\0", 10));
    put("utf16_bare.csv", std::string("1\0,\0" "2\0\n\0", 8));
    put("nul.csv", std::string("1,2\n3,\0\n", 8));
    put("exponents.csv", "1e-4000000000,1e4000000000,1e2147483648\n");
    // One row of 600 fields, then 600 rows of one field. Padded to a rectangle that is 601 x 600 =
    // 360600 values, about 2.9 MB as doubles, which is still under MEMORY_LIMIT.
    std::string wide;
    for (int k = 0; k < 600; ++k) wide += k ? ",1" : "1";
    wide += "\n";
    for (int k = 0; k < 600; ++k) wide += "2\n";
    put("wide.csv", wide);
    put("empty.csv", "");
    put("header.csv", "x,y\nonly text\n");
    put("crlf.csv", "a;b\r\n1;2\r\n3;4\r\n");
    put("semicolons.csv", "1;2;3\n4;;6\n");
    put("numbers.txt", "1 2 % comment\n3 4\n");
    put("unterminated.csv", "1,\"2\n3,4\n");
    put("decimal.csv", "x;y\n1,5;-2,25e1\n\"3,5\";4.5\n");
    // A folder under a data file's name: the path exists but cannot be read as a file.
    std::filesystem::create_directories("folder.csv");
}

// Writes script text by recursive descent: statement, expr, term, primary and subscript each
// return a piece of source and draw their choices from the one generator. Adding, dropping or
// reordering a draw therefore changes everything generated after it. The standard leaves the
// distributions' algorithms to the library, so a seed repeats its scripts only with the same
// build.
class Grammar {
public:
    explicit Grammar(uint64_t seed) : rng_(seed) {}

    std::string script()
    {
        std::string s;
        const int statements = pick(1, 6);
        for (int k = 0; k < statements; ++k) {
            s += statement();
            // A newline is listed twice to make it likelier; the comma and the bare semicolon put
            // the next statement on the same line.
            s += pick_of({"\n", "\n", ";\n", ", ", "; ", " % note\n", "\r\n"});
        }
        // About three scripts in ten are damaged; the others keep the grammar's form, so that many
        // get past the parser and run.
        if (chance(0.3)) mutate(s);
        return s;
    }

private:
    std::mt19937_64 rng_;

    // Both ends are included, and lo must not exceed hi; callers picking an index therefore need a
    // list that is not empty.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <size_t N>
    const char* pick_of(const char* const (&list)[N])
    {
        return list[pick(0, static_cast<int>(N) - 1)];
    }
    // The list's own array is gone after the call, but the pointer returned is to a string
    // literal, which lasts for the whole program.
    const char* pick_of(std::initializer_list<const char*> list) { return list.begin()[pick(0, int(list.size()) - 1)]; }

    std::string statement()
    {
        // Out of ten: four assignments, one assignment to several outputs, two calls (a fifth of
        // them writematrix) and three bare expressions.
        const int k = pick(0, 9);
        if (k < 4) return std::string(pick_of(NAMES)) + " = " + expr(MAX_DEPTH);
        if (k < 5) {
            std::string outs = "[";
            for (int n = pick(1, 3), j = 0; j < n; ++j) outs += std::string(j ? ", " : "") + (chance(0.2) ? "~" : pick_of(NAMES));
            return outs + "] = " + (chance(0.5) ? "size(" + expr(3) + ")" : call(3));
        }
        if (k < 7) return chance(0.2) ? "writematrix(" + expr(3) + ", 'written.csv'" + pick_of(WRITE_OPTIONS) + ")"
                                      : call(MAX_DEPTH);
        return expr(MAX_DEPTH);
    }

    std::string call(int depth)
    {
        // The number of arguments is drawn without regard to the plug-in chosen, so calls with too
        // few or too many come up as well.
        std::string s = plugins()[pick(0, static_cast<int>(plugins().size()) - 1)] + "(";
        for (int n = pick(0, 3), j = 0; j < n; ++j) s += std::string(j ? ", " : "") + expr(depth - 1);
        return s + ")";
    }

    std::string expr(int depth)
    {
        // The depth test ends the recursion, and the extra one in four keeps typical expressions
        // short. For example, a sum in expr(5) is made of term(4), whose brackets hold expr(3),
        // then a sum there term(2), and so on down to primary(0).
        if (depth <= 0 || chance(0.25)) return primary(0);
        const int k = pick(0, 9);
        if (k < 3) {
            std::string s = term(depth - 1);
            for (int n = pick(1, 2), j = 0; j < n; ++j) s += std::string(pick_of({" + ", " - ", "+", "-"})) + term(depth - 1);
            return s;
        }
        // A range of two or three parts, whose operands may be of any kind, not just numbers.
        if (k < 5) {
            std::string s = term(depth - 1) + ":" + term(depth - 1);
            if (chance(0.5)) s += ":" + term(depth - 1);
            return s;
        }
        // The depth is passed on unchanged, since primary takes one off before it nests an
        // expression.
        return term(depth);
    }

    std::string term(int depth)
    {
        const int k = pick(0, 9);
        // The depth is held at 0 here, so a run of signs is ended by chance, not by depth: each
        // further sign has a chance of one in five.
        if (k < 2) return std::string(pick_of({"-", "+", "- "})) + term(depth - 1 < 0 ? 0 : depth - 1);
        std::string s = primary(depth);
        while (chance(0.2)) s += pick_of({"'", ".'"});
        return s;
    }

    std::string subscript(int depth)
    {
        // The fixed forms are picked without knowing the variable's size, so a mask of three may
        // meet an array of another length. Three picks in eight give a whole expression.
        const int k = pick(0, 7);
        if (k == 0) return ":";
        if (k == 1) return "end";
        if (k == 2) return "end-1:end";
        if (k == 3) return "[true false true]";
        if (k == 4) return "false";
        return expr(depth - 1);
    }

    std::string primary(int depth)
    {
        // At depth 0 only cases 0 to 3 can come up, and none of them nests anything. Otherwise 12
        // goes to the default, which indexes x.
        const int k = depth <= 0 ? pick(0, 3) : pick(0, 12);
        switch (k) {
        case 0:
        case 1: return pick_of(NUMBERS);
        // Among them an empty text, a doubled quote, and one character that takes two bytes in
        // UTF-8.
        case 2: return pick_of({"'abc'", "''", "'it''s'", "'\xc3\xa9'", "'a'"});
        case 3: return pick_of(NAMES);
        case 4:
        case 5: {
            // No rows gives "[]". Each row draws its own length, so a row of one element may stand
            // above a row of three.
            std::string s = "[";
            for (int r = pick(0, 3), i = 0; i < r; ++i) {
                if (i) s += pick_of({"; ", "\n"});
                for (int c = pick(1, 3), j = 0; j < c; ++j) s += std::string(j ? pick_of({", ", " "}) : "") + expr(depth - 1);
            }
            return s + "]";
        }
        case 6: return "{" + expr(depth - 1) + ", " + expr(depth - 1) + "}";
        case 7: {
            std::string s = std::string(pick_of(OWN)) + "(";
            for (int n = pick(0, 2), j = 0; j < n; ++j) s += std::string(j ? ", " : "") + expr(depth - 1);
            return s + ")";
        }
        case 8: return std::string(pick_of(NAMES)) + "(" + subscript(depth) + (chance(0.4) ? ", " + subscript(depth) : "") + ")";
        case 9:
            // readmatrix gets none, one or two options; the two are drawn separately and may be
            // the same or contradict each other.
            if (chance(0.5)) return std::string("load('") + pick_of(FILES) + "')";
            return std::string("readmatrix('") + pick_of(FILES) + "'" + (chance(0.5) ? pick_of(READ_OPTIONS) : "") +
                   (chance(0.3) ? pick_of(READ_OPTIONS) : "") + ")";
        case 10: return "(" + expr(depth - 1) + ")";
        case 11: return call(depth - 1);
        default: return "x(" + expr(depth - 1) + ")";
        }
    }

    // A few bytes deleted, inserted or repeated.
    void mutate(std::string& s)
    {
        // The closing NUL counts in sizeof, so the last index used below is sizeof BYTES - 2.
        // Inserted alone, \xc3, \xa9 or \xff gives text that is not valid UTF-8.
        static const char BYTES[] = "()[]{}'\",;:=+-.%~ \n\t0123456789eEijx\xc3\xa9\xff";
        // Emptiness is tested on each turn, because a deletion may take the last byte and leave no
        // position to pick.
        for (int n = pick(1, 3), j = 0; j < n && !s.empty(); ++j) {
            const size_t at = static_cast<size_t>(pick(0, static_cast<int>(s.size()) - 1));
            const int k = pick(0, 2);
            if (k == 0) s.erase(at, 1);
            else if (k == 1) s.insert(at, 1, BYTES[pick(0, static_cast<int>(sizeof BYTES) - 2)]);
            else s.insert(at, s.substr(at, static_cast<size_t>(pick(1, 8))));
        }
    }
};

// What one run gave, kept as plain values so that two runs can be compared after their sessions
// are gone. After a syntax error both texts stay empty.
struct Run {
    int status = -1;  // 2: a syntax error
    std::string out, err;
};

// Ends the process at once, so the clean-up in main is skipped and the working folder stays behind
// with its files.
[[noreturn]] void fault(const std::string& script, const std::string& what)
{
    std::fprintf(stderr, "random_scripts: %s\nthe script, as a C string:\n\"", what.c_str());
    // Read as unsigned, so that bytes from 0x80 up are not negative in the range tests. The ""
    // printed after a hex escape closes the literal: byte ff before a 1 comes out as \xff""1, not
    // as one longer escape.
    for (unsigned char c : script) {
        if (c == '\n') std::fputs("\\n", stderr);
        else if (c == '"' || c == '\\') std::fprintf(stderr, "\\%c", c);
        else if (c < 0x20 || c >= 0x7f) std::fprintf(stderr, "\\x%02x\"\"", c);
        else std::fputc(c, stderr);
    }
    std::fputs("\"\n", stderr);
    std::abort();
}

Run run(standin::Loader& loader, const std::string& text, bool json)
{
    // Each run starts with no file written, so that a second run reads what
    // the first did.
    std::remove("written.csv");
    Run r;
    mexhost::Source source{"s.m", text, {}};
    try {
        source.statements = mexhost::read_script(text);
    } catch (const mexhost::SyntaxError& e) {
        // An offset equal to the size is allowed, for an error at the end of the text. Lines and
        // columns count from 1.
        if (e.offset > text.size() || e.line < 1 || e.column < 1) fault(text, "a syntax error outside the text");
        r.status = 2;
        return r;
    }
    char* out_text = nullptr;
    char* err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    {
        // The inner block destroys the session, then the workspace, while both streams are still
        // open, and before the caller counts the arrays left alive.
        mexhost::SessionOptions options;
        options.json = json;
        options.keep_going = true;
        mexhost::Variables workspace;
        mexhost::Session session(loader, options, workspace, out, err);
        r.status = session.run(source);
    }
    // The buffers and sizes of open_memstream are only up to date after a flush or a close, so the
    // streams are closed before the texts are copied. The buffers then belong to this function,
    // which frees them.
    std::fclose(out);
    std::fclose(err);
    r.out.assign(out_text, out_size);
    r.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    // With scripts at 0 the time decides when to stop; any other count takes precedence over
    // --seconds.
    uint64_t seed = 1, scripts = 0;
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--seconds")) seconds = std::strtod(argv[i + 1], nullptr);
        else if (!std::strcmp(argv[i], "--scripts")) scripts = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: random_scripts [--seed N] [--seconds S | --scripts N]\n");
            return 2;
        }
    }
    // The process id keeps drivers running side by side out of each other's files. Scripts name
    // files without a folder, so the working folder must be changed before the files are written.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("random_scripts_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    write_data_files();

    standin::set_memory_limit(MEMORY_LIMIT);
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    Grammar grammar(seed);
    // Taken once the loader exists, so that arrays alive before the first script are not counted
    // against it.
    const size_t arrays_before = standin::live_arrays();
    uint64_t n = 0, syntax_errors = 0, failed = 0, documents = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    for (; scripts ? n < scripts : elapsed() < seconds; ++n) {
        const std::string text = grammar.script();
        // Even-numbered scripts run with JSON output and odd ones without, so both forms get the
        // same share.
        const bool json = n % 2 == 0;
        const Run first = run(loader, text, json);
        if (first.status != 0 && first.status != 1 && first.status != 2) fault(text, "an exit status other than 0, 1 or 2");
        if (standin::live_arrays() != arrays_before) fault(text, "arrays left alive after the session");
        if (json) {
            size_t from = 0;
            // Empty output passes; otherwise each document must end in a newline, the last one
            // too.
            while (from < first.out.size()) {
                const size_t nl = first.out.find('\n', from);
                if (nl == std::string::npos) fault(text, "JSON output that does not end its line");
                const auto doc = nlohmann::json::parse(first.out.substr(from, nl - from), nullptr, false);
                // With exceptions turned off, bad text gives a discarded value. A line that parses
                // but is no object, such as a lone number, fails the tests for the two keys.
                if (doc.is_discarded() || !doc.contains("outputs") || !doc.contains("error"))
                    fault(text, "a line of JSON that does not parse: " + first.out.substr(from, nl - from));
                ++documents;
                from = nl + 1;
            }
        }
        // The same loader serves both runs, so state left behind by the first shows up here if it
        // alters the status or either text.
        const Run again = run(loader, text, json);
        if (again.status != first.status || again.out != first.out || again.err != first.err)
            fault(text, "a second run that differs from the first");
        // The comparisons add 0 or 1; a script that ends with status 0 is in neither count.
        syntax_errors += first.status == 2;
        failed += first.status == 1;
    }
    // Step out of the folder first, so that the process is not left in a working folder that no
    // longer exists.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    std::printf("script driver, seed %llu: %llu scripts in %.1f s, %llu syntax errors, %llu ended in an error, "
                "%llu JSON documents\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(n), elapsed(),
                static_cast<unsigned long long>(syntax_errors), static_cast<unsigned long long>(failed),
                static_cast<unsigned long long>(documents));
    return 0;
}
