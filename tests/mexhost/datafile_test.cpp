// readmatrix and load on small files: what each layout gives, bit for bit.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile.h"

namespace {

uint64_t D(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

const uint64_t NAN_BITS = 0xfff8000000000000ull;  // the host's NaN

std::string write_temp(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "mexhost_datafile_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

struct Layout {
    const char* text;
    size_t m, n;
    std::vector<uint64_t> column_major;
};

void expect_matrix(const mxArray* a, const Layout& c)
{
    ASSERT_EQ(mxGetClassID(a), mxDOUBLE_CLASS);
    EXPECT_EQ(mxGetM(a), c.m);
    EXPECT_EQ(mxGetN(a), c.n);
    std::vector<uint64_t> got;
    for (size_t i = 0; i < mxGetNumberOfElements(a); ++i) got.push_back(D(mxGetPr(a)[i]));
    EXPECT_EQ(got, c.column_major);
}

TEST(ReadMatrix, DelimitersHeadersAndMissingFields)
{
    const std::vector<Layout> table = {
        {"1,2\n3,4\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"1\t2\n3\t4", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"1;2\n3;4\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"  1   2\n3 4  \n", 2, 2, {D(1), D(3), D(2), D(4)}},
        // header lines with no number are skipped, blank lines too
        {"# a comment, with commas\nx,y\n\n1,2\n\n3,4\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        // line ends, a byte order mark, blanks around fields, quotes
        {"\xEF\xBB\xBF" "1, 2\r\n 3 ,4\r\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"\"1\",\"2\"\n", 1, 2, {D(1), D(2)}},
        // empty and non-numeric fields are NaN; short rows are filled
        {"1,,3\n4,x,6\n", 2, 3, {D(1), D(4), NAN_BITS, NAN_BITS, D(3), D(6)}},
        {"1,2\n3\n", 2, 2, {D(1), D(3), D(2), NAN_BITS}},
        {"1\n2,3\n", 2, 2, {D(1), D(2), NAN_BITS, D(3)}},
        // number forms: signs, exponents, Inf and NaN words
        {"+1,-2.5e3,.5\n-Inf,nan,1E-2\n", 2, 3, {D(1), 0xfff0000000000000ull, D(-2500), NAN_BITS, D(0.5), D(0.01)}},
        // correctly rounded decimals, over- and underflow
        {"0.1,2.2250738585072011e-308,4.9406564584124654e-324\n1e400,-1e400,1e-400\n", 2, 3,
         {0x3fb999999999999aull, 0x7ff0000000000000ull, 0x000fffffffffffffull, 0xfff0000000000000ull, 1, 0}},
        {"-0,0\n", 1, 2, {0x8000000000000000ull, 0}},
        // nothing numeric at all
        {"a,b\nc,d\n", 0, 0, {}},
        {"", 0, 0, {}},
    };
    int k = 0;
    for (const Layout& c : table) {
        SCOPED_TRACE(c.text);
        const std::string path = write_temp("rm" + std::to_string(k++) + ".csv", c.text);
        expect_matrix(mexhost::read_matrix_file(path).get(), c);
        std::remove(path.c_str());
    }
}

TEST(ReadMatrix, ALargeFileReadInPartsIsTheSameMatrix)
{
    // Over 4 MB, so read by several threads: the one wider row near the end
    // widens every row, whichever part it falls in, and a blank line and a
    // row of text in the middle keep their places.
    const size_t rows = 600000;
    std::string text = "x,y\n";
    for (size_t i = 0; i < rows; ++i) {
        if (i == rows / 2) text += "\n";
        text += i == rows / 3 ? "a,b\n" : std::to_string(i) + "," + std::to_string(i % 7) + ".5\n";
    }
    text += "1,2,3\n";
    const std::string path = write_temp("large.csv", text);
    const standin::ArrayPtr a = mexhost::read_matrix_file(path);
    std::remove(path.c_str());
    const size_t m = rows + 1;
    ASSERT_EQ(mxGetM(a.get()), m);
    ASSERT_EQ(mxGetN(a.get()), 3u);
    const double* v = mxGetPr(a.get());
    size_t wrong = 0;
    for (size_t i = 0; i < rows; ++i) {
        const bool text_row = i == rows / 3;
        const uint64_t want0 = text_row ? NAN_BITS : D(static_cast<double>(i));
        const uint64_t want1 = text_row ? NAN_BITS : D(static_cast<double>(i % 7) + 0.5);
        if (D(v[i]) != want0 || D(v[m + i]) != want1 || D(v[2 * m + i]) != NAN_BITS) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(D(v[rows]), D(1));
    EXPECT_EQ(D(v[m + rows]), D(2));
    EXPECT_EQ(D(v[2 * m + rows]), D(3));
}

TEST(Load, WhitespaceMatricesWithComments)
{
    const std::vector<Layout> table = {
        {"1 2\n3 4\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"% header\n1\t2 % the first row\n\n3, 4\r\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"0.1 -Inf\n", 1, 2, {0x3fb999999999999aull, 0xfff0000000000000ull}},
        {"", 0, 0, {}},
    };
    int k = 0;
    for (const Layout& c : table) {
        SCOPED_TRACE(c.text);
        const std::string path = write_temp("ld" + std::to_string(k++) + ".txt", c.text);
        expect_matrix(mexhost::load_numeric_text(path).get(), c);
        std::remove(path.c_str());
    }
}

TEST(DataFile, FaultsNameTheFile)
{
    struct Case {
        bool load;
        const char* text;  // nullptr: no such file
        const char* message;
    };
    const Case table[] = {
        {false, nullptr, "Unable to find or open '"},
        {true, nullptr, "Unable to find file or directory '"},
        {true, "1 2\n3\n", "Number of columns on line 2 of ASCII file "},
        {true, "1 2\nx 3\n", "Unable to read file '"},
    };
    int k = 0;
    for (const Case& c : table) {
        SCOPED_TRACE(c.message);
        std::string path = testing::TempDir() + "mexhost_datafile_none_" + std::to_string(k++) + ".txt";
        if (c.text) path = write_temp("bad" + std::to_string(k) + ".txt", c.text);
        try {
            if (c.load) mexhost::load_numeric_text(path);
            else mexhost::read_matrix_file(path);
            ADD_FAILURE() << "no error";
        } catch (const mexhost::DataFileError& e) {
            EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
            EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
        }
        if (c.text) std::remove(path.c_str());
    }
}

}  // namespace
