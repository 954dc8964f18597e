#include "datafile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "number.h"
#include "utf8.h"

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

// The line ends of a text: '\n', '\r\n' or a lone '\r'. The next of each
// character is kept, so that a text with one kind of line end costs one
// search per line, and one with a rare other kind is still searched once
// through. Asked for places that do not go back.
class LineEnds {
public:
    explicit LineEnds(std::string_view text) : s_(text) {}
    // The first line end at or past p, or the text's size.
    size_t at(size_t p)
    {
        if (!known_ || nl_ < p) nl_ = find('\n', p);
        if (!known_ || cr_ < p) cr_ = find('\r', p);
        known_ = true;
        return std::min(nl_, cr_);
    }
    // Where the line after the line end at `end` starts.
    size_t past(size_t end) const
    {
        return end + (end + 1 < s_.size() && s_[end] == '\r' && s_[end + 1] == '\n' ? 2 : 1);
    }

private:
    size_t find(char c, size_t from) const
    {
        if (from >= s_.size()) return s_.size();
        const void* at = std::memchr(s_.data() + from, c, s_.size() - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - s_.data()) : s_.size();
    }
    std::string_view s_;
    bool known_ = false;
    size_t nl_ = 0, cr_ = 0;
};

// The lines of a text, without their line ends.
class Lines {
public:
    explicit Lines(std::string_view text) : s_(text), ends_(text)
    {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
    }
    bool next(std::string_view& line)
    {
        if (p_ >= s_.size()) return false;
        const size_t end = ends_.at(p_);
        line = s_.substr(p_, end - p_);
        start_ = p_;
        p_ = ends_.past(end);
        ++number_;
        return true;
    }
    size_t number() const { return number_; }
    // Where the line last returned starts.
    size_t start() const { return start_; }

private:
    std::string_view s_;
    LineEnds ends_;
    size_t p_ = 0;
    size_t start_ = 0;
    size_t number_ = 0;
};

// What the reader holds at once (the file's text, the values read and how
// rows are laid out, the matrix), against the memory limit, so that a file
// whose matrix cannot be made fails before its buffers grow past the limit.
// The threads of one read charge it together.
class ReadBudget {
public:
    ReadBudget() : limit_(standin::memory_limit()) {}
    void charge(size_t bytes)
    {
        if (bytes > limit_) throw std::bad_alloc();
        const size_t before = used_.fetch_add(bytes);
        if (before > limit_ - bytes) throw std::bad_alloc();
    }
    void release(size_t bytes) { used_.fetch_sub(bytes); }
    size_t used() const { return used_.load(); }

private:
    size_t limit_;
    std::atomic<size_t> used_{0};
};

// Doubles whose growth is charged to the budget before it is made.
class Values {
public:
    explicit Values(ReadBudget& budget) : budget_(&budget) {}
    void push(double v)
    {
        if (v_.size() == v_.capacity()) grow(v_.size() + 1);
        v_.push_back(v);
    }
    void reserve(size_t count)
    {
        if (count > v_.capacity()) grow(count);
    }
    size_t size() const { return v_.size(); }
    const double* data() const { return v_.data(); }

private:
    void grow(size_t at_least)
    {
        const size_t next = std::max({at_least, v_.capacity() * 2, size_t(1024)});
        budget_->charge((next - v_.capacity()) * sizeof(double));
        v_.reserve(next);
    }
    std::vector<double> v_;
    ReadBudget* budget_;
};

// No place: a record whose quoted fields all close.
constexpr size_t NOWHERE = std::string_view::npos;

