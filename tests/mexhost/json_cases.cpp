// The shared case table through mexhost --json: every case goes, in one run,
// to mexhost (mexhost.exe under wine for the Windows build), and each JSON
// document is compared with what the case expects.
//
// usage: json_cases WINE MEXHOST_EXE TOOLBOX_DIR CASES_DIR [WHAT]
//
// WINE "-" runs a native mexhost instead, with TOOLBOX_DIR as it is. WHAT
// names the toolbox in the summary line (default: TOOLBOX_DIR).
#include <cstdio>
#include <string>
#include <vector>

#include "case_table.h"
#include "program.h"

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: json_cases WINE MEXHOST_EXE TOOLBOX_DIR CASES_DIR [WHAT]\n");
        return 2;
    }
    std::vector<support::Case> cases;
    std::vector<support::Allowance> allowances;
    try {
        cases = support::load_cases(argv[4]);
        allowances = support::load_allowances(argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const bool native = std::string(argv[1]) == "-";
    std::vector<std::string> args = {argv[1], argv[2], "--path", std::string("Z:") + argv[3], "--json"};
    if (native) args = {argv[2], "--path", argv[3], "--json"};
    for (const support::Case& c : cases) args.push_back(c.call);

    std::string out;
    int status = 0;
    if (!support::run_program(args, out, status)) {
        std::fprintf(stderr, "cannot run %s\n", args[0].c_str());
        return 1;
    }
    const std::vector<std::string> lines = support::json_documents(out);
    if (lines.size() != cases.size()) {
        std::fprintf(stderr, "mexhost.exe printed %zu JSON documents for %zu calls (status %d):\n%s\n", lines.size(),
                     cases.size(), status, out.c_str());
        return 1;
    }
    size_t passed = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string diff;
        try {
            diff = support::compare(cases[i], support::result_from_json(lines[i]),
                                    support::allowed_ulps(allowances, native ? "stand-in" : "windows", cases[i].call));
        } catch (const std::exception& e) {
            diff = e.what();
        }
        if (diff.empty())
            ++passed;
        else
            std::printf("FAIL %s: %s: %s\n", cases[i].where.c_str(), cases[i].call.c_str(), diff.c_str());
    }
    std::printf("%s, %s: %zu of %zu cases passed\n", native ? "mexhost --json" : "Windows mexhost.exe --json under wine",
                argc == 6 ? argv[5] : argv[3], passed, cases.size());
    return passed == cases.size() ? 0 : 1;
}
