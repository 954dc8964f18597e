#include "datafile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "number.h"

namespace mexhost {

namespace {

std::FILE* open_for_reading(const std::string& path)
{
#if defined(_WIN32)
    // The name is UTF-8; the C library's narrow names are in the ANSI code page.
    const std::filesystem::path p = std::filesystem::u8path(path);
    return _wfopen(p.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view f)
{
    while (!f.empty() && is_space(f.front())) f.remove_prefix(1);
    while (!f.empty() && is_space(f.back())) f.remove_suffix(1);
    return f;
}

// A whole field as a number: the correctly rounded double of a decimal, or
// Inf, NaN, with an optional sign. False for anything else.
bool parse_number(std::string_view f, double& v)
{
    if (f.empty()) return false;
    bool negative = false;
    if (f.front() == '+' || f.front() == '-') {
        negative = f.front() == '-';
        f.remove_prefix(1);
        if (f.empty() || f.front() == '+' || f.front() == '-') return false;
    }
    if (!decimal_value(f, v)) return false;
    if (std::isnan(v)) v = host_nan();
    else if (negative) v = -v;
    return true;
}

// The lines of a text, without their line ends.
class Lines {
public:
    explicit Lines(std::string_view text) : s_(text)
    {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
    }
    bool next(std::string_view& line)
    {
        if (p_ >= s_.size()) return false;
        const void* nl = std::memchr(s_.data() + p_, '\n', s_.size() - p_);
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - s_.data()) : s_.size();
        line = s_.substr(p_, end - p_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start_ = p_;
        p_ = end + 1;
        ++number_;
        return true;
    }
    size_t number() const { return number_; }
    // Where the line last returned starts.
    size_t start() const { return start_; }

private:
    std::string_view s_;
    size_t p_ = 0;
    size_t start_ = 0;
    size_t number_ = 0;
};

// Splits a line at `delimiter`, or at runs of blanks when it is ' ', and
// passes each field to fn.
template <class Fn>
void fields(std::string_view line, char delimiter, Fn&& fn)
{
    if (delimiter == ' ') {
        size_t i = 0;
        for (;;) {
            while (i < line.size() && is_space(line[i])) ++i;
            if (i >= line.size()) return;
            const size_t start = i;
            while (i < line.size() && !is_space(line[i])) ++i;
            fn(line.substr(start, i - start));
        }
    }
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(delimiter, start);
        fn(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

std::string_view unquoted(std::string_view f)
{
    f = trim(f);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = trim(f.substr(1, f.size() - 2));
    return f;
}

bool holds_number(std::string_view line, char delimiter)
{
    bool found = false;
    double v;
    fields(line, delimiter, [&](std::string_view f) { found = found || parse_number(unquoted(f), v); });
    return found;
}

// The delimiter of lines that hold numbers: the first of comma, tab and
// semicolon found in them, else blanks.
char delimiter_of(std::string_view lines)
{
    for (char d : {',', '\t', ';'})
        if (lines.find(d) != std::string_view::npos) return d;
    return ' ';
}

// Files from this size on are read by several threads.
constexpr size_t PARALLEL_BYTES = 4u << 20;
constexpr unsigned MAX_THREADS = 8;

// Rows of data lines, row-major; a row shorter than the longest is filled
// with NaN.
struct Block {
    std::vector<double> values;
    size_t rows = 0, width = 0;
};

void parse_rows(std::string_view text, char delimiter, Block& b)
{
    Lines lines(text);
    std::string_view line;
    b.values.reserve(text.size() / 16);  // a number and its delimiter take 16 bytes or more, mostly
    std::vector<double> row;
    while (lines.next(line)) {
        if (trim(line).empty()) continue;
        row.clear();
        fields(line, delimiter, [&](std::string_view f) {
            double v;
            if (!parse_number(unquoted(f), v)) v = host_nan();
            row.push_back(v);
        });
        if (row.size() > b.width) {
            // A longer row widens every row before it with NaN.
            std::vector<double> wider(b.rows * row.size(), host_nan());
            for (size_t i = 0; i < b.rows; ++i)
                std::copy(b.values.begin() + i * b.width, b.values.begin() + (i + 1) * b.width,
                          wider.begin() + i * row.size());
            b.values.swap(wider);
            b.width = row.size();
        }
        b.values.insert(b.values.end(), row.begin(), row.end());
        b.values.resize(b.values.size() + b.width - row.size(), host_nan());
        ++b.rows;
    }
}

// The blocks one below the other, as a column-major double array as wide as
// the widest.
standin::ArrayPtr joined(const std::vector<Block>& blocks)
{
    size_t m = 0, n = 0;
    for (const Block& b : blocks) {
        m += b.rows;
        n = std::max(n, b.width);
    }
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    double* out = mxGetPr(a.get());
    size_t row0 = 0;
    for (const Block& b : blocks) {
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < b.rows; ++i) out[j * m + row0 + i] = j < b.width ? b.values[i * b.width + j] : host_nan();
        row0 += b.rows;
    }
    return a;
}

// Row-major values into a column-major m x n double array.
standin::ArrayPtr matrix_of(const std::vector<double>& values, size_t m, size_t n)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    double* out = mxGetPr(a.get());
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j) out[j * m + i] = values[i * n + j];
    return a;
}

}  // namespace

std::string read_file(const std::string& path, const std::string& missing)
{
    std::FILE* f = open_for_reading(path);
    if (!f) throw DataFileError{missing};
    std::string text;
    // Read straight into a string of the file's size where it is known;
    // the loop takes whatever is left (or all of a pipe).
    std::error_code ec;
#if defined(_WIN32)
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
#else
    const auto size = std::filesystem::file_size(path, ec);
#endif
    if (!ec && size > 0) {
        text.resize(static_cast<size_t>(size));
        text.resize(std::fread(text.data(), 1, text.size(), f));
    }
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw DataFileError{missing};
    return text;
}

standin::ArrayPtr read_matrix_file(const std::string& path)
{
    const std::string text =
        read_file(path, "Unable to find or open '" + path + "'. Check the path and filename or file permissions.");
    Lines lines(text);
    std::string_view line;
    char delimiter = ' ';
    bool found = false;
    // Leading lines with no number in them are headers.
    while (lines.next(line)) {
        if (trim(line).empty()) continue;
        const char d = delimiter_of(line);
        if (holds_number(line, d)) {
            // The first data lines together, for a first row that has a
            // single field.
            Lines ahead = lines;
            std::string_view more;
            std::string sample(line);
            for (int k = 0; k < 50 && ahead.next(more); ++k) sample.append(more).append("\n");
            delimiter = delimiter_of(sample);
            found = true;
            break;
        }
    }
    if (!found) return matrix_of({}, 0, 0);

    // The data lines are read in parts, one thread each, for files large
    // enough to gain from it; rows are independent, so the parts join in
    // order to the same matrix.
    const std::string_view data = std::string_view(text).substr(lines.start());
    const size_t parts = data.size() < PARALLEL_BYTES
                             ? 1
                             : std::min<size_t>(MAX_THREADS, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<size_t> cuts = {0};
    for (size_t k = 1; k < parts; ++k) {
        size_t at = std::max(cuts.back(), k * data.size() / parts);
        const size_t nl = data.find('\n', at);
        at = nl == std::string_view::npos ? data.size() : nl + 1;
        cuts.push_back(at);
    }
    cuts.push_back(data.size());
    std::vector<Block> blocks(parts);
    std::vector<char> out_of_memory(parts, 0);
    auto work = [&](size_t k) {
        try {
            parse_rows(data.substr(cuts[k], cuts[k + 1] - cuts[k]), delimiter, blocks[k]);
        } catch (const std::bad_alloc&) {
            out_of_memory[k] = 1;
        }
    };
    if (parts == 1) {
        work(0);
    } else {
        std::vector<std::thread> threads;
        for (size_t k = 0; k < parts; ++k) threads.emplace_back(work, k);
        for (std::thread& t : threads) t.join();
    }
    for (char failed : out_of_memory)
        if (failed) throw std::bad_alloc();
    return joined(blocks);
}


standin::ArrayPtr load_numeric_text(const std::string& path)
{
    const std::string text = read_file(path, "Unable to find file or directory '" + path + "'.");
    Lines lines(text);
    std::string_view line;
    std::vector<double> values;
    size_t rows = 0, width = 0;
    while (lines.next(line)) {
        const size_t comment = line.find('%');
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        size_t count = 0;
        bool bad = false;
        size_t start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && !is_space(line[i]) && line[i] != ',') continue;
            if (i > start) {
                double v;
                if (!parse_number(line.substr(start, i - start), v)) bad = true;
                values.push_back(v);
                ++count;
            }
            start = i + 1;
        }
        if (bad)
            throw DataFileError{"Unable to read file '" + path + "'. Input must be a MAT-file or an ASCII file containing "
                                "numeric data with same number of columns in each row."};
        if (count == 0) continue;
        if (rows > 0 && count != width)
            throw DataFileError{"Number of columns on line " + std::to_string(lines.number()) + " of ASCII file " +
                                path + " must be the same as previous lines."};
        width = count;
        ++rows;
    }
    return matrix_of(values, rows, width);
}

}  // namespace mexhost