// Where the record that starts at p ends (its line end, or the end of s). A
// record is a line, unless a quoted field holds a line break: a field is
// quoted when its first character past blanks is '"', and a '"' doubled
// inside it stands for one. `delimiter` 0 means any of ',', tab and ';'
// (before the delimiter is known). A quoted field with no closing quote
// runs to the end of s; `unclosed` is then its opening quote.
size_t quoted_record_end(std::string_view s, size_t p, char delimiter, LineEnds& ends, size_t& unclosed)
{
    auto separates = [delimiter](char c) { return delimiter == 0 ? c == ',' || c == '\t' || c == ';' : c == delimiter; };
    auto find = [&s](char c, size_t from) {
        const void* at = std::memchr(s.data() + from, c, s.size() - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - s.data()) : s.size();
    };
    bool field_start = true;  // at p
    while (p < s.size()) {
        const size_t nl = ends.at(p);
        const size_t q = find('"', p);
        if (q > nl) return nl;
        if (q == s.size()) return s.size();
        // Does a field start at q? Only blanks may stand between it and a
        // delimiter, or the record's start.
        bool opens;
        if (delimiter == ' ') {
            opens = q == p ? field_start : is_space(s[q - 1]);
        } else {
            size_t i = q;
            while (i > p && is_space(s[i - 1]) && !separates(s[i - 1])) --i;
            opens = i == p ? field_start : separates(s[i - 1]);
        }
        p = q + 1;
        field_start = false;
        if (!opens) continue;
        // Inside the quotes up to a '"' that is not doubled.
        for (;;) {
            const size_t close = find('"', p);
            if (close == s.size()) {
                unclosed = q;
                return s.size();
            }
            p = close + 1;
            if (p < s.size() && s[p] == '"') ++p;
            else break;
        }
    }
    return s.size();
}

// The records of a text, without their line ends; lines that hold no '"'
// are found by the line end alone.
class Records {
public:
    // From `start`, which is where a record starts (a byte order mark at
    // the text's start is passed over).
    Records(std::string_view text, char delimiter, size_t start = 0)
        : s_(text), ends_(text), delimiter_(delimiter), p_(start)
    {
        if (p_ == 0 && s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
        quotes_ = std::memchr(s_.data() + p_, '"', s_.size() - p_) != nullptr;
    }
    bool next(std::string_view& record)
    {
        if (p_ >= s_.size()) return false;
        size_t end = ends_.at(p_);
        unclosed_ = NOWHERE;
        if (quotes_ && std::memchr(s_.data() + p_, '"', end - p_))
            end = quoted_record_end(s_, p_, delimiter_, ends_, unclosed_);
        record = s_.substr(p_, end - p_);
        start_ = p_;
        p_ = ends_.past(end);
        return true;
    }
    // Where the record last returned starts, and where the next one does.
    size_t start() const { return start_; }
    size_t position() const { return std::min(p_, s_.size()); }
    // The opening quote of the record last returned when it has a quoted
    // field with no closing quote (the record then runs to the text's
    // end), else NOWHERE.
    size_t unclosed() const { return unclosed_; }

private:
    std::string_view s_;
    LineEnds ends_;
    char delimiter_;
    size_t p_;
    bool quotes_ = false;
    size_t start_ = 0;
    size_t unclosed_ = NOWHERE;
};

// A data record with a quoted field that never closes: the rest of the file
// would be one field, and its rows lost. `at` is the opening quote, in the
// text the records are read from.
struct UnclosedQuote {
    size_t at;
};

// The records of a text that starts where one does, as the data rows are
// read: a record whose quotes do not close is refused.
bool next_data_record(Records& records, std::string_view& record)
{
    if (!records.next(record)) return false;
    if (records.unclosed() != NOWHERE) throw UnclosedQuote{records.unclosed()};
    return true;
}

// From the opening quote of a quoted field at i, the place past its closing
// quote (or the end, when it has none).
size_t quoted_end(std::string_view s, size_t i)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] != '"') continue;
        if (i + 1 < s.size() && s[i + 1] == '"') ++i;
        else return i + 1;
    }
    return s.size();
}

