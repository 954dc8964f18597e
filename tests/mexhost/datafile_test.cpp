// readmatrix and load on small files: what each layout gives, bit for bit.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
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
const uint64_t NEG_ZERO_BITS = 0x8000000000000000ull;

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

// A quoted field whose quote never closes would take every line after it
// as its text: the file is refused, with the line the quote opens on
// (lines end in LF, CR LF or a lone CR; a line break inside a closed
// quoted field is a line too).
TEST(ReadMatrix, AQuoteThatDoesNotCloseIsRefusedWithItsLine)
{
    const struct {
        const char* text;
        size_t line;
    } table[] = {
        {"name,\"unit\n1,2\n3,4\n", 1},     // in the header: no row would be left
        {"1,2\n3,\"4\n5,6\n7,8\n", 2},     // in the data: the rows after it would be lost
        {"1,\"2\n3,4\n", 1},                // in the first data row
        {"x,y\r\n1,2\r\n3, \"4\r\n", 3},    // after blanks, CR LF line ends
        {"x,y\r1,2\r3,\"4\r", 3},            // lone CR line ends
        {"\"a\nb\",1\n2,3\n4,\"5\n", 4},     // past a quoted field with a line break in it
        {"1 2\n3 \"4 5\n", 2},               // blank-delimited
        {"1;2\n\"3;4\"\"\n", 2},             // a doubled quote is no closing one
    };
    int k = 0;
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        const std::string path = write_temp("unclosed" + std::to_string(k++) + ".csv", c.text);
        try {
            mexhost::read_matrix_file(path);
            ADD_FAILURE() << "no error";
        } catch (const mexhost::DataFileError& e) {
            EXPECT_EQ(e.message, "readmatrix cannot read '" + path + "': the quoted field that opens on line " +
                                     std::to_string(c.line) + " has no closing quote.");
            EXPECT_EQ(e.identifier, "mexhost:readmatrix:unclosedQuote");
        }
        std::remove(path.c_str());
    }
}

// The same in a file read by several threads: a quote that does not close
// early in the file (met while the parts are found) or in the last part
// (met by that part's thread) is refused as the serial reader refuses it.
TEST(ReadMatrix, AQuoteThatDoesNotCloseIsRefusedInALargeFile)
{
    const size_t rows = 500000;  // some 6 MB
    for (const size_t at : {size_t(10), rows / 2, rows - 2}) {
        SCOPED_TRACE(at);
        std::string text = "x,y\n";
        for (size_t i = 0; i < rows; ++i) text += (i == at ? "\"" : "") + std::to_string(i) + ",1.25\n";
        const std::string path = write_temp("unclosed_large.csv", text);
        try {
            mexhost::read_matrix_file(path);
            ADD_FAILURE() << "no error";
        } catch (const mexhost::DataFileError& e) {
            EXPECT_NE(e.message.find("opens on line " + std::to_string(at + 2) + " has"), std::string::npos) << e.message;
        }
        std::remove(path.c_str());
    }
}

// readmatrix's name-value options: a delimiter given, a decimal separator
// other than '.', and a count of header lines that replaces the search for
// the first line with a number.
TEST(ReadMatrix, OptionsSetTheDelimiterTheDecimalSeparatorAndTheHeader)
{
    struct Case {
        const char* text;
        char delimiter, decimal;
        long long header_lines;
        Layout want;
    };
    const Case table[] = {
        // ';' between fields, ',' in the numbers; found or given
        {"1,5;2,25\n", ';', ',', -1, {"", 1, 2, {D(1.5), D(2.25)}}},
        {"1,5;2,25\n", 0, ',', -1, {"", 1, 2, {D(1.5), D(2.25)}}},
        {"x;y\n-0,1;1e3\n,5;1,5e-1\n", 0, ',', -1, {"", 2, 2, {D(-0.1), D(0.5), D(1000), D(0.15)}}},
        // with ',' for the point a '.' is no part of a number
        {"1.5;2,5\n", 0, ',', -1, {"", 1, 2, {NAN_BITS, D(2.5)}}},
        {"1\t2,5\n", 0, ',', -1, {"", 1, 2, {D(1), D(2.5)}}},
        // a delimiter given: others are characters of the fields
        {"1|2,5|3\n", '|', '.', -1, {"", 1, 3, {D(1), NAN_BITS, D(3)}}},
        {"1,2;3\n", ';', '.', -1, {"", 1, 2, {NAN_BITS, D(3)}}},
        {"1 2\t3\n", '\t', '.', -1, {"", 1, 2, {NAN_BITS, D(3)}}},
        {"\"1;2\";3\n", ';', '.', -1, {"", 1, 2, {NAN_BITS, D(3)}}},
        // header lines skipped by count: a text line after them is a row
        {"title 1\nx,y\n1,2\n", 0, '.', 1, {"", 2, 2, {NAN_BITS, D(1), NAN_BITS, D(2)}}},
        {"title 1\nx,y\n1,2\n", 0, '.', 2, {"", 1, 2, {D(1), D(2)}}},
        {"\xEF\xBB\xBFx,y\r\n1,2\r\n", 0, '.', 0, {"", 2, 2, {NAN_BITS, D(1), NAN_BITS, D(2)}}},
        {"a\rb\r\n1;2\r", 0, '.', 2, {"", 1, 2, {D(1), D(2)}}},
        {"1,2\n3,4\n", 0, '.', 5, {"", 0, 0, {}}},
    };
    int k = 0;
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        const std::string path = write_temp("options" + std::to_string(k++) + ".csv", c.text);
        mexhost::ReadOptions o;
        o.delimiter = c.delimiter;
        o.decimal_separator = c.decimal;
        o.header_lines = c.header_lines;
        expect_matrix(mexhost::read_matrix_file(path, o).get(), c.want);
        std::remove(path.c_str());
    }
}

