// mexhost: runs plug-in calls and short scripts written in the host's
// syntax and shows their outputs as the host would, or as JSON.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#  include <shellapi.h>
#endif

#include "datafile.h"
#include "isolate.h"
#include "mexloader.h"
#include "session.h"
#include "syntax.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

// Turns the command line into options and a list of sources, parses each source into statements,
// and runs them in order in one session with one workspace. main prepares the streams and the
// argument list and hands over to run, which does the rest; the other functions serve these two
// with paths, byte counts, messages and the display of a syntax error. The exit status travels
// back up as return values.
const char USAGE[] =
    "usage: mexhost [OPTION]... [-f FILE | - | 'CALL']...\n"
    "\n"
    "Runs statements in the host's syntax: each CALL given on the command line,\n"
    "the script FILE, or a script read from standard input ('-'):\n"
    "  mexhost 'pairstat([1 2 3 4], [1 3 2 4], 2)'\n"
    "  mexhost '[t, z] = rsignif(0.5, 10, 1e-20)'\n"
    "  mexhost -f analysis.m\n"
    "\n"
    "A script has one statement per line, or several separated by ',' or ';'; a\n"
    "statement ending in ';' shows nothing. '%' starts a comment and '...' continues\n"
    "a line. Statements are plug-in calls and assignments (x = ..., [a, ~] = ...) of\n"
    "literals, variables, ranges (a:b, a:s:b), transposes (' and .'), subscripts\n"
    "(x(2:end, 1), x(:), x(mask)), unary minus, + and -, the class conversions,\n"
    "zeros, ones, true, false, cell, complex, sparse, numel, size, the data\n"
    "readers readmatrix('file.csv') (options 'Delimiter', 'DecimalSeparator',\n"
    "'NumHeaderLines') and load('file.txt'), and writematrix(A, 'file.csv').\n"
    "\n"
    "  --path DIR          look for plug-ins in DIR and its @CLASS/private folders;\n"
    "                      may be repeated (default: the toolbox folder beside the\n"
    "                      program's folder)\n"
    "  --format F          show values as short (default), long (17 significant\n"
    "                      digits) or hex (bit patterns)\n"
    "  --json              print one JSON document per shown statement instead; a\n"
    "                      call's document also counts the arrays it created\n"
    "                      (\"arrays_created\") and left unreachable (\"arrays_leaked\")\n"
    "  --keep-going        run the rest of a script after an error\n"
    "  --isolate           run each plug-in call in a child process: a call that\n"
    "                      crashes ends with the error mexhost:crashed\n"
    "  --memory-limit N    the most bytes the arrays of one call may take; 10M, 2G:\n"
    "                      2^20, 2^30 bytes (K, M, G, T)\n"
    "  -f FILE             run the script FILE ('-' for standard input)\n"
    "  --help, -h          print this text\n"
    "  --                  end of the options: what follows are CALLs\n"
    "\n"
    "Every script and CALL is read before any runs. An error ends the script or\n"
    "CALL it is in; the next ones still run. Exit status: 0 when every statement\n"
    "ran, 1 when one ended in an error, 2 for a usage or syntax error.\n";

void put(FILE* stream, const std::string& text)
{
    // Written by length, not as a format or a C string, so '%' and null bytes in the text come out
    // as they are.
    std::fwrite(text.data(), 1, text.size(), stream);
}

// One line that names what was wrong; the usage is one option away.
int usage_error(const std::string& message)
{
    put(stderr, "mexhost: " + message + "; try 'mexhost --help'\n");
    return 2;
}

// The system is asked first because argv[0] may be a bare name found through PATH, which does not
// tell the folder. It is only the fallback, made absolute against the current directory.
fs::path executable_path(const char* argv0)
{
    std::error_code ec;
#if defined(_WIN32)
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A count equal to the buffer size means the path was cut short, so only a smaller one is
    // used.
    if (n > 0 && n < buffer.size()) return fs::path(std::wstring(buffer.data(), n));
#else
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return p;
#endif
    return fs::absolute(argv0, ec);
}

std::string default_toolbox(const char* argv0)
{
#if defined(_WIN32)
    const char* folder = "toolbox-win64";
#else
    const char* folder = "toolbox";
#endif
    // The first parent_path drops the file name, the second the program's folder:
    // /opt/m/bin/mexhost gives /opt/m/toolbox.
    return (executable_path(argv0).parent_path().parent_path() / folder).u8string();
}

// Characters of a line shown around the fault, before and after it: a
// long line is cut to this window, with "..." where it is cut.
constexpr size_t SHOWN_BEFORE = 60, SHOWN_AFTER = 20;