// Splits a record at `delimiter` (any of ',', tab and ';' for 0), or at runs
// of blanks when it is ' ', and passes each field to fn, a quoted field with
// its quotes.
template <class Fn>
void fields(std::string_view line, char delimiter, Fn&& fn)
{
    const bool quotes = std::memchr(line.data(), '"', line.size()) != nullptr;
    if (delimiter == ' ') {
        size_t i = 0;
        for (;;) {
            while (i < line.size() && is_space(line[i])) ++i;
            if (i >= line.size()) return;
            const size_t start = i;
            if (quotes && line[i] == '"') i = quoted_end(line, i);
            while (i < line.size() && !is_space(line[i])) ++i;
            fn(line.substr(start, i - start));
        }
    }
    auto separates = [delimiter](char c) { return delimiter == 0 ? c == ',' || c == '\t' || c == ';' : c == delimiter; };
    size_t start = 0;
    for (;;) {
        size_t end;
        if (!quotes) {
            end = delimiter == 0 ? line.find_first_of(",\t;", start) : line.find(delimiter, start);
        } else {
            size_t i = start;
            while (i < line.size() && is_space(line[i]) && !separates(line[i])) ++i;
            if (i < line.size() && line[i] == '"') i = quoted_end(line, i);
            while (i < line.size() && !separates(line[i])) ++i;
            end = i < line.size() ? i : std::string_view::npos;
        }
        fn(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// A field as a number, alone or within quotes; false when it is none. A
// decimal separator other than '.' stands for the point, and a '.' is then
// no part of a number.
bool field_number(std::string_view f, double& v, char decimal)
{
    f = trim(f);
    if (!f.empty() && f.front() == '"') {
        // Only a field that is all quoted, with no quote doubled inside,
        // can be a number.
        if (f.size() < 2 || f.find('"', 1) != f.size() - 1) return false;
        f = trim(f.substr(1, f.size() - 2));
    }
    if (decimal == '.') return parse_number(f, v);
    if (f.find('.') != std::string_view::npos) return false;
    std::string pointed(f);
    const size_t at = pointed.find(decimal);
    if (at != std::string::npos) pointed[at] = '.';
    return parse_number(pointed, v);
}

double field_value(std::string_view f, char decimal)
{
    double v;
    return field_number(f, v, decimal) ? v : host_nan();
}

bool holds_number(std::string_view line, char delimiter, char decimal)
{
    bool found = false;
    double v;
    fields(line, delimiter, [&](std::string_view f) { found = found || field_number(f, v, decimal); });
    return found;
}

// The delimiter of lines that hold numbers: the first of comma, tab and
// semicolon (bar the decimal separator) found in them outside quoted
// fields, else blanks. A field is quoted when its first character past
// blanks is '"' (after a line end or any of the three); a '"' elsewhere is
// a character of its field.
char delimiter_of(std::string_view lines, char decimal)
{
    std::string outside;
    if (std::memchr(lines.data(), '"', lines.size())) {
        bool field_start = true;
        for (size_t i = 0; i < lines.size();) {
            const char c = lines[i];
            if (c == '"' && field_start) {
                i = quoted_end(lines, i);
                field_start = false;
                continue;
            }
            outside += c;
            if (c == ',' || c == '\t' || c == ';' || c == '\n' || c == '\r') field_start = true;
            else if (!is_space(c)) field_start = false;
            ++i;
        }
        lines = outside;
    }
    for (char d : {',', '\t', ';'})
        if (d != decimal && lines.find(d) != std::string_view::npos) return d;
    return ' ';
}

// Files from this size on are read by several threads.
constexpr size_t PARALLEL_BYTES = 4u << 20;
constexpr unsigned MAX_THREADS = 8;

// Rows of data records: their values one row after another, and their
// lengths as runs of rows of one length, so that a row wider than those
// before it costs nothing more than its own values.
struct Block {
    explicit Block(ReadBudget& budget) : values(budget) {}
    Values values;
    std::vector<std::pair<size_t, size_t>> runs;  // rows, their length
    size_t rows = 0, width = 0;
};

// The records of `text` that start in [begin, stop); begin is where one
// starts. Returns where the next record starts: stop, unless the last one
// read runs past it.
size_t parse_rows(std::string_view text, size_t begin, size_t stop, char delimiter, char decimal, Block& b,
                  ReadBudget& budget)
{
    Records records(text, delimiter, begin);
    std::string_view record;
    b.values.reserve((stop - begin) / 16);  // a number and its delimiter take 16 bytes or more, mostly
    while (records.position() < stop && next_data_record(records, record)) {
        if (trim(record).empty()) continue;
        const size_t before = b.values.size();
        fields(record, delimiter, [&](std::string_view f) { b.values.push(field_value(f, decimal)); });
        const size_t length = b.values.size() - before;
        if (b.runs.empty() || b.runs.back().second != length) {
            if (b.runs.size() == b.runs.capacity()) budget.charge(std::max<size_t>(16, b.runs.size()) * sizeof b.runs[0]);
            b.runs.emplace_back(0, length);
        }
        ++b.runs.back().first;
        b.width = std::max(b.width, length);
        ++b.rows;
    }
    return records.position();
}

// The blocks one below the other, as a column-major double array as wide as
// the widest, a shorter row filled with NaN.
standin::ArrayPtr joined(const std::vector<Block>& blocks, ReadBudget& budget)
{
    size_t m = 0, n = 0;
    for (const Block& b : blocks) {
        m += b.rows;
        n = std::max(n, b.width);
    }
    if (n != 0 && m > std::numeric_limits<size_t>::max() / sizeof(double) / n) throw std::bad_alloc();
    budget.charge(m * n * sizeof(double));
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    double* out = mxGetPr(a.get());
    size_t row = 0;
    for (const Block& b : blocks) {
        const double* v = b.values.data();
        for (const auto& [count, length] : b.runs)
            for (size_t r = 0; r < count; ++r, ++row) {
                for (size_t j = 0; j < length; ++j) out[j * m + row] = *v++;
                for (size_t j = length; j < n; ++j) out[j * m + row] = host_nan();
            }
    }
    return a;
}

// Row-major values into a column-major m x n double array.
standin::ArrayPtr matrix_of(const double* values, size_t m, size_t n)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    double* out = mxGetPr(a.get());
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j) out[j * m + i] = values[i * n + j];
    return a;
}

DataFileError not_text(const std::string& path, const char* reader)
{
    return DataFileError{std::string(reader) + " cannot read '" + path +
                         "': it is not text (it holds NUL bytes; UTF-16 text needs a byte order mark)."};
}

// The first bytes of a data file: those of a text other than UTF-16 with a
// byte order mark hold no NUL, so a binary file (or a device such as
// /dev/zero) is refused before more of it is read.
void refuse_binary_start(std::string_view first, const std::string& path, const char* reader)
{
    if (first.substr(0, 2) == "\xFF\xFE" || first.substr(0, 2) == "\xFE\xFF") return;
    if (std::memchr(first.data(), '\0', first.size())) throw not_text(path, reader);
}

// The text of a data file as UTF-8: UTF-16 with a byte order mark is
// converted; other text with NUL bytes in it is refused.
std::string as_utf8(std::string text, const std::string& path, const char* reader)
{
    const bool le = text.rfind("\xFF\xFE", 0) == 0, be = text.rfind("\xFE\xFF", 0) == 0;
    if (le || be) {
        std::string out;
        out.reserve(text.size() / 2);
        for (size_t i = 2; i + 1 < text.size(); i += 2) {
            const unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
            uint32_t cp = le ? a | (b << 8) : (a << 8) | b;
            if (cp >= 0xD800 && cp < 0xE000) {
                const bool pair = cp < 0xDC00 && i + 3 < text.size();
                const unsigned char c = pair ? static_cast<unsigned char>(text[i + 2]) : 0;
                const unsigned char d = pair ? static_cast<unsigned char>(text[i + 3]) : 0;
                const uint32_t low = le ? c | (d << 8) : (c << 8) | d;
                if (!pair || low < 0xDC00 || low >= 0xE000)
                    throw DataFileError{std::string(reader) + " cannot read '" + path + "': it is not valid UTF-16 text."};
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            append_utf8(out, cp);
        }
        text.swap(out);
    }
    if (std::memchr(text.data(), '\0', text.size())) throw not_text(path, reader);
    return text;
}

}  // namespace

namespace {

// The whole file, its bytes charged to `budget` (when given) before they are
// read. For a data file's `reader`, a first block of bytes that is not text
// is refused before the rest is read.
std::string read_text(const std::string& path, const std::string& missing, ReadBudget* budget,
                      const char* reader = nullptr)
{
    std::FILE* f = open_for_reading(path);
    if (!f) throw DataFileError{missing};
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    std::string text;
    // Read straight into a string of the file's size where it is known;
    // the loop takes whatever is left (or all of a pipe).
    std::error_code ec;
#if defined(_WIN32)
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
#else
    const auto size = std::filesystem::file_size(path, ec);
#endif
    char buffer[1 << 16];
    size_t got = std::fread(buffer, 1, sizeof buffer, f);
    if (std::ferror(f)) throw DataFileError{missing};
    if (reader) refuse_binary_start(std::string_view(buffer, got), path, reader);
    if (!ec && size > got) {
        if (budget) budget->charge(static_cast<size_t>(std::min<uintmax_t>(size, SIZE_MAX)));
        text.resize(static_cast<size_t>(size));
        std::memcpy(text.data(), buffer, got);
        text.resize(got + std::fread(text.data() + got, 1, text.size() - got, f));
    } else {
        if (budget) budget->charge(got);
        text.assign(buffer, got);
    }
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (budget) budget->charge(got);
        text.append(buffer, got);
    }
    if (std::ferror(f)) throw DataFileError{missing};
    return text;
}

}  // namespace