std::string written(const mxArray* a, const mexhost::WriteOptions& o = mexhost::WriteOptions())
{
    const std::string path = testing::TempDir() + "mexhost_datafile_written.csv";
    mexhost::write_matrix_file(path, a, o);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
    std::fclose(f);
    std::remove(path.c_str());
    return text;
}

template <class T>
standin::ArrayPtr array_of(mxClassID cls, size_t m, size_t n, const std::vector<T>& column_major)
{
    standin::ArrayPtr a(standin::create_numeric(cls, m, n, false));
    if (!column_major.empty()) std::memcpy(mxGetData(a.get()), column_major.data(), column_major.size() * sizeof(T));
    return a;
}

// writematrix writes each double as the shortest decimal that reads back
// as it, the specials in the host's words, each other class in its own
// form, a line per row.
TEST(WriteMatrix, EachValueIsItsShortestDecimal)
{
    const double inf = std::numeric_limits<double>::infinity();
    const standin::ArrayPtr d = array_of<double>(
        mxDOUBLE_CLASS, 2, 5,
        {0.1, -0.0, std::numeric_limits<double>::quiet_NaN(), -inf, 5e-324, 1.7976931348623157e308, 1e21, 1e-7,
         123456789012345680.0, 0.30000000000000004});
    EXPECT_EQ(written(d.get()), "0.1,NaN,5e-324,1e+21,123456789012345680\n"
                                "-0,-Inf,1.7976931348623157e+308,1e-07,0.30000000000000004\n");
    mexhost::WriteOptions tab;
    tab.delimiter = '\t';
    EXPECT_EQ(written(array_of<double>(mxDOUBLE_CLASS, 1, 2, {inf, 2.5}).get(), tab), "Inf\t2.5\n");
    // a single as its own shortest decimal (read back as a double, 0.1 is
    // the double nearest 0.1, not the single's value)
    EXPECT_EQ(written(array_of<float>(mxSINGLE_CLASS, 1, 4, {0.1f, -0.0f, 3.4028235e38f, 1e-45f}).get()),
              "0.1,-0,3.4028235e+38,1e-45\n");
    EXPECT_EQ(written(array_of<int64_t>(mxINT64_CLASS, 1, 2, {INT64_MIN, INT64_MAX}).get()),
              "-9223372036854775808,9223372036854775807\n");
    EXPECT_EQ(written(array_of<uint64_t>(mxUINT64_CLASS, 1, 1, {UINT64_MAX}).get()), "18446744073709551615\n");
    EXPECT_EQ(written(array_of<int8_t>(mxINT8_CLASS, 2, 1, {-128, 127}).get()), "-128\n127\n");
    EXPECT_EQ(written(array_of<uint8_t>(mxLOGICAL_CLASS, 1, 2, {1, 0}).get()), "1,0\n");
    // a logical byte other than 0 is true, as the host takes it
    EXPECT_EQ(written(array_of<uint8_t>(mxLOGICAL_CLASS, 1, 3, {2, 255, 0}).get()), "1,1,0\n");
    // an empty array is an empty file, whatever its shape
    EXPECT_EQ(written(array_of<double>(mxDOUBLE_CLASS, 3, 0, {}).get()), "");
    EXPECT_EQ(written(array_of<double>(mxDOUBLE_CLASS, 0, 3, {}).get()), "");
}

