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
        // a lone '\r' ends a line too, mixed with the others; inside quotes
        // it is text
        {"1,2\r3,4\r", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"x,y\r1,2\r\n3,4\n\r5,6", 3, 2, {D(1), D(3), D(5), D(2), D(4), D(6)}},
        {"\"a\rb\",1\r2,3\r", 2, 2, {NAN_BITS, D(2), D(1), D(3)}},
        // a '"' that is not a field's first character past blanks is a
        // character: the row keeps its place, whichever row it is
        {"h,i\nab\"c,1\n2,3\n", 2, 2, {NAN_BITS, D(2), D(1), D(3)}},
        {"x,y\n1 \"2,3\n4,5\n", 2, 2, {NAN_BITS, D(4), D(3), D(5)}},
        {"ab\"c;1\n2;\"3\"\n", 2, 2, {NAN_BITS, D(2), D(1), D(3)}},
        // the first data rows are sampled for the delimiter each on its own
        // line, so a quoted field starts the second one
        {"1 2\n\"a,b\" 3\n", 2, 2, {D(1), NAN_BITS, D(2), D(3)}},
        // quoted fields: delimiters, doubled quotes and line breaks inside
        // them; a number in quotes is a number
        {"name,age,score\n\"Smith, John\",42,7.5\nBob,37,8.25\n", 2, 3,
         {NAN_BITS, NAN_BITS, D(42), D(37), D(7.5), D(8.25)}},
        {"\"say \"\"1\"\", 2\",3\n\"two\r\nlines, 4\" ,5\n\" 6 \",\"7\"\"\"\n", 3, 2,
         {NAN_BITS, NAN_BITS, D(6), D(3), D(5), NAN_BITS}},
        {"\"a,b\"\t1\n\"c;d\"\t2\n", 2, 2, {NAN_BITS, NAN_BITS, D(1), D(2)}},
        {"1 \"2 3\" 4\n5 6 7\n", 2, 3, {D(1), D(5), NAN_BITS, D(6), D(4), D(7)}},
        {"\"h1,\nh2\",h3\n1,2\n", 1, 2, {D(1), D(2)}},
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
    // So with each line end ('\r' alone too).
    const size_t rows = 600000;
    for (const std::string nl : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(nl == "\n" ? "LF" : nl == "\r" ? "CR" : "CRLF");
        std::string text = "x,y" + nl;
        for (size_t i = 0; i < rows; ++i) {
            if (i == rows / 2) text += nl;
            text += i == rows / 3 ? "a,b" + nl : std::to_string(i) + "," + std::to_string(i % 7) + ".5" + nl;
    }
    text += "1,2,3" + nl;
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
}

TEST(ReadMatrix, QuotedRecordsReadInPartsAreTheSameMatrix)
{
    // Every record spans two lines inside its quotes, so a part cut at a
    // line end alone would start inside a quoted field; a quote inside a
    // field of the first row (a character, not a quoting) leaves an odd
    // count of quotes before each of the lines the records end on.
    const size_t rows = 400000;
    for (const bool stray : {false, true}) {
        SCOPED_TRACE(stray ? "with a quote inside a field" : "quotes in pairs");
        std::string text = "label,value\n";
        if (stray) text += "1,2\"3\n";
        for (size_t i = 0; i < rows; ++i)
            text += "\"row " + std::to_string(i) + ",\n\"\"end\"\"\"," + std::to_string(i) + "\n";
        const std::string path = write_temp("quoted_large.csv", text);
        const standin::ArrayPtr a = mexhost::read_matrix_file(path);
        std::remove(path.c_str());
        const size_t m = rows + stray;
        ASSERT_EQ(mxGetM(a.get()), m);
        ASSERT_EQ(mxGetN(a.get()), 2u);
        const double* v = mxGetPr(a.get());
        if (stray) {
            EXPECT_EQ(v[0], 1.0);
            EXPECT_EQ(D(v[m]), NAN_BITS);
        }
        size_t wrong = 0;
        for (size_t i = 0; i < rows; ++i)
            if (D(v[stray + i]) != NAN_BITS || v[m + stray + i] != static_cast<double>(i)) ++wrong;
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(ReadMatrix, Utf16WithAByteOrderMarkIsRead)
{
    const std::string le("\xFF\xFEx\0,\0y\0\n\0001\0,\0-\0002\0\r\0\n\0", 22);
    const std::string be("\xFE\xFF\0x\0,\0y\0\n\0001\0,\0-\0002\0\r\0\n", 22);
    for (const std::string& text : {le, be}) {
        const std::string path = write_temp("utf16.csv", text);
        expect_matrix(mexhost::read_matrix_file(path).get(), {"", 1, 2, {D(1), D(-2)}});
        std::remove(path.c_str());
    }
}

// The reader keeps to the memory limit while it reads: its text and
// values count, and a ragged file's padding is the matrix, refused before
// it is made.
TEST(ReadMatrix, TheReadersBuffersCountAgainstTheMemoryLimit)
{
    struct Restore {
        size_t limit = standin::memory_limit();
        ~Restore() { standin::set_memory_limit(limit); }
    } restore;
    // 4000 fields, then 4000 one-field lines: a 4001 x 4000 matrix, 128 MB
    // of NaN padding from a 24 KB file.
    std::string ragged;
    for (int k = 0; k < 4000; ++k) ragged += k ? ",1" : "1";
    ragged += "\n";
    for (int k = 0; k < 4000; ++k) ragged += "1\n";
    // 100,000 values, 800 KB as a matrix, from 1.3 MB of text.
    std::string long_text;
    for (int k = 0; k < 100000; ++k) long_text += "1.00000000001\n";
    const struct {
        const char* what;
        const std::string& text;
        size_t limit;
    } cases[] = {
        {"padding", ragged, 100000000},
        {"text and values", long_text, 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_temp("budget.csv", c.text);
        standin::set_memory_limit(c.limit);
        EXPECT_THROW(mexhost::read_matrix_file(path), std::bad_alloc);
        standin::set_memory_limit(restore.limit);
        EXPECT_EQ(mxGetNumberOfElements(mexhost::read_matrix_file(path).get()), c.text == ragged ? 4001u * 4000u : 100000u);
        std::remove(path.c_str());
    }
}

TEST(Load, WhitespaceMatricesWithComments)
{
    const std::vector<Layout> table = {
        {"1 2\n3 4\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"% header\n1\t2 % the first row\n\n3, 4\r\n", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"0.1 -Inf\n", 1, 2, {0x3fb999999999999aull, 0xfff0000000000000ull}},
        {"1 2\r3 4\r", 2, 2, {D(1), D(3), D(2), D(4)}},
        {"1 2\r\n\r3 4", 2, 2, {D(1), D(3), D(2), D(4)}},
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
        {true, "1 2\r3\r", "Number of columns on line 2 of ASCII file "},
        {true, "1 2\r\n\r\n3\r\n", "Number of columns on line 3 of ASCII file "},
        {true, "1 2\nx 3\n", "Unable to read file '"},
        // UTF-16 with no byte order mark: refused, not read as []
        {false, "1\0,\0002\0\n\0", "readmatrix cannot read '"},
        {true, "1\0 \0002\0\n\0", "load cannot read '"},
    };
    int k = 0;
    for (const Case& c : table) {
        SCOPED_TRACE(c.message);
        std::string path = testing::TempDir() + "mexhost_datafile_none_" + std::to_string(k++) + ".txt";
        if (c.text) path = write_temp("bad" + std::to_string(k) + ".txt", std::string(c.text, std::strlen(c.text) + (c.text[1] == '\0' ? 7 : 0)));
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