std::string read_file(const std::string& path, const std::string& missing) { return read_text(path, missing, nullptr); }

namespace {

// The line, from 1, that holds byte `at` of a text whose lines end in LF,
// CR LF or a lone CR.
size_t line_of(std::string_view text, size_t at)
{
    size_t line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    return line;
}

DataFileError unclosed_quote(const std::string& path, std::string_view text, size_t at)
{
    return DataFileError{"readmatrix cannot read '" + path + "': the quoted field that opens on line " +
                             std::to_string(line_of(text, at)) + " has no closing quote.",
                         "mexhost:readmatrix:unclosedQuote"};
}

// Where the line after the first `count` lines of a text starts (its size
// when it has no more).
size_t past_lines(std::string_view text, size_t count)
{
    LineEnds ends(text);
    size_t p = 0;
    for (size_t k = 0; k < count && p < text.size(); ++k) p = ends.past(ends.at(p));
    return std::min(p, text.size());
}

// The delimiter of the records from `start` on, from the first 50 of them
// (with quotes taken as any of the three delimiters would take them).
char delimiter_from(std::string_view text, size_t start, char decimal)
{
    Records ahead(text, 0, start);
    std::string_view record;
    std::string sample;
    for (int k = 0; k < 50 && ahead.next(record); ++k) sample.append(record).append("\n");
    return delimiter_of(sample, decimal);
}

}  // namespace

