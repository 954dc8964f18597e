// The three hosts give the same bits: random calls of every numeric plug-in
// go to the stand-in host (mexhost --json), to the Windows build under wine
// (mexhost.exe --json) and to Octave (eval_calls.m), and every output of
// every call must be the same bit pattern on all three. Every plug-in of the
// toolbox's list (NUMTBX_FUNCTION_LIST) that a caller reaches must be among
// the calls: one without them fails the run.
//
// usage: hosts_agree CALLS_PER_PLUGIN MEXHOST TOOLBOX WINE MEXHOST_EXE
//                    WIN_TOOLBOX OCTAVE_CLI OCTAVE_TOOLBOX SCRIPT_DIR WORK_DIR
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "case_table.h"
#include "function_list.h"
#include "program.h"

namespace {

struct Call {
    int nout;
    std::string text;
};

// Nine significant digits: short literals, which every host reads as the
// same double.
std::string lit(double v)
{
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    if (std::isnan(v)) return "NaN";
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

std::string row(const std::vector<double>& v)
{
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + lit(v[i]);
    return s + "]";
}

std::vector<Call> make_calls(int per_plugin)
{
    std::mt19937_64 g(20261221);
    auto u = [&](double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(g() >> 11) * 0x1p-53); };
    std::vector<Call> calls;
    for (int i = 0; i < per_plugin; ++i) {
        // The scalar functions work element by element: every other call
        // gives each argument three elements, or one repeated.
        const bool rows = i % 2 == 1;
        auto arg = [&](auto draw) {
            if (!rows || g() % 3 == 0) return lit(draw());
            std::vector<double> v(3);
            for (double& e : v) e = draw();
            return row(v);
        };
        calls.push_back({1, "lanczoslog(" + arg([&] { return i % 4 == 1 ? std::pow(10.0, u(-6, 6)) : u(0.01, 200); }) + ")"});
        calls.push_back({1, "frontfactor(" + arg([&] { return u(0.1, 50); }) + ", " + arg([&] { return u(0.1, 50); }) + ", " +
                                arg([&] { return u(0, 1); }) + ")"});
        calls.push_back({1, "contfrac(" + arg([&] { return u(0.5, 20); }) + ", " + arg([&] { return u(0.5, 20); }) + ", " +
                                arg([&] { return u(0, 1); }) + ")"});
        calls.push_back({1, "tailt(" + arg([&] { return u(-10, 10); }) + ", " + arg([&] { return u(4.5, 200); }) + ")"});
        const double tiny[] = {0, 1e-20, 1e-3};
        calls.push_back({2, "rsignif(" + arg([&] { return u(-1, 1); }) + ", " + arg([&] { return std::floor(u(1, 500)); }) + ", " +
                                arg([&] { return tiny[g() % 3]; }) + ")"});
        const int n = 3 + static_cast<int>(g() % 8);
        std::vector<double> x(n), y(n);
        for (int k = 0; k < n; ++k) {
            x[k] = u(-100, 100);
            y[k] = x[k] * u(-2, 2) + u(-50, 50);
        }
        calls.push_back({1, "pairstat(" + row(x) + ", " + row(y) + ", " + lit(std::floor(u(1, 50))) + ")"});
        // The elementwise pair over their whole ranges, four elements a call:
        // x uniform, near 0 and near 1 (to 1e-8, what nine digits hold); shapes 1e-3 to 1e7; t to 1e300, df
        // 0.1 to 1e9 and Inf.
        std::vector<double> bx(4), ba(4), bb(4), tt(4), td(4);
        for (int k = 0; k < 4; ++k) {
            bx[k] = k == 0 ? u(0, 1) : k == 1 ? std::pow(10.0, u(-30, 0)) : 1 - std::pow(10.0, u(-8, 0));
            ba[k] = std::pow(10.0, u(-3, 7));
            bb[k] = std::pow(10.0, u(-3, 7));
            tt[k] = (k & 1 ? -1 : 1) * std::pow(10.0, k == 3 ? u(0, 300) : u(-6, 1.5));
            td[k] = k == 2 && i % 4 == 0 ? INFINITY : std::pow(10.0, u(-1, 9));
        }
        calls.push_back({1, "ibeta(" + row(bx) + ", " + row(ba) + ", " + row(bb) + ")"});
        calls.push_back({1, "tprob(" + row(tt) + ", " + row(td) + ")"});
    }
    // pairstats on enough columns for several units of work, so on several
    // threads (the Windows build's thread runtime among them): X against Y,
    // and X alone.
    auto matrix = [&](int n, int k) {
        std::string m = "[";
        for (int r = 0; r < n; ++r) {
            std::vector<double> v(k);
            for (double& e : v) e = u(-10, 10);
            m += (r ? "; " : "") + row(v);
        }
        return m + "]";
    };
    calls.push_back({3, "pairstats(" + matrix(3, 10) + ", " + matrix(3, 400) + ", 1, 'Threads', 3)"});
    calls.push_back({1, "pairstats(" + matrix(2, 200) + ", 1, 'Threads', 4)"});
    // The missing-data forms: about one value in ten NaN.
    auto gappy = [&](int n, int k) {
        std::string m = "[";
        for (int r = 0; r < n; ++r) {
            std::vector<double> v(k);
            for (double& e : v) e = u(0, 1) < 0.1 ? NAN : u(-10, 10);
            m += (r ? "; " : "") + row(v);
        }
        return m + "]";
    };
    calls.push_back({5, "pairstats(" + gappy(12, 60) + ", 'Rows', 'pairwise', 'Threads', 3)"});
    calls.push_back({5, "pairstats(" + gappy(9, 5) + ", " + gappy(9, 70) + ", [], 'Rows', 'pairwise', 'Tail', 'left')"});
    calls.push_back({5, "pairstats(" + gappy(30, 4) + ", " + gappy(30, 8) + ", 'Rows', 'complete', 'Tail', 'right')"});
    // The rank types: values on a grid of halves (ties in every column), some
    // NaN for 'pairwise'; n = 30 keeps Kendall's exact P in play, n = 40 not.
    auto tied = [&](int n, int k, double missing) {
        std::string m = "[";
        for (int r = 0; r < n; ++r) {
            std::vector<double> v(k);
            for (double& e : v) e = u(0, 1) < missing ? NAN : std::floor(u(0, 12)) * 0.5;
            m += (r ? "; " : "") + row(v);
        }
        return m + "]";
    };
    calls.push_back({5, "pairstats(" + tied(40, 30, 0.1) + ", 'Type', 'Kendall', 'Rows', 'pairwise', 'Threads', 3)"});
    calls.push_back({4, "pairstats(" + matrix(30, 12) + ", 'Type', 'Kendall', 'Tail', 'right', 'Threads', 2)"});
    calls.push_back({5, "pairstats(" + tied(20, 4, 0.1) + ", " + tied(20, 40, 0.1) +
                            ", [], 'Type', 'Spearman', 'Rows', 'pairwise', 'Tail', 'left')"});
    calls.push_back({4, "pairstats(" + tied(50, 40, 0.0) + ", 'Type', 'Spearman', 'Threads', 4)"});
    return calls;
}

// One line per call, as eval_calls.m writes it.
std::string line_of(const support::Result& r)
{
    if (!r.ok) return "error";
    std::string s;
    for (size_t k = 0; k < r.outputs.size(); ++k) {
        const support::Value& v = r.outputs[k];
        if (k) s += " | ";
        s += std::to_string(v.m) + "x" + std::to_string(v.n);
        for (double d : v.v) {
            char b[24];
            std::snprintf(b, sizeof b, " %016" PRIx64, support::bits(d));
            s += b;
        }
    }
    return s;
}

// The calls through mexhost (native or under wine), in chunks that keep each
// command line well under the Windows limit of 32767 characters.
bool via_mexhost(const std::vector<std::string>& prefix, const std::vector<Call>& calls, std::vector<std::string>& out)
{
    size_t i = 0;
    while (i < calls.size()) {
        std::vector<std::string> args = prefix;
        size_t length = 0;
        const size_t first = i;
        while (i < calls.size() && length + calls[i].text.size() < 30000) {
            std::string c = calls[i].text;
            static const char* const lhs[] = {"", "", "[a, b] = ", "[a, b, c] = ", "[a, b, c, d] = ",
                                              "[a, b, c, d, e] = "};
            c = lhs[calls[i].nout] + c;
            length += c.size() + 3;
            args.push_back(c);
            ++i;
        }
        std::string text;
        int status = 0;
        if (!support::run_program(args, text, status)) return false;
        const std::vector<std::string> docs = support::json_documents(text);
        if (docs.size() != i - first) {
            std::fprintf(stderr, "%s printed %zu documents for %zu calls\n", prefix[0].c_str(), docs.size(), i - first);
            return false;
        }
        for (const std::string& d : docs) out.push_back(line_of(support::result_from_json(d)));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 11) {
        std::fprintf(stderr, "usage: hosts_agree CALLS_PER_PLUGIN MEXHOST TOOLBOX WINE MEXHOST_EXE WIN_TOOLBOX "
                             "OCTAVE_CLI OCTAVE_TOOLBOX SCRIPT_DIR WORK_DIR\n");
        return 2;
    }
    const std::vector<Call> calls = make_calls(std::atoi(argv[1]));
    bool uncovered = false;
    for (const std::string& name : support::toolbox_names(support::toolbox_functions(NUMTBX_FUNCTION_LIST), "plugin")) {
        bool called = false;
        for (const Call& c : calls) called = called || c.text.rfind(name + "(", 0) == 0;
        if (!called) {
            std::fprintf(stderr, "no random calls of the plug-in %s: give it some in make_calls\n", name.c_str());
            uncovered = true;
        }
    }
    if (uncovered) return 1;
    std::vector<std::string> linux_out, win_out, octave_out;
    if (!via_mexhost({argv[2], "--path", argv[3], "--json"}, calls, linux_out) ||
        !via_mexhost({argv[4], argv[5], "--path", std::string("Z:") + argv[6], "--json"}, calls, win_out)) {
        std::fprintf(stderr, "cannot run mexhost\n");
        return 1;
    }
    const std::string work = argv[10];
    {
        std::ofstream f(work + "/hosts_agree_calls.txt");
        for (const Call& c : calls) f << c.nout << '\t' << c.text << '\n';
    }
    std::string ignored;
    int status = 0;
    const std::string eval = "addpath('" + std::string(argv[9]) + "'); addpath('" + argv[8] + "'); eval_calls('" +
                             work + "/hosts_agree_calls.txt', '" + work + "/hosts_agree_octave.txt');";
    if (!support::run_program({argv[7], "--no-gui", "--norc", "--no-history", "--quiet", "--eval", eval}, ignored, status)) {
        std::fprintf(stderr, "cannot run %s\n", argv[7]);
        return 1;
    }
    std::ifstream f(work + "/hosts_agree_octave.txt");
    for (std::string line; std::getline(f, line);) octave_out.push_back(line);
    if (octave_out.size() != calls.size()) {
        std::fprintf(stderr, "Octave wrote %zu lines for %zu calls\n", octave_out.size(), calls.size());
        return 1;
    }
    size_t same = 0, errors = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (linux_out[i] == "error") ++errors;
        if (linux_out[i] == win_out[i] && linux_out[i] == octave_out[i]) {
            ++same;
            continue;
        }
        std::printf("DIFFER %s\n  stand-in host: %s\n  Windows:       %s\n  Octave:        %s\n", calls[i].text.c_str(),
                    linux_out[i].c_str(), win_out[i].c_str(), octave_out[i].c_str());
    }
    const size_t per = std::strtoul(argv[1], nullptr, 10);
    const size_t kinds = per ? calls.size() / per : 0;
    std::printf("three hosts checks: %zu of %zu random calls give the same bits (%s each of %zu kinds of call)%s\n",
                same, calls.size(), argv[1], kinds, errors ? ", some ending in an error" : "");
    return same == calls.size() && errors == 0 ? 0 : 1;
}
