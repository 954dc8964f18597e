// The built mexhost program, run on the built pairstat plug-in.
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mexloader.h"

namespace {

// One finished run: both streams whole, and the exit status, or -1 when the shell did not exit
// normally, a value that no test here expects.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps each byte as it was written. A file that cannot be opened gives an empty
// string, so to the caller it looks the same as an empty file.
std::string slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// `args` is shell text: quote each call. `before` is shell text run first
// (a cd, a prlimit).
Outcome mexhost(const std::string& args, const std::string& before = "")
{
    // The process number keeps two builds' runs of a test from sharing files.
    const std::string base = testing::TempDir() + "mexhost_cli_" + std::to_string(getpid()) + "_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    // The names hold the test, not the run, so a second run in the same test uses the same two
    // files. That works because each run reads and removes them before it returns.
    const std::string out = base + ".out", err = base + ".err";
    // The text in before is put directly in front of the program, so it has to bring its own
    // ending: a blank after a prefix such as timeout 120, or && after a cd. The redirections bind
    // to the last command of the line, which is mexhost. The paths stand in single quotes, so none
    // of them may hold a single quote.
    const std::string command = before + std::string("'") + MEXHOST_EXE + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int rc = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// A scratch path of this process: two builds running the same test at once
// never share a file or a folder.
std::string scratch(const std::string& name)
{
    return testing::TempDir() + "mexhost_cli_" + std::to_string(getpid()) + "_" + name;
}

// Replaces what the file held before and returns its path for use in a command line. The stream is
// a temporary, so the text is flushed and the file closed at the end of that statement, before a
// program started by the caller can read it.
std::string write_file(const std::string& name, const std::string& text)
{
    const std::string path = scratch(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Under AddressSanitizer a capped address space leaves no room for its
// shadow memory, and it turns a crash into its own report and exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
// Reached only where __has_feature exists. The test of its value stands in an inner #if because a
// preprocessor without it could not parse the call, even behind defined(...) on the same line.
constexpr bool ADDRESS_SANITIZER = true;
#  else
constexpr bool ADDRESS_SANITIZER = false;
#  endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// Tries prlimit itself, as the tests that cap memory put it in front of mexhost and would
// otherwise fail for want of the tool. Under the sanitizer the answer is no and the shell is not
// started.
bool can_cap_memory()
{
    return !ADDRESS_SANITIZER && std::system("prlimit --version >/dev/null 2>&1") == 0;
}

// The quotes are part of the text: the shell then hands the call, with its blanks and brackets, to
// mexhost as one argument.
const char CALL[] = "'pairstat([1 2 3 4], [1 3 2 4], 2)'";

TEST(MexhostCli, JsonOfAReturnedCall)
{
    const Outcome r = mexhost(std::string("--json ") + CALL);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // r is one unit below 0.8: ((Sxy/n)/(sx+eps))/(sy+eps).
    EXPECT_EQ(r.out.rfind(R"({"outputs": [{"class": "double", "size": [1, 3], "hex": ["3fe9999999999999", )", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find(R"("text": ["0.79999999999999993", )"), std::string::npos) << r.out;
    // pairstat creates its one output row and nothing else.
    const std::string end = "], \"error\": null, \"arrays_created\": 1, \"arrays_leaked\": 0}\n";
    ASSERT_GT(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    // The first newline is also the last character, so the whole document stands on one line and
    // nothing follows it.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST(MexhostCli, JsonOfAnErrorExit)
{
    const Outcome r = mexhost("--json 'pairstat(1, 2)'");
    EXPECT_EQ(r.status, 1);
    // Under --json an error goes to both streams: as an object in the document, which is still
    // complete with an empty list of outputs, and as plain text on standard error. No array was
    // created, so the refusal came before any output was made.
    EXPECT_EQ(r.out, "{\"outputs\": [], \"error\": {\"message\": \"Three input!\", \"identifier\": \"numtbx:pairstat:NumInputs\"}, "
                     "\"arrays_created\": 0, \"arrays_leaked\": 0}\n");
    EXPECT_EQ(r.err, "Error using pairstat\nThree input!\n(identifier: numtbx:pairstat:NumInputs)\n");
}

TEST(MexhostCli, DisplayFormats)
{
    struct Case {
        std::string args;
        const char* out;  // the start of standard output
    };
    // The three numbers can be checked by hand. For x = 1 2 3 4 and y = 1 3 2 4, Sxy = 4 and Sxx =
    // Syy = 5, so r = 4/5 = 0.8; then atanh(0.8) = ln(9)/2 = 1.0986, and r * sqrt(2 / (1 - r^2)) =
    // 0.8 * sqrt(2 / 0.36) = 1.8856. In the last row x has no spread, and the expected results are
    // exact zeros.
    const Case table[] = {
        {CALL, "ans =\n\n    0.8000    1.0986    1.8856\n\n"},
        {std::string("--format long ") + CALL, "ans =\n\n   0.79999999999999993   "},
        {"--format=hex 'r = pairstat([1 2 3 4], [1 3 2 4], 2)'", "r =\n\n   3fe9999999999999   3ff193ea7aad030a   "},
        {"--format long 'pairstat([1 1 1], [2 5 7], 4)'", "ans =\n\n   0   0   0\n\n"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.args);
        const Outcome r = mexhost(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    }
}

TEST(MexhostCli, EveryCallRunsAndAnyErrorSetsStatusOne)
{
    // The failing call comes first on purpose: the status must stay 1 although the last call
    // succeeds.
    const Outcome r = mexhost(std::string("--json 'pairstat(1, 2)' ") + CALL);
    EXPECT_EQ(r.status, 1);
    const size_t line = r.out.find('\n');
    ASSERT_NE(line, std::string::npos);
    EXPECT_NE(r.out.find("Three input!"), std::string::npos);
    // The search starts at the end of the first line, so the value has to be in the second call's
    // own document.
    EXPECT_NE(r.out.find("3fe9999999999999", line), std::string::npos) << r.out;
}

TEST(MexhostCli, ASyntaxErrorRunsNoCall)
{
    // The sound call comes first and still must print nothing, which shows that all arguments are
    // parsed before one is run. Status 2 marks a fault in the command line or the syntax, status 1
    // a statement that failed. Columns count from 1: the closing parenthesis found in place of the
    // bracket is character 21, so the caret follows 4 blanks of indent and 20 more.
    const Outcome r = mexhost(std::string(CALL) + " 'pairstat([1 2 3 4, 2)'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "mexhost: syntax error at column 21: expected ']'\n"
              "    pairstat([1 2 3 4, 2)\n"
              "                        ^\n");
}

// A command line, its exit status, and a text its standard output or its
// standard error must hold (nullptr: not looked at).
struct ArgsCase {
    std::string args;
    int status;
    const char* in_out;
    const char* in_err;
};

// Each row is one run. The checks are EXPECT ones, so a row that fails does not stop the rows
// after it, and the trace names its arguments. The status is compared in each row; a stream only
// where the row gives a text for it.
template <size_t N>
void check_args(const ArgsCase (&table)[N])
{
    for (const ArgsCase& c : table) {
        SCOPED_TRACE(c.args);
        const Outcome r = mexhost(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.in_out) {
            EXPECT_NE(r.out.find(c.in_out), std::string::npos) << r.out;
        }
        if (c.in_err) {
            EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
        }
    }
}

TEST(MexhostCli, UsageAndSearchPath)
{
    // An empty folder serves as the search path in the last row: if pairstat were found all the
    // same, the default path would still be in use beside the given one.
    const std::string empty = scratch("empty_dir");
    std::filesystem::create_directories(empty);
    const ArgsCase table[] = {
        {"--help", 0, "usage: mexhost", nullptr},
        {"", 2, nullptr, "usage: mexhost"},
        {"'nosuchplugin(1)'", 1, nullptr, "Unrecognized function or variable 'nosuchplugin'. No nosuchplugin.mexa64 is "
                                          "on the search path.\n"},
        // the isolated child's interface is not an option
        {"--serve-call 5 'x = 1'", 2, nullptr, "unknown option '--serve-call'"},
        // a given path replaces the default one
        {"--path '" + empty + "' " + CALL, 1, nullptr, "Unrecognized function or variable 'pairstat'."},
    };
    check_args(table);    std::filesystem::remove_all(empty);
}

// A mistyped option gets one line that names it, not the whole usage.
TEST(MexhostCli, AMistypedOptionGetsOneLine)
{
    const struct {
        const char* args;
        const char* err;
    } table[] = {
        {"--formt long 'f'", "mexhost: unknown option '--formt'; try 'mexhost --help'\n"},
        {"--format LONG 'f'", "mexhost: --format: unknown format 'LONG' (short, long or hex); try 'mexhost --help'\n"},
        {"'f' --format", "mexhost: --format needs short, long or hex; try 'mexhost --help'\n"},
        {"--memory-limit 0 'f'",
         "mexhost: --memory-limit needs a number of bytes (a whole number above 0, or with K, M, G or T after it for "
         "2^10, 2^20, 2^30 or 2^40); try 'mexhost --help'\n"},
        {"--path", "mexhost: --path needs a folder; try 'mexhost --help'\n"},
        {"-f", "mexhost: -f needs a script file; try 'mexhost --help'\n"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.args);
        const Outcome r = mexhost(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The whole of standard error is compared, not its start, so a usage text printed after
        // the one line would fail here.
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(MexhostCli, APathThatIsNoFolderSaysWhatItIs)
{
    const std::string file = write_file("not_a_folder.txt", "x");
    const std::string loop = scratch("loop");
    // Two links that point at each other can never be resolved, so looking at the path fails with
    // a system error, which is neither a missing folder nor a plain file. Links left by an earlier
    // run are removed first, because create_symlink fails on a name that exists; remove takes away
    // the link itself and does not follow it.
    std::filesystem::remove(loop);
    std::filesystem::remove(loop + "2");
    std::filesystem::create_symlink(loop + "2", loop);
    std::filesystem::create_symlink(loop, loop + "2");
    for (const auto& [folder, what] : {std::pair<std::string, std::string>{file, "is a file, not a folder"},
                                       {loop, "cannot be looked at: "}}) {
        SCOPED_TRACE(what);
        const Outcome r = mexhost("--path '" + folder + "' 'x = 1'");
        EXPECT_EQ(r.status, 2);
        // The system's own words follow the colon in the second case, so only the start of the
        // text is compared.
        EXPECT_EQ(r.err.rfind("mexhost: --path: '" + folder + "' " + what, 0), 0u) << r.err;
    }
    std::filesystem::remove(loop);
    std::filesystem::remove(loop + "2");
}

TEST(MexhostCli, AFolderOnThePathThatCannotBeReadIsNamed)
{
    // Root reads every folder: the program then runs as nobody.
    std::string as_user;
    if (geteuid() == 0) {
        // The skip comes before the folder is made, so it leaves nothing behind.
        if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "root, and no setpriv";
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string dir = scratch("unreadable");
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::none);
    const Outcome r = mexhost("--path '" + dir + "' 'tailt(0, 10)'", as_user);
    // The permissions are restored and the folder removed before the first check, so the cleanup
    // happens whatever the checks find.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::filesystem::remove(dir);
    // The folder exists, so the option itself is accepted: the run ends with 1 from the failed
    // call, not with the 2 of a bad option. The message has to give both facts, that the name was
    // not found and that one folder could not be searched.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unrecognized function or variable 'tailt'. No tailt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(the folder '" + dir + "' on it cannot be read: "), std::string::npos) << r.err;
}

TEST(MexhostCli, ASyntaxErrorInALongLineShowsAWindowOfIt)
{
    std::string text = "x = [";
    for (int k = 0; k < 100000; ++k) text += "1 ";
    // The text is 5 + 2 * 100000 = 200005 characters long here, so the + lands at index 200005 and
    // the * at 200006. The + is read as a sign that needs a value after it, so the fault is at the
    // *. The message counts from 1 and gives column 200007, hence the fault + 1 below.
    const size_t fault = text.size() + 1;  // the '*'
    text += "+* 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];\n";
    const std::string script = write_file("long_line.m", text);
    const Outcome r = mexhost("-f '" + script + "'");
    // The 81 characters shown are 60 + 1 + 20. The caret line has 4 blanks of indent and then 63:
    // 3 under the leading dots and 60 under the text before the fault.
    EXPECT_EQ(r.status, 2);
    // 60 characters before the fault, the fault and 20 after.
    EXPECT_EQ(r.err, "mexhost: syntax error at " + script + ":1:" + std::to_string(fault + 1) + ": expected a value\n" +
                         "    ..." + text.substr(fault - 60, 81) + "...\n    " + std::string(63, ' ') + "^\n");
}

TEST(MexhostCli, ScriptsFromAFileAndFromStandardInput)
{
    // The script holds a comment, a statement continued over two lines and semicolons that silence
    // all but the last statement, so r(1) is the only thing shown, however the script reaches the
    // program.
    const std::string good = write_file("good.m", "x = [1 2 3 4]; % data\nr = pairstat(x, [1 3 2 4], ...\n  2);\nr(1)\n");
    const std::string shown = "ans =\n\n    0.8000\n\n";
    for (const std::string& args : {"-f '" + good + "'", "- <'" + good + "'", "'x = [1 2 3 4];' -f '" + good + "'"}) {
        SCOPED_TRACE(args);
        const Outcome r = mexhost(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, shown);
    }

    // A syntax error anywhere runs nothing, and names the file, line and column.
    const std::string bad = write_file("bad.m", "x = 1\ny = (2\n");
    // The first line, x = 1, would print if it ran, so the empty output shows that the file is
    // parsed to its end first. The second line has 6 characters and the parenthesis is missed
    // after them, at column 7, where the caret stands.
    const Outcome r = mexhost("-f '" + bad + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mexhost: syntax error at " + bad + ":2:7: expected ')'\n    y = (2\n          ^\n");
    const Outcome piped = mexhost("- <'" + bad + "'");
    EXPECT_EQ(piped.err.rfind("mexhost: syntax error at standard input:2:7: ", 0), 0u) << piped.err;
}

TEST(MexhostCli, AnErrorEndsItsScriptAndTheNextOnesRun)
{
    const std::string script = write_file("stops.m", "a = 1\nb = a(2)\nc = 3\n");
    struct Case {
        std::string args;
        const char* out;
    };
    const Case table[] = {
        {"-f '" + script + "' 'd = 4'", "a =\n\n     1\n\nd =\n\n     4\n\n"},
        {"--keep-going -f '" + script + "' 'd = 4'", "a =\n\n     1\n\nc =\n\n     3\n\nd =\n\n     4\n\n"},
        {"'a = 1; b = a(2), c = 3' 'd = 4'", "d =\n\n     4\n\n"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.args);
        const Outcome r = mexhost(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find("Index exceeds the number of array elements. Index must not exceed 1."), std::string::npos)
            << r.err;
    }
}

TEST(MexhostCli, DataFilesAreFoundFromTheWorkingDirectory)
{
    const std::string dir = scratch("data");
    std::filesystem::create_directories(dir);
    // Both files hold the pairs of CALL as columns, hence the same 0.8 from pairstat. The CSV also
    // has a line of names, which must not become a row of data.
    std::ofstream(dir + "/pairs.csv") << "x,y\n1,1\n2,3\n3,2\n4,4\n";
    std::ofstream(dir + "/pairs.txt") << "1 1\n2 3\n3 2\n4 4\n";
    const std::string cd = "cd '" + dir + "' && ";
    for (const char* reader : {"readmatrix('pairs.csv')", "load('pairs.txt')"}) {
        SCOPED_TRACE(reader);
        const Outcome r = mexhost(std::string("\"d = ") + reader + "; r = pairstat(d(:, 1), d(:, 2), 2); r(1)\"", cd);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "ans =\n\n    0.8000\n\n");
    }
    // The failed read ends its own argument only, so e = 1 is still shown. Column 5 is where
    // readmatrix begins, after the four characters of "d = ".
    const Outcome missing = mexhost("\"d = readmatrix('nothere.csv');\" 'e = 1'", cd);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "e =\n\n     1\n\n");
    EXPECT_EQ(missing.err, "Error at column 5: Unable to find or open 'nothere.csv'. Check the path and filename or "
                           "file permissions.\n");
    EXPECT_NE(missing.err.find("Unable to find or open 'nothere.csv'."), std::string::npos) << missing.err;    std::filesystem::remove_all(dir);
}

// readmatrix's name-value options and writematrix, as a script uses them
// in its working directory.
TEST(MexhostCli, ReadmatrixOptionsAndWritematrixInAScript)
{
    const std::string dir = scratch("files");
    std::filesystem::create_directories(dir);
    const std::string cd = "cd '" + dir + "' && ";
    std::ofstream(dir + "/eu.csv") << "1,5;2,25\n";
    std::ofstream(dir + "/unit.csv") << "name,\"unit\n1,2\n3,4\n";
    // The file has one line, with ; between the fields and a comma as the decimal sign. Skipping
    // one header line leaves nothing, and so must a count far beyond the file: 1e300 does not fit
    // an integer type and 18446744073709551615 is the largest uint64, so a conversion or a sum
    // that overflowed would show here.
    const Outcome eu = mexhost("\"readmatrix('eu.csv', 'Delimiter', ';', 'DecimalSeparator', ',')\" "
                               "\"readmatrix('eu.csv', 'NumHeaderLines', 1)\" "
                               "\"readmatrix('eu.csv', 'NumHeaderLines', 1e300)\" "
                               "\"readmatrix('eu.csv', 'NumHeaderLines', uint64(18446744073709551615))\"", cd);
    EXPECT_EQ(eu.status, 0) << eu.err;
    EXPECT_EQ(eu.out, "ans =\n\n    1.5000    2.2500\n\nans =\n\n     []\n\nans =\n\n     []\n\nans =\n\n     []\n\n");

    // written and read back: the same bits, the file as the host writes it
    std::filesystem::remove(dir + "/out.csv");
    // The values are those that lose something easily in text: the sign of -0, NaN, both
    // infinities, and 5e-324, the least subnormal, whose bits are a single 1. Hex format shows the
    // bits, where the short display could hide a difference. The file holds short texts such as
    // 0.1, and they must read back to the same doubles.
    const Outcome round = mexhost("--format hex \"A = [0.1 -0 NaN; Inf -Inf 5e-324]; writematrix(A, 'out.csv')\" "
                                  "\"B = readmatrix('out.csv'); A, B\"", cd);
    EXPECT_EQ(round.status, 0) << round.err;
    EXPECT_EQ(round.out, "A =\n\n   3fb999999999999a   8000000000000000   fff8000000000000\n"
                         "   7ff0000000000000   fff0000000000000   0000000000000001\n\n"
                         "B =\n\n   3fb999999999999a   8000000000000000   fff8000000000000\n"
                         "   7ff0000000000000   fff0000000000000   0000000000000001\n\n");
    EXPECT_EQ(slurp(dir + "/out.csv"), "0.1,-0,NaN\nInf,-Inf,5e-324\n");
    // The tab applies to the appended row alone: the earlier lines keep their commas, and a row of
    // two may follow rows of three. The statement has no semicolon and still shows nothing, as
    // writematrix gives no value.
    const Outcome more = mexhost("\"writematrix([1 2], 'out.csv', 'Delimiter', 'tab', 'WriteMode', 'append')\"", cd);
    EXPECT_EQ(more.status, 0) << more.err;
    EXPECT_EQ(more.out, "");
    EXPECT_EQ(slurp(dir + "/out.csv"), "0.1,-0,NaN\nInf,-Inf,5e-324\n1\t2\n");

    // each fault of the options names itself, with an identifier
    const struct {
        // Run between double quotes in the shell, so a statement may hold single quotes but no
        // double quote.
        const char* statement;
        // The column tells what is at fault. A bad argument is pointed at itself: in
        // readmatrix('eu.csv', 'Delimiter', 5) the option name starts at column 22 and its value
        // at 35. A fault of the call as a whole, such as a missing value, two options that clash
        // or a file that cannot be read or opened, gives column 1, where the call begins.
        const char* err;  // the start of the text, then the identifier line
        const char* identifier;
    } faults[] = {
        {"readmatrix('unit.csv')",
         "Error at column 1: readmatrix cannot read 'unit.csv': the quoted field that opens on line 1 has no closing "
         "quote.\n", "mexhost:readmatrix:unclosedQuote"},
        {"readmatrix('eu.csv', 'Range', 'A1:B2')",
         "Error at column 22: 'Range' is not an option of readmatrix here: mexhost reads 'Delimiter', "
         "'DecimalSeparator' and 'NumHeaderLines'\n", "mexhost:readmatrix:unknownOption"},
        {"readmatrix('eu.csv', 'Delimiter')", "Error at column 1: readmatrix takes the name of the file, then name-value",
         "mexhost:readmatrix:nameValue"},
        {"readmatrix('eu.csv', 5, ';')", "Error at column 22: an option name of readmatrix must be text",
         "mexhost:readmatrix:nameValue"},
        {"readmatrix('eu.csv', 'Delimiter', 5)", "Error at column 35: 'Delimiter' takes one character",
         "mexhost:readmatrix:badDelimiter"},
        {"readmatrix('eu.csv', 'Delimiter', '7')", "Error at column 35: 'Delimiter' takes one character",
         "mexhost:readmatrix:badDelimiter"},
        {"readmatrix('eu.csv', 'Delimiter', ',', 'DecimalSeparator', ',')",
         "Error at column 1: the delimiter and the decimal separator are both ','\n", "mexhost:readmatrix:badDelimiter"},
        {"readmatrix('eu.csv', 'DecimalSeparator', ',,')", "Error at column 42: 'DecimalSeparator' takes one character",
         "mexhost:readmatrix:badDecimalSeparator"},
        {"readmatrix('eu.csv', 'DecimalSeparator', 'e')", "Error at column 42: 'DecimalSeparator' takes one character",
         "mexhost:readmatrix:badDecimalSeparator"},
        {"readmatrix('eu.csv', 'NumHeaderLines', 1.5)", "Error at column 40: 'NumHeaderLines' takes a whole number from 0",
         "mexhost:readmatrix:badNumHeaderLines"},
        {"readmatrix('eu.csv', 'NumHeaderLines', -1)", "Error at column 40: 'NumHeaderLines' takes a whole number from 0",
         "mexhost:readmatrix:badNumHeaderLines"},
        {"readmatrix('eu.csv', 'NumHeaderLines', Inf)", "Error at column 40: 'NumHeaderLines' takes a whole number from 0",
         "mexhost:readmatrix:badNumHeaderLines"},
        // a character is no count ('1' would be 49 lines)
        {"readmatrix('eu.csv', 'NumHeaderLines', '1')", "Error at column 40: 'NumHeaderLines' takes a whole number from 0",
         "mexhost:readmatrix:badNumHeaderLines"},
        {"writematrix(1, 'out.xlsx')",
         "Error at column 16: writematrix writes delimited text: name the file .csv, .txt or .dat, or pass 'FileType', "
         "'text' ('.xlsx' is not one of them)\n", "mexhost:writematrix:fileType"},
        {"writematrix(1, 'out')", "Error at column 16: writematrix writes delimited text", "mexhost:writematrix:fileType"},
        {"writematrix({1}, 'out.csv')",
         "Error at column 13: writematrix writes real full numeric or logical arrays here, not cell ones\n",
         "mexhost:writematrix:badArray"},
        {"writematrix('ab', 'out.csv')", "Error at column 13: writematrix writes real full numeric or logical arrays",
         "mexhost:writematrix:badArray"},
        {"writematrix(1+2i, 'out.csv')", "Error at column 13: writematrix writes real full numeric or logical arrays here, "
         "not complex double ones\n", "mexhost:writematrix:badArray"},
        {"writematrix(1)", "Error at column 1: writematrix takes the array and the name of the file",
         "mexhost:writematrix:nameValue"},
        {"writematrix(1, 'out.csv', 'WriteMode', 'add')", "Error at column 40: 'WriteMode' takes 'overwrite' or 'append'",
         "mexhost:writematrix:badWriteMode"},
        {"writematrix(1, 'out.csv', 'Delimiter', '.')", "Error at column 40: 'Delimiter' takes",
         "mexhost:writematrix:badDelimiter"},
        // a letter of NaN or Inf between the numbers would not read back
        {"writematrix(1, 'out.csv', 'Delimiter', 'N')", "Error at column 40: 'Delimiter' takes",
         "mexhost:writematrix:badDelimiter"},
        {"writematrix(1, 'out.csv', 'Delimiter', 'x')", "Error at column 40: 'Delimiter' takes",
         "mexhost:writematrix:badDelimiter"},
        {"writematrix(1, 'no/such/folder/out.csv')",
         "Error at column 1: Unable to open file 'no/such/folder/out.csv' for writing: ", "mexhost:writematrix:cannotOpen"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.statement);
        const Outcome r = mexhost(std::string("\"") + f.statement + "\"", cd);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(f.err, 0), 0u) << r.err;
        // The newlines on both sides make sure that the identifier has a line to itself and is
        // matched whole, not as the start of a longer one.
        EXPECT_NE(r.err.find("\n(identifier: " + std::string(f.identifier) + ")\n"), std::string::npos) << r.err;
    }
    // writematrix gives no value: asked for one, it writes nothing
    std::filesystem::remove(dir + "/none.csv");
    for (const char* statement : {"x = writematrix(1, 'none.csv')", "y = [writematrix(1, 'none.csv')]"}) {
        SCOPED_TRACE(statement);
        const Outcome r = mexhost(std::string("\"") + statement + "\"", cd);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Too many output arguments."), std::string::npos) << r.err;
        // The file must not even be created empty: the call has to be refused before the file is
        // opened, in a plain assignment as well as inside brackets.
        EXPECT_FALSE(std::filesystem::exists(dir + "/none.csv"));
    }
    std::filesystem::remove_all(dir);
}

// Names that are host code on the search path, not plug-ins, say so.
TEST(MexhostCli, AClassOrAFunctionInHostCodeIsNamedAsSuch)
{
    const std::string toolbox = NUMTBX_TOOLBOX_DIR;
    // The two kinds of host code are told apart by what lies in the folder: a class by its folder
    // @lowdiscset, a function by its file pairstatsTiled.m. Each has its own wording and
    // identifier, and the status is 1, as for other failed calls.
    const Outcome cls = mexhost("--path '" + toolbox + "' 'p = lowdiscset(3)'");
    EXPECT_EQ(cls.status, 1);
    EXPECT_EQ(cls.err, "Error using lowdiscset\n'lowdiscset' is a class written in the host language (" + toolbox +
                           "/@lowdiscset): mexhost runs MEX files only and cannot construct it; use it in MATLAB or "
                           "Octave.\n(identifier: mexhost:classNotSupported)\n");
    const Outcome fn = mexhost("--path '" + toolbox + "' 'pairstatsTiled(1, 1)'");
    EXPECT_EQ(fn.status, 1);
    EXPECT_EQ(fn.err, "Error using pairstatsTiled\n'pairstatsTiled' is a function written in the host language (" +
                          toolbox + "/pairstatsTiled.m): mexhost runs MEX files only; use it in MATLAB or Octave.\n"
                          "(identifier: mexhost:hostCodeNotSupported)\n");
    // the class's private plug-ins are still called
    const Outcome priv = mexhost("--path '" + toolbox + "' 'bitrevOrder(3)'");
    EXPECT_EQ(priv.status, 0) << priv.err;
}

// A file with NUL bytes in its first block is no text: refused there, so
// that a device with no end (/dev/zero) is refused as promptly as a small
// file; the timeout only bounds a run that would otherwise not end.
TEST(MexhostCli, ABinaryDataFileIsRefusedAtItsFirstBytes)
{
    // The length is given because a string made from the literal alone would end at the first NUL.
    // The third NUL is written with three octal digits, the most an escape can take, so that the 3
    // after it stays a character of the data.
    const std::string small = write_file("nul.csv", std::string("1,2\n\0\0\0003,4\n", 10));
    std::vector<std::string> files = {small};
    if (std::filesystem::exists("/dev/zero")) files.push_back("/dev/zero");
    for (const std::string& file : files)
        for (const char* reader : {"readmatrix", "load"}) {
            SCOPED_TRACE(std::string(reader) + " " + file);
            const Outcome r = mexhost("\"d = " + std::string(reader) + "('" + file + "');\" 'e = 1'", "timeout 120 ");
            // timeout gives 124 when it has to stop a program, so a run that never ended would
            // fail here instead of hanging the suite.
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.out, "e =\n\n     1\n\n");
            EXPECT_EQ(r.err, "Error at column 5: " + std::string(reader) + " cannot read '" + file +
                                 "': it is not text (it holds NUL bytes; UTF-16 text needs a byte order mark).\n");
        }
    std::remove(small.c_str());
}

TEST(MexhostCli, OptionsAndTheirFaults)
{
    const std::string fixtures = NUMTBX_FIXTURE_DIR;
    // Two rows close in on the limit: 7813K is 8,000,512 bytes, just enough for the 8,000,000 of
    // zeros(1000), and 7812K is 7,999,488, just too few. In the same way bitrevOrder(131072) needs
    // 131072 * 8 = 1,048,576 bytes, slightly over its limit of 1000000. 17179869184G is 2^34 *
    // 2^30 = 2^64, one more than a 64-bit count can hold, so it must be refused and not wrap round
    // to 0.
    const ArgsCase table[] = {
        {"--path /no/such/dir 'f(1)'", 2, nullptr, "the folder '/no/such/dir' does not exist"},
        {"-f /no/such/script.m", 2, nullptr, "cannot read the script '/no/such/script.m'"},
        {"-f", 2, nullptr, "-f needs a script file"},
        {"--memory-limit 12x 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},
        {"--memory-limit 0 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},
        // the limit holds for the values mexhost makes and for each call
        {"--memory-limit 1000000 'x = zeros(1000);'", 1, nullptr, "Out of memory."},
        {"--memory-limit 1000000 'bitrevOrder(131072)'", 1, nullptr, "Out of memory."},
        {"--memory-limit=100000000 'x = zeros(1000); numel(x)'", 0, "1000000", nullptr},
        // K, M, G, T are binary multiples: zeros(1000) takes 8,000,000 bytes,
        // more than 7 * 2^20 and less than 8 * 2^20 (decimal 8M would not hold it)
        {"--memory-limit 7M 'x = zeros(1000);'", 1, nullptr, "Out of memory."},
        {"--memory-limit 8M 'x = zeros(1000); numel(x)'", 0, "1000000", nullptr},
        {"--memory-limit=7813k 'x = zeros(1000); numel(x)'", 0, "1000000", nullptr},
        {"--memory-limit 7812K 'x = zeros(1000);'", 1, nullptr, "Out of memory."},
        {"--memory-limit 2G 'x = zeros(1000); numel(x)'", 0, "1000000", nullptr},
        {"--memory-limit 1t 'x = zeros(1000); numel(x)'", 0, "1000000", nullptr},
        {"--memory-limit M 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},
        {"--memory-limit 0G 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},
        {"--memory-limit 2GB 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},
        {"--memory-limit 1.5G 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},
        {"--memory-limit 17179869184G 'f'", 2, nullptr, "--memory-limit needs a number of bytes"},  // 2^64 bytes
        // every call reports what it made and what it left unreachable:
        // dropArrays makes 5 arrays it drops and a cell holding one
        {"--json --path '" + fixtures + "' \"misbehave('dropArrays')\"", 0, "\"arrays_created\": 7, \"arrays_leaked\": 5}",
         nullptr},
        {"--json --path '" + fixtures + "' \"misbehave('failAfterOutput')\"", 1,
         "\"arrays_created\": 1, \"arrays_leaked\": 0}", nullptr},
    };
    // The 7 arrays of dropArrays are the 5 it drops, the cell and the one array inside the cell.
    // The last two are reached through the output, so 5 count as leaked. An output made before an
    // error is not a leak: failAfterOutput creates 1 and leaks 0.
    check_args(table);
}

TEST(MexhostCli, AnErrorWithAnIdentifierNamesItOnALineOfItsOwn)
{
    // The host's own fault and a plug-in's identifier alike; an error with
    // no identifier has no such line (pairstat's "Three input!" above).
    const std::string path = std::string("--path '") + NUMTBX_FIXTURE_DIR + "' ";
    struct Case {
        const char* call;
        const char* err;
    };
    const Case table[] = {
        {"misbehave('destroyInput')",
         "Error using misbehave\nmxDestroyArray was given an array that the call did not create\n"
         "(identifier: mexhost:destroyForeign)\n"},
        {"misbehave('failAfterOutput')", "Error using misbehave\nfailed after 1 outputs\n(identifier: misbehave:late)\n"},
    };
    for (const Case& c : table) {
        const Outcome r = mexhost(path + "\"" + c.call + "\"");
        EXPECT_EQ(r.status, 1) << c.call;
        // failAfterOutput has already made an output when it fails, and that output must not be
        // shown.
        EXPECT_EQ(r.out, "") << c.call;
        EXPECT_EQ(r.err, c.err) << c.call;
    }
}

TEST(MexhostCli, IsolatedCallsReportACrashAndTheOthersGoOn)
{
    const std::string path = std::string("--path '") + NUMTBX_FIXTURE_DIR + "' ";
    // The sanitizer, where there is one, leaves the signals to the process.
    const Outcome r =
        mexhost("--isolate " + path + "'crasher(1)' 'crasher(2)' 'x = crasher(0)'", "ASAN_OPTIONS=handle_segv=0:handle_abort=0 ");
    // Two calls crash and the last one works: the status still reports the failures, while the
    // output holds the value of the call that came after them.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "x =\n\n     1\n\n");
    // Signal 11 is a segmentation fault and signal 6 an abort. Each message names the plug-in and
    // the signal that ended its child process.
    EXPECT_NE(r.err.find("Error using crasher\ncrasher crashed: signal 11"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error using crasher\ncrasher crashed: signal 6"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(identifier: mexhost:crashed)\n"), std::string::npos) << r.err;

    // Outputs come back from the child whole, and variables work on them.
    const Outcome json = mexhost("--isolate --json '[t, z] = rsignif(0.5, 10, 1e-20); t' 'bitrevOrder(5)'");
    EXPECT_EQ(json.status, 0) << json.err;
    const Outcome direct = mexhost("--json '[t, z] = rsignif(0.5, 10, 1e-20); t' 'bitrevOrder(5)'");
    // The two documents are compared as whole texts, so the bits, the sizes and also the counts of
    // arrays created and leaked have to be the same with and without a child process.
    EXPECT_EQ(json.out, direct.out);
}

TEST(MexhostCli, RunningOutOfMemoryEndsTheCallNotTheProgram)
{
    if (!can_cap_memory()) GTEST_SKIP() << "no prlimit, or a sanitizer that needs the address space";
    // 3.2 GB asked for under a 400 MB address space, by mexhost itself and
    // by a plug-in, in the process or in a child.
    for (const char* args : {"'x = zeros(20000);' 'y = 1'", "'x = bitrevOrder(268435456);' 'y = 1'",
                             "--isolate 'x = bitrevOrder(268435456);' 'y = 1'"}) {
        SCOPED_TRACE(args);
        // zeros(20000) needs 20000 * 20000 * 8 = 3,200,000,000 bytes and bitrevOrder(268435456)
        // needs 2^28 * 8 = 2,147,483,648, both far beyond the cap. A child process inherits the
        // cap, so the isolated call meets it too. That y = 1 is still shown proves that the
        // program outlived the failed request.
        const Outcome r = mexhost(args, "prlimit --as=400000000 ");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Out of memory."), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "y =\n\n     1\n\n");
    }
}

TEST(MexhostCli, ALargeLiteralTakesAboutTheSizeOfItsValue)
{
    if (!can_cap_memory()) GTEST_SKIP() << "no prlimit, or a sanitizer that needs the address space";
    // 4 * 10^6 numbers in 9 MB of script: 32 MB as a matrix, under a 250 MB
    // address space.
    std::string text = "x = [";
    // Inside brackets a blank before the minus and none after it separates two elements, so "1 -2"
    // is two numbers and not a difference. Each row therefore has 2,000,000 columns, which gives
    // numel 4000000, and x(2, end) is the 4 that ends the second row. Were "1 -2" taken as one
    // number, the rows would differ in length.
    for (int k = 0; k < 1000000; ++k) text += "1 -2 ";
    text += "; ";
    for (int k = 0; k < 1000000; ++k) text += "3 4 ";
    text += "]; n = numel(x), x(2, end)\n";
    const std::string script = write_file("large_literal.m", text);
    const Outcome r = mexhost("-f '" + script + "'", "prlimit --as=250000000 ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "n =\n\n  4000000\n\nans =\n\n     4\n\n");
}

TEST(MexhostCli, ShowingALargeRowTakesLittleBeyondTheRow)
{
    if (!can_cap_memory()) GTEST_SKIP() << "no prlimit, or a sanitizer that needs the address space";
    // A 32 MB row under a 150 MB address space: shown, or as JSON, it is
    // written as it is made, not built whole first.
    for (const char* json : {"", "--json "}) {
        SCOPED_TRACE(json);
        const Outcome r = mexhost(std::string(json) + "'p = bitrevOrder(4194304)'", "prlimit --as=150000000 ");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // A lower bound, not the exact size: 4194304 values at 6 characters each are about 25 MB,
        // so output cut off early would fail even if the status were 0.
        EXPECT_GT(r.out.size(), size_t{4194304} * 6);
    }
}

// Writes the bits of a double as 16 hex digits with leading zeros, the form of the program's own
// hex output: 1.0 gives 3ff0000000000000. Comparing bits tells -0 from 0 and lets equal NaNs
// match. The buffer is 16 digits and the closing NUL.
std::string hex_bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(b));
    return text;
}

// The "hex" lists of a run's JSON documents, in order.
std::vector<std::string> hex_lists(const std::string& out)
{
    std::vector<std::string> lists;
    for (size_t at = out.find("\"hex\": ["); at != std::string::npos; at = out.find("\"hex\": [", at + 1)) {
        // The 8 is the length of the search text, so start is just past the opening bracket. The
        // list can end at the next closing bracket because hex digits, quotes, commas and blanks
        // include none.
        const size_t start = at + 8, end = out.find(']', start);
        lists.push_back(out.substr(start, end - start));
    }
    return lists;
}

// Writes an array as the text between the brackets of a JSON hex list, with the same quotes and
// the same comma and blank, so that it can be compared with hex_lists as a string. It reads real
// doubles in storage order; an array without elements gives an empty string.
std::string hex_list(const mxArray* a)
{
    std::string s;
    for (size_t i = 0; i < mxGetNumberOfElements(a); ++i) s += (i ? ", \"" : "\"") + hex_bits(mxGetPr(a)[i]) + "\"";
    return s;
}

// A two-column CSV of a million rows read with readmatrix: the plug-ins
// give the bits of the same calls made through the loader on the doubles
// the file was written from, so every value was read correctly rounded.
TEST(MexhostCli, AMillionRowCsvGivesTheBitsOfTheLoaderCalls)
{
    const size_t rows = 1000000;
    std::vector<double> x(rows), y(rows);
    // The start value is fixed, so each run tests the same data. It must not be 0: shifts and
    // exclusive ors of 0 give 0 for ever.
    uint64_t state = 88172645463325252ull;
    auto next = [&]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Dropping 11 of the 64 bits leaves 53, which a double holds exactly, so the result is a
        // multiple of 2^-53 in [0, 1) with no rounding.
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    const std::string dir = scratch("big");
    std::filesystem::create_directories(dir);
    {
        std::FILE* f = std::fopen((dir + "/big.csv").c_str(), "wb");
        std::fputs("x,y\n", f);
        for (size_t i = 0; i < rows; ++i) {
            x[i] = next() * 100 - 50;
            // The noise, from 0 to 40, is added to a slope of 0.25, so the two columns are related
            // but far from a straight line, and the correlation is an ordinary value.
            y[i] = 0.25 * x[i] + next() * 40;
            // 17 significant digits are enough to give back the same double from text, provided
            // that the reader rounds correctly. A single value misread by one unit could show in
            // the results below.
            std::fprintf(f, "%.17g,%.17g\n", x[i], y[i]);
        }
        // Closing the file writes out what is still buffered; mexhost is another process and sees
        // only what has reached the file.
        std::fclose(f);
    }
    // Just the statements without a semicolon give output: r, p, and then t and z, four hex lists
    // in all. df is 1000000 - 2 = 999998.
    std::ofstream(dir + "/big.m") << "d = readmatrix('big.csv');\n"
                                     "x = d(:, 1); y = d(:, 2); df = numel(x) - 2;\n"
                                     "r = pairstat(x, y, df)\n"
                                     "p = tailt(r(3), df)\n"
                                     "[t, z] = rsignif(r(1), df, 1e-20)\n";
    const Outcome run = mexhost("--json -f big.m", "cd '" + dir + "' && ");
    ASSERT_EQ(run.status, 0) << run.err;

    // The reference runs in the test's own process and takes the doubles straight from memory, so
    // neither the CSV text nor the script language has a part in it.
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    standin::ArrayPtr xs(standin::create_numeric(mxDOUBLE_CLASS, rows, 1, false));
    standin::ArrayPtr ys(standin::create_numeric(mxDOUBLE_CLASS, rows, 1, false));
    std::memcpy(mxGetPr(xs.get()), x.data(), rows * sizeof(double));
    std::memcpy(mxGetPr(ys.get()), y.data(), rows * sizeof(double));
    auto scalar = [](double v) {
        standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
        mxGetPr(a.get())[0] = v;
        return a;
    };
    const standin::ArrayPtr df = scalar(static_cast<double>(rows - 2));
    const standin::CallOutcome r = loader.call("pairstat", 1, {xs.get(), ys.get(), df.get()});
    // The outputs are indexed on the next lines, so a failed call has to end the test here.
    ASSERT_TRUE(r.ok) << r.message;
    // The script counts from 1 and C++ from 0: its r(3) is element 2 here and its r(1) is element
    // 0.
    const standin::ArrayPtr t_in = scalar(mxGetPr(r.outputs[0].get())[2]);
    const standin::ArrayPtr r_in = scalar(mxGetPr(r.outputs[0].get())[0]);
    const standin::ArrayPtr tol = scalar(1e-20);
    const standin::CallOutcome p = loader.call("tailt", 1, {t_in.get(), df.get()});
    const standin::CallOutcome tz = loader.call("rsignif", 2, {r_in.get(), df.get(), tol.get()});
    ASSERT_TRUE(p.ok && tz.ok);

    const std::vector<std::string> expected = {hex_list(r.outputs[0].get()), hex_list(p.outputs[0].get()),
                                               hex_list(tz.outputs[0].get()), hex_list(tz.outputs[1].get())};
    // The expected lists stand in the order in which the script shows its results. Comparing the
    // vectors also checks that there are exactly four.
    EXPECT_EQ(hex_lists(run.out), expected);
    std::filesystem::remove_all(dir);
}

}  // namespace