standin::ArrayPtr read_matrix_file(const std::string& path, const ReadOptions& options)
{
    ReadBudget budget;
    std::string text = as_utf8(
        read_text(path, "Unable to find or open '" + path + "'. Check the path and filename or file permissions.", &budget,
                  "readmatrix"),
        path, "readmatrix");
    const size_t text_bytes = text.size();
    const char decimal = options.decimal_separator;
    char delimiter = options.delimiter;
    size_t start = 0;  // where the data records start
    if (options.header_lines >= 0) {
        start = past_lines(text, static_cast<size_t>(options.header_lines));
        if (delimiter == 0) delimiter = delimiter_from(text, start, decimal);
    } else {
        // Leading records with no number in them are headers. One whose
        // quotes do not close would take the rest of the file with it.
        Records records(text, delimiter);
        std::string_view record;
        bool found = false;
        while (records.next(record)) {
            if (trim(record).empty()) continue;
            const char d = delimiter != 0 ? delimiter : delimiter_of(record, decimal);
            if (holds_number(record, d, decimal)) {
                // The first data records together, for a first row that has
                // a single field.
                if (delimiter == 0) delimiter = delimiter_from(text, records.start(), decimal);
                found = true;
                break;
            }
            if (records.unclosed() != NOWHERE) throw unclosed_quote(path, text, records.unclosed());
        }
        if (!found) return matrix_of(nullptr, 0, 0);
        start = records.start();
    }

    // The data records are read in parts, one thread each, for files large
    // enough to gain from it; rows are independent, so the parts join in
    // order to the same matrix. A part starts past a line end; in a text
    // with quotes, at the start of a record, found by walking the records
    // from the part before (the quoting rule of the reading itself). Each
    // part reads on past its end to the end of its last record: when that
    // is not where the next part starts, the data is read again in one
    // part. A quote that does not close is refused whichever part meets
    // it: the walk meets it in every part but the last.
    const std::string_view data = std::string_view(text).substr(start);
    std::vector<Block> blocks;
    try {
        const size_t parts = data.size() < PARALLEL_BYTES
                                 ? 1
                                 : std::min<size_t>(MAX_THREADS, std::max(1u, std::thread::hardware_concurrency()));
        std::vector<size_t> cuts = {0};
        if (parts > 1) {
            const bool quoted = std::memchr(data.data(), '"', data.size()) != nullptr;
            Records walk(data, delimiter);
            LineEnds ends(data);
            std::string_view skipped;
            for (size_t k = 1; k < parts; ++k) {
                const size_t target = std::max(cuts.back(), k * data.size() / parts);
                size_t at;
                if (quoted) {
                    while (walk.position() < target && next_data_record(walk, skipped)) {
                    }
                    at = walk.position();
                } else {
                    at = std::min(ends.past(ends.at(target)), data.size());
                }
                cuts.push_back(at);
            }
        }
        cuts.push_back(data.size());
        auto read_parts = [&](const std::vector<size_t>& at) {
            const size_t n = at.size() - 1;
            std::vector<Block> read(n, Block(budget));
            std::vector<size_t> ends(n, 0);
            std::vector<char> out_of_memory(n, 0);
            std::vector<size_t> unclosed(n, NOWHERE);
            auto work = [&](size_t k) {
                try {
                    ends[k] = parse_rows(data, at[k], at[k + 1], delimiter, decimal, read[k], budget);
                } catch (const std::bad_alloc&) {
                    out_of_memory[k] = 1;
                } catch (const UnclosedQuote& q) {
                    unclosed[k] = q.at;
                }
            };
            if (n == 1) {
                work(0);
            } else {
                std::vector<std::thread> threads;
                for (size_t k = 0; k < n; ++k) threads.emplace_back(work, k);
                for (std::thread& t : threads) t.join();
            }
            for (size_t at_quote : unclosed)
                if (at_quote != NOWHERE) throw UnclosedQuote{at_quote};
            for (char failed : out_of_memory)
                if (failed) throw std::bad_alloc();
            for (size_t k = 0; k + 1 < n; ++k)
                if (ends[k] != at[k + 1]) return std::vector<Block>();
            return read;
        };
        const size_t before_parts = budget.used();
        blocks = read_parts(cuts);
        if (blocks.empty()) {
            budget.release(budget.used() - before_parts);
            blocks = read_parts({0, data.size()});
        }
    } catch (const UnclosedQuote& q) {
        throw unclosed_quote(path, text, start + q.at);
    }
    // The matrix does not need the text.
    std::string().swap(text);
    budget.release(text_bytes);
    return joined(blocks, budget);
}

