// The built mexhost program, run on the built pairstat plug-in.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// `args` is shell text: quote each call.
Outcome mexhost(const std::string& args)
{
    const std::string base = testing::TempDir() + "mexhost_cli_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string out = base + ".out", err = base + ".err";
    const std::string command = std::string("'") + MEXHOST_EXE + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int rc = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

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
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST(MexhostCli, JsonOfAnErrorExit)
{
    const Outcome r = mexhost("--json 'pairstat(1, 2)'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "{\"outputs\": [], \"error\": {\"message\": \"Three input!\", \"identifier\": \"\"}, "
                     "\"arrays_created\": 0, \"arrays_leaked\": 0}\n");
    EXPECT_EQ(r.err, "Error using pairstat\nThree input!\n");
}

TEST(MexhostCli, DisplayFormats)
{
    struct Case {
        std::string args;
        const char* out;  // the start of standard output
    };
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
    const Outcome r = mexhost(std::string("--json 'pairstat(1, 2)' ") + CALL);
    EXPECT_EQ(r.status, 1);
    const size_t line = r.out.find('\n');
    ASSERT_NE(line, std::string::npos);
    EXPECT_NE(r.out.find("Three input!"), std::string::npos);
    EXPECT_NE(r.out.find("3fe9999999999999", line), std::string::npos) << r.out;
}

TEST(MexhostCli, ASyntaxErrorRunsNoCall)
{
    const Outcome r = mexhost(std::string(CALL) + " 'pairstat([1 2 3 4, 2)'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "mexhost: syntax error at column 21: expected ']'\n"
              "    pairstat([1 2 3 4, 2)\n"
              "                        ^\n");
}

TEST(MexhostCli, UsageAndSearchPath)
{
    const std::string empty = testing::TempDir() + "mexhost_cli_empty_dir";
    std::filesystem::create_directories(empty);
    struct Case {
        std::string args;
        int status;
        const char* in_out;
        const char* in_err;
    };
    const Case table[] = {
        {"--help", 0, "usage: mexhost", nullptr},
        {"", 2, nullptr, "usage: mexhost"},
        {"--frobnicate 'f'", 2, nullptr, "unknown option '--frobnicate'"},
        {"--format wide 'f'", 2, nullptr, "unknown format 'wide'"},
        {"'nosuchplugin(1)'", 1, nullptr, "Unrecognized function 'nosuchplugin'"},
        // a given path replaces the default one
        {"--path '" + empty + "' " + CALL, 1, nullptr, "Unrecognized function 'pairstat'"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.args);
        const Outcome r = mexhost(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.in_out) {
            EXPECT_NE(r.out.find(c.in_out), std::string::npos) << r.out;
        }
        if (c.in_err) {
            EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
        }
    }
}

}  // namespace