// "    TEXT" and a caret under the faulty character, for the line that holds
// the offset, or the window of it around the fault.
std::string point_at(const std::string& text, size_t pos)
{
    pos = std::min(pos, text.size());
    // The search starts before pos, so a fault at a line break belongs to the line that it ends.
    // At 0 there is nothing to search, and pos - 1 would wrap.
    const size_t before = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    const size_t line_start = before == std::string::npos ? 0 : before + 1;
    size_t line_end = text.find('\n', pos);
    if (line_end == std::string::npos) line_end = text.size();
    // The '\r' of a CRLF line end is left out of the display. The max keeps line_end from falling
    // before pos when the fault is at the '\n' itself.
    if (line_end > line_start && text[line_end - 1] == '\r') line_end = std::max(pos, line_end - 1);
    // Whole characters: a window edge steps back to a character's first byte.
    size_t from = pos, to = pos;
    // n grows only on a character's first byte, so the loop stops exactly on one; a two-byte
    // letter takes two steps and counts once.
    for (size_t n = 0; from > line_start && n < SHOWN_BEFORE;) {
        --from;
        if (mexhost::starts_character(text[from])) ++n;
    }
    // The faulty character is counted too, hence "<=": up to 21 characters from pos on.
    for (size_t n = 0; to < line_end && n <= SHOWN_AFTER;) {
        ++to;
        if (to == line_end || mexhost::starts_character(text[to])) ++n;
    }
    while (to < line_end && !mexhost::starts_character(text[to])) ++to;
    // In an ASCII line of 200 characters with the fault at offset 100, the window runs from 40 to
    // 121 and both ends get dots.
    const std::string lead = from > line_start ? "..." : "";
    const std::string tail = to < line_end ? "..." : "";
    std::string caret(lead.size(), ' ');
    // One column per character, not per byte, and a tab for a tab, so that the caret lands under
    // the fault however wide the terminal shows tabs.
    for (size_t i = from; i < pos; ++i)
        if (mexhost::starts_character(text[i])) caret += text[i] == '\t' ? '\t' : ' ';
    return "    " + lead + text.substr(from, to - from) + tail + "\n    " + caret + "^\n";
}

bool read_stdin(std::string& text)
{
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
    // fread gives 0 at the end of input and on an error alike; the stream's error flag tells them
    // apart.
    return !std::ferror(stdin);
}

// A count of bytes: a whole number, with K, M, G or T after it for 2^10,
// 2^20, 2^30 or 2^40 of them (either case).
bool parse_bytes(std::string s, size_t& bytes)
{
    unsigned shift = 0;
    if (!s.empty()) {
        const char* const UNITS = "KMGT";
        for (unsigned k = 0; k < 4; ++k)
            if (s.back() == UNITS[k] || s.back() == UNITS[k] + ('a' - 'A')) {
                // K is entry 0 and shifts by 10, T is entry 3 and shifts by 40. The suffix is
                // removed so that only digits are left to read.
                shift = 10 * (k + 1);
                s.pop_back();
                break;
            }
    }
    // A lone "K" is empty by now. Twenty digits are enough for the largest 64-bit value,
    // 18446744073709551615.
    if (s.empty() || s.size() > 20) return false;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const unsigned long long next = v * 10 + static_cast<unsigned>(c - '0');
        // Unsigned arithmetic wraps silently; dividing back gives v again only when it did not.
        if (next / 10 != v) return false;
        v = next;
    }
    // The limit is shifted down instead of v up, so the test itself cannot overflow. With a 32-bit
    // size_t "4G" is refused, since SIZE_MAX >> 30 is 3.
    if (v == 0 || v > (static_cast<unsigned long long>(SIZE_MAX) >> shift)) return false;
    bytes = static_cast<size_t>(v << shift);
    return true;
}

#if defined(_WIN32)
// The arguments as UTF-8, from the wide command line: the narrow one is in
// the ANSI code page, which cannot hold most characters.
bool utf8_arguments(std::vector<std::string>& out)
{
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide) return false;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const int len = static_cast<int>(wcslen(wide[i]));
        std::string s;
        // The conversion reports failure for a length of 0, so an empty argument skips it and
        // stays an empty string.
        if (len > 0) {
            // This first call only measures. The flag makes a lone surrogate fail here instead of
            // being replaced, and the explicit length keeps the terminating null out of the size.
            const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], len, nullptr, 0, nullptr, nullptr);
            if (size <= 0) {
                // Leaves the loop rather than the function, so that LocalFree below still releases
                // the array.
                ok = false;
                break;
            }
            s.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], len, s.data(), size, nullptr, nullptr);
        }
        out.push_back(std::move(s));
    }
    LocalFree(wide);
    return ok;
}
#endif