standin::ArrayPtr load_numeric_text(const std::string& path)
{
    ReadBudget budget;
    const std::string text =
        as_utf8(read_text(path, "Unable to find file or directory '" + path + "'.", &budget, "load"), path, "load");
    Lines lines(text);
    std::string_view line;
    Values values(budget);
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
                values.push(v);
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
    budget.charge(rows * width * sizeof(double));
    return matrix_of(values.data(), rows, width);
}

namespace {

// The text of element i of a real numeric or logical array: for a double
// the shortest decimal that reads back as the same double (to_chars), so
// that readmatrix gives every bit back, -0 included; NaN and Inf in the
// host's words; a single's shortest decimal as a single; an integer in
// full.
size_t element_text(const mxArray* a, size_t i, char* out, char* end)
{
    const void* data = mxGetData(a);
    std::to_chars_result r{out, std::errc()};
    auto special = [&](double v) -> bool {
        const char* word = std::isnan(v) ? "NaN" : v > 0 ? "Inf" : "-Inf";
        if (!std::isnan(v) && !std::isinf(v)) return false;
        const size_t n = std::strlen(word);
        std::memcpy(out, word, n);
        r.ptr = out + n;
        return true;
    };
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: {
        const double v = static_cast<const double*>(data)[i];
        if (!special(v)) r = std::to_chars(out, end, v);
        break;
    }
    case mxSINGLE_CLASS: {
        const float v = static_cast<const float*>(data)[i];
        if (!special(v)) r = std::to_chars(out, end, v);
        break;
    }
    // a logical byte other than 0 is true (a plug-in may leave any)
    case mxLOGICAL_CLASS: *r.ptr++ = static_cast<const uint8_t*>(data)[i] != 0 ? '1' : '0'; break;
    case mxINT8_CLASS: r = std::to_chars(out, end, static_cast<int>(static_cast<const int8_t*>(data)[i])); break;
    case mxUINT8_CLASS: r = std::to_chars(out, end, static_cast<unsigned>(static_cast<const uint8_t*>(data)[i])); break;
    case mxINT16_CLASS: r = std::to_chars(out, end, static_cast<const int16_t*>(data)[i]); break;
    case mxUINT16_CLASS: r = std::to_chars(out, end, static_cast<const uint16_t*>(data)[i]); break;
    case mxINT32_CLASS: r = std::to_chars(out, end, static_cast<const int32_t*>(data)[i]); break;
    case mxUINT32_CLASS: r = std::to_chars(out, end, static_cast<const uint32_t*>(data)[i]); break;
    case mxINT64_CLASS: r = std::to_chars(out, end, static_cast<const int64_t*>(data)[i]); break;
    case mxUINT64_CLASS: r = std::to_chars(out, end, static_cast<const uint64_t*>(data)[i]); break;
    default: break;
    }
    return static_cast<size_t>(r.ptr - out);
}

