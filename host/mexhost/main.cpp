// mexhost: runs plug-in calls written in the host's call syntax and shows
// their outputs as the host would, or as JSON.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#endif

#include "mexloader.h"
#include "parse.h"
#include "show.h"

namespace fs = std::filesystem;

namespace {

const char USAGE[] =
    "usage: mexhost [--path DIR]... [--format short|long|hex] [--json] 'CALL'...\n"
    "\n"
    "Runs each CALL, a plug-in call in the host's syntax with literal arguments:\n"
    "  mexhost 'pairstat([1 2 3 4], [1 3 2 4], 2)'\n"
    "  mexhost '[p, z] = rsignif(0.5, 10, 1e-20)'\n"
    "\n"
    "  --path DIR     look for plug-ins in DIR and its @CLASS/private folders; may be\n"
    "                 repeated (default: the toolbox folder beside the program's folder)\n"
    "  --format F     show values as short (default), long (17 significant digits)\n"
    "                 or hex (bit patterns)\n"
    "  --json         print one JSON document per call instead\n"
    "  --help         print this text\n"
    "\n"
    "Every CALL is read before any runs. Exit status: 0 when every call returned,\n"
    "1 when a call ended in an error, 2 for a usage or syntax error.\n";

void put(FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

int usage_error(const std::string& message)
{
    put(stderr, "mexhost: " + message + "\n" + USAGE);
    return 2;
}

fs::path executable_path(const char* argv0)
{
    std::error_code ec;
#if defined(_WIN32)
    std::vector<char> buffer(32768);
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n > 0 && n < buffer.size()) return fs::path(std::string(buffer.data(), n));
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
    return (executable_path(argv0).parent_path().parent_path() / folder).string();
}

// "    TEXT" and a caret under the faulty column, for the line of the call
// that holds it.
std::string point_at(const std::string& text, size_t column)
{
    size_t pos = 0;
    for (size_t col = 1; pos < text.size() && col < column; ++col) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    const size_t before = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    const size_t line_start = before == std::string::npos ? 0 : before + 1;
    size_t line_end = text.find('\n', pos);
    if (line_end == std::string::npos) line_end = text.size();
    std::string caret;
    for (size_t i = line_start; i < pos; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) caret += b == '\t' ? '\t' : ' ';
    }
    return "    " + text.substr(line_start, line_end - line_start) + "\n    " + caret + "^\n";
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::vector<std::string> path;
    std::vector<std::string> calls;
    mexhost::Format format = mexhost::Format::Short;
    bool json = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_end || arg.empty() || arg[0] != '-') {
            calls.push_back(arg);
            continue;
        }
        std::string option = arg, value;
        bool has_value = false;
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        auto take_value = [&]() -> bool {
            if (has_value) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (arg == "--") {
            options_end = true;
        } else if (arg == "--help" || arg == "-h") {
            put(stdout, USAGE);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (option == "--path") {
            if (!take_value() || value.empty()) return usage_error("--path needs a folder");
            path.push_back(value);
        } else if (option == "--format") {
            if (!take_value()) return usage_error("--format needs short, long or hex");
            if (value == "short") format = mexhost::Format::Short;
            else if (value == "long") format = mexhost::Format::Long;
            else if (value == "hex") format = mexhost::Format::Hex;
            else return usage_error("unknown format '" + value + "': use short, long or hex");
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }
    if (calls.empty()) return usage_error("no call given");

    std::vector<mexhost::ParsedCall> parsed;
    bool syntax_error = false;
    for (const std::string& text : calls) {
        try {
            parsed.push_back(mexhost::parse_call(text));
        } catch (const mexhost::SyntaxError& e) {
            put(stderr, "mexhost: syntax error at column " + std::to_string(e.column) + ": " + e.message + "\n" +
                            point_at(text, e.column));
            syntax_error = true;
        }
    }
    if (syntax_error) return 2;

    if (path.empty()) path.push_back(default_toolbox(argv[0]));
    mxhost::Loader loader(path);
    int status = 0;
    for (const mexhost::ParsedCall& call : parsed) {
        const mxhost::CallOutcome outcome = loader.call(call.function, call.nlhs(), call.input_pointers());
        if (json) {
            put(stdout, mexhost::to_json(outcome) + "\n");
        } else if (outcome.ok) {
            std::string shown;
            if (call.nlhs() == 0) {
                if (outcome.outputs[0]) shown = mexhost::show_value("ans", outcome.outputs[0].get(), format);
            } else {
                for (size_t k = 0; k < call.outputs.size(); ++k)
                    if (call.outputs[k] != "~")
                        shown += mexhost::show_value(call.outputs[k], outcome.outputs[k].get(), format);
            }
            put(stdout, shown);
        }
        std::fflush(stdout);
        if (!outcome.ok) {
            status = 1;
            // A function that is not there is reported without "Error using",
            // as the host does.
            if (outcome.identifier == "mexhost:undefinedFunction") put(stderr, outcome.message + "\n");
            else {
                std::string shown = "Error using " + call.function + "\n" + outcome.message + "\n";
                if (!outcome.identifier.empty()) shown += "(identifier: " + outcome.identifier + ")\n";
                put(stderr, shown);
            }
            std::fflush(stderr);
        }
    }
    return status;
}