// Options apply to the sources on either side of them, because parsing and running start only
// after the argument loop. A usage error returns from inside that loop, before any statement has
// run.
int run(const std::vector<std::string>& args, const char* argv0)
{
    std::vector<std::string> path;
    std::vector<mexhost::Source> sources;
    mexhost::SessionOptions options;
    bool options_end = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a CALL, and after "--" so does one that starts with '-'.
        if (options_end || arg.empty() || arg[0] != '-') {
            sources.push_back(mexhost::Source{"", arg, {}});
            continue;
        }
        std::string option = arg, value;
        bool has_value = false;
        const size_t eq = arg.find('=');
        // Split at the first '=', so a value may hold others: "--path=a=b" gives the folder "a=b".
        // Only "--" options are split.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        // Advances i past a value given as a separate argument, so the loop does not read it again
        // as an option or a CALL. That argument is taken even when it starts with '-', which is
        // what lets "-f -" work.
        auto take_value = [&]() -> bool {
            if (has_value) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        // Switches are compared with the whole argument, so "--json=1" is refused as unknown;
        // options with a value are compared with the part before '='.
        if (arg == "--") {
            options_end = true;
        } else if (arg == "--help" || arg == "-h") {
            put(stdout, USAGE);
            return 0;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--keep-going") {
            options.keep_going = true;
        } else if (arg == "--isolate") {
            options.isolate = true;
        } else if (arg == "-" || arg == "-f") {
            std::string file = "-";
            if (arg == "-f" && (!take_value() || value.empty())) return usage_error("-f needs a script file");
            if (arg == "-f") file = value;
            mexhost::Source s{file, "", {}};
            if (file == "-") {
                if (!read_stdin(s.text)) return usage_error("cannot read the script from standard input");
            } else {
                try {
                    s.text = mexhost::read_file(file, "");
                } catch (const mexhost::DataFileError&) {
                    put(stderr, "mexhost: cannot read the script '" + file + "'\n");
                    return 2;
                }
            }
            sources.push_back(std::move(s));
        } else if (option == "--path") {
            if (!take_value() || value.empty()) return usage_error("--path needs a folder");
            std::error_code ec;
            // The error_code form does not throw. A missing path may set ec as well, so that error
            // is excepted below and keeps the plain "does not exist" message.
            const fs::file_status st = fs::status(fs::u8path(value), ec);
            if (!fs::is_directory(st)) {
                std::string what = "the folder '" + value + "' does not exist";
                if (fs::is_regular_file(st)) what = "'" + value + "' is a file, not a folder";
                else if (fs::exists(st)) what = "'" + value + "' is not a folder";
                else if (ec && ec != std::errc::no_such_file_or_directory)
                    what = "'" + value + "' cannot be looked at: " + ec.message();
                put(stderr, "mexhost: --path: " + what + "\n");
                return 2;
            }
            path.push_back(value);
        } else if (option == "--format") {
            if (!take_value()) return usage_error("--format needs short, long or hex");
            if (value == "short") options.format = mexhost::Format::Short;
            else if (value == "long") options.format = mexhost::Format::Long;
            else if (value == "hex") options.format = mexhost::Format::Hex;
            else return usage_error("--format: unknown format '" + value + "' (short, long or hex)");
        } else if (option == "--memory-limit") {
            size_t bytes = 0;
            if (!take_value() || !parse_bytes(value, bytes))
                return usage_error("--memory-limit needs a number of bytes (a whole number above 0, "
                                   "or with K, M, G or T after it for 2^10, 2^20, 2^30 or 2^40)");
            standin::set_memory_limit(bytes);
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }
    // The default is used only when no --path was given: a given folder replaces it rather than
    // adding to it.
    if (path.empty()) path.push_back(default_toolbox(argv0));
    if (sources.empty()) {
        put(stderr, USAGE);
        return 2;
    }

    bool syntax_error = false;
    // The loop goes on after a faulty source, so one run reports the first syntax error of each of
    // them.
    for (mexhost::Source& s : sources) {
        try {
            s.statements = mexhost::read_script(s.text);
        } catch (const mexhost::SyntaxError& e) {
            put(stderr, "mexhost: syntax error at " + mexhost::place_of(s, e.offset) + ": " + e.message + "\n" +
                            point_at(s.text, e.offset));
            syntax_error = true;
        }
    }
    if (syntax_error) return 2;

    // The loader and the workspace are declared before the session that is given them, so they are
    // destroyed after it.
    standin::Loader loader(path);
    mexhost::Variables workspace;
    mexhost::Session session(loader, options, workspace, stdout, stderr);
    int status = 0;
    // A failure is kept in status and later successes do not reset it.
    for (const mexhost::Source& s : sources)
        if (session.run(s) != 0) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(_WIN32)
    // In text mode the Windows runtime would turn each "\n" written into "\r\n" and alter what is
    // read. The mode is set before any input or output, for an isolated child too.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        std::vector<std::string> args;
#if defined(_WIN32)
        // The child process of an isolated call, started by this program.
        std::string result_handle;
        // Tested before the arguments are converted: a child returns from here and never reaches
        // run.
        if (mexhost::isolated_child(result_handle)) return mexhost::serve_isolated_call(result_handle);
        if (!utf8_arguments(args)) {
            put(stderr, "mexhost: an argument is not valid text (it holds a lone UTF-16 surrogate)\n");
            return 2;
        }
#else
        args.assign(argv, argv + argc);
#endif
        // argc can be 0; args is then empty, and a fixed name takes the place of argv[0].
        return run(args, argc > 0 ? argv[0] : "mexhost");
    } catch (const std::bad_alloc&) {
        // Flushed first, so that output still in the buffer comes before the message when both
        // streams go to the same place.
        std::fflush(stdout);
        put(stderr, "Out of memory.\n");
        return 1;
    }
}