// The round trip over doubles of every kind: random bit patterns (every
// exponent, subnormals, both signs) and the edges, written and read back.
// NaN comes back as the host's NaN, whatever its payload was.
TEST(WriteMatrix, ReadmatrixGivesEveryDoubleBackToTheBit)
{
    const size_t m = 20000, n = 5;
    std::vector<double> v(m * n);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double& x : v) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;  // a 64-bit LCG, seeded
        const uint64_t b = state ^ (state >> 29);
        std::memcpy(&x, &b, sizeof x);
    }
    const uint64_t edges[] = {0, NEG_ZERO_BITS, 1, 0x000fffffffffffffull, 0x0010000000000000ull, 0x7fefffffffffffffull,
                              0x7ff0000000000000ull, 0xfff0000000000000ull, 0x7ff8000000000001ull, 0x3fb999999999999aull};
    for (size_t k = 0; k < sizeof edges / sizeof edges[0]; ++k) std::memcpy(&v[k], &edges[k], sizeof(double));
    const standin::ArrayPtr a = array_of<double>(mxDOUBLE_CLASS, m, n, v);
    const std::string path = testing::TempDir() + "mexhost_datafile_roundtrip.csv";
    mexhost::write_matrix_file(path, a.get(), mexhost::WriteOptions());
    const standin::ArrayPtr back = mexhost::read_matrix_file(path);
    std::remove(path.c_str());
    ASSERT_EQ(mxGetM(back.get()), m);
    ASSERT_EQ(mxGetN(back.get()), n);
    size_t wrong = 0;
    for (size_t i = 0; i < m * n; ++i) {
        const uint64_t want = v[i] != v[i] ? NAN_BITS : D(v[i]);
        if (D(mxGetPr(back.get())[i]) != want && ++wrong <= 5)
            ADD_FAILURE() << "element " << i << ": wrote " << std::hex << D(v[i]) << ", read " << D(mxGetPr(back.get())[i]);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(WriteMatrix, AFileThatCannotBeWrittenIsNamed)
{
    const standin::ArrayPtr a = array_of<double>(mxDOUBLE_CLASS, 1, 1, {1});
    const std::string path = testing::TempDir() + "no_such_folder_here/out.csv";
    try {
        mexhost::write_matrix_file(path, a.get(), mexhost::WriteOptions());
        ADD_FAILURE() << "no error";
    } catch (const mexhost::DataFileError& e) {
        EXPECT_EQ(e.message.rfind("Unable to open file '" + path + "' for writing: ", 0), 0u) << e.message;
        EXPECT_EQ(e.identifier, "mexhost:writematrix:cannotOpen");
    }
    // appending adds rows after what the file holds
    const std::string file = write_temp("append.csv", "1,2\n");
    mexhost::WriteOptions append;
    append.append = true;
    mexhost::write_matrix_file(file, array_of<double>(mxDOUBLE_CLASS, 1, 2, {3, 4}).get(), append);
    expect_matrix(mexhost::read_matrix_file(file).get(), {"", 2, 2, {D(1), D(3), D(2), D(4)}});
    std::remove(file.c_str());
}

// A write that fails (a full device, reached through a link) ends in an
// error; what the name leads through is not removed: only a regular file
// that writematrix left partial is.
TEST(WriteMatrix, AFailedWriteLeavesWhatIsNotARegularFileAlone)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const std::string link = testing::TempDir() + "mexhost_datafile_full.csv";
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/full", link);
    const standin::ArrayPtr a = array_of<double>(mxDOUBLE_CLASS, 1000, 100, std::vector<double>(100000, 0.5));
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "overwrite");
        mexhost::WriteOptions o;
        o.append = append;
        try {
            mexhost::write_matrix_file(link, a.get(), o);
            ADD_FAILURE() << "no error";
        } catch (const mexhost::DataFileError& e) {
            EXPECT_EQ(e.message, "Unable to write file '" + link + "': " + std::strerror(ENOSPC) + ".");
            EXPECT_EQ(e.identifier, "mexhost:writematrix:cannotWrite");
        }
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    std::filesystem::remove(link);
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