std::FILE* open_for_writing(const std::string& path, bool append)
{
#if defined(_WIN32)
    return _wfopen(std::filesystem::u8path(path).c_str(), append ? L"ab" : L"wb");
#else
    return std::fopen(path.c_str(), append ? "ab" : "wb");
#endif
}

// The path of a file named in UTF-8.
std::filesystem::path file_path(const std::string& path)
{
#if defined(_WIN32)
    return std::filesystem::u8path(path);
#else
    return path;
#endif
}

// A regular file itself, not a link, a device or a pipe.
bool is_plain_file(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec));
}

}  // namespace

void write_matrix_file(const std::string& path, const mxArray* a, const WriteOptions& options)
{
    // What an append finds, so that a write that fails takes back its rows.
    const std::filesystem::path p = file_path(path);
    std::error_code ec;
    bool restorable = options.append && is_plain_file(p);
    const uintmax_t found = restorable ? std::filesystem::file_size(p, ec) : 0;
    restorable = restorable && !ec;
    std::FILE* f = open_for_writing(path, options.append);
    if (!f)
        throw DataFileError("Unable to open file '" + path + "' for writing: " + std::strerror(errno) + ".",
                            "mexhost:writematrix:cannotOpen");
    // An empty array is an empty file, with no line for each of its rows.
    const size_t m = mxGetN(a) == 0 ? 0 : mxGetM(a), n = mxGetN(a);
    // Rows are written through one buffer, flushed when it is nearly full.
    std::vector<char> buffer(1 << 16);
    constexpr size_t LONGEST = 64;  // an element's text, its delimiter and a line end fit in it
    size_t used = 0;
    bool failed = false;
    int error = 0;
    auto flush = [&] {
        if (used && std::fwrite(buffer.data(), 1, used, f) != used) {
            failed = true;
            error = errno;
        }
        used = 0;
    };
    for (size_t i = 0; i < m && !failed; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (buffer.size() - used < LONGEST) flush();
            if (j) buffer[used++] = options.delimiter;
            used += element_text(a, j * m + i, buffer.data() + used, buffer.data() + buffer.size());
        }
        buffer[used++] = '\n';
    }
    flush();
    if (std::fclose(f) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (failed) {
        // A partial file would read as a smaller matrix: an overwritten file
        // is removed, an appended one cut back to what it held. Only a
        // regular file is: a device, a pipe or a link the name leads through
        // is left as it is.
        if (!options.append && is_plain_file(p)) std::filesystem::remove(p, ec);
        if (restorable && is_plain_file(p)) std::filesystem::resize_file(p, found, ec);
        throw DataFileError("Unable to write file '" + path + "': " + std::strerror(error) + ".",
                            "mexhost:writematrix:cannotWrite");
    }
}

}  // namespace mexhost
