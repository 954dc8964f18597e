// The records and fields of delimited text, as readmatrix and load read
// them: line ends of every kind, records whose quoted fields may hold line
// breaks, fields split at a delimiter or at blanks, and their numbers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "utf8.h"

namespace mexhost {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline std::string_view trim(std::string_view f)
{
    while (!f.empty() && is_space(f.front())) f.remove_prefix(1);
    while (!f.empty() && is_space(f.back())) f.remove_suffix(1);
    return f;
}

// A whole field as a number: the correctly rounded double of a decimal, or
// Inf, NaN, with an optional sign. False for anything else.
bool parse_number(std::string_view f, double& v);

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
    explicit Lines(std::string_view text) : s_(text), ends_(text), p_(utf8_mark_length(text)) {}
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
    size_t p_;
    size_t start_ = 0;
    size_t number_ = 0;
};

// No place: a record whose quoted fields all close.
constexpr size_t NOWHERE = std::string_view::npos;

// Where the record that starts at p ends (its line end, or the end of s). A
// record is a line, unless a quoted field holds a line break: a field is
// quoted when its first character past blanks is '"', and a '"' doubled
// inside it stands for one. `delimiter` 0 means any of ',', tab and ';'
// (before the delimiter is known). A quoted field with no closing quote
// runs to the end of s; `unclosed` is then its opening quote.
size_t quoted_record_end(std::string_view s, size_t p, char delimiter, LineEnds& ends, size_t& unclosed);

// The records of a text, without their line ends; lines that hold no '"'
// are found by the line end alone.
class Records {
public:
    // From `start`, which is where a record starts (a byte order mark at
    // the text's start is passed over).
    Records(std::string_view text, char delimiter, size_t start = 0)
        : s_(text), ends_(text), delimiter_(delimiter), p_(start == 0 ? utf8_mark_length(text) : start)
    {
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
bool next_data_record(Records& records, std::string_view& record);

// From the opening quote of a quoted field at i, the place past its closing
// quote (or the end, when it has none).
inline size_t quoted_end(std::string_view s, size_t i)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] != '"') continue;
        if (i + 1 < s.size() && s[i + 1] == '"') ++i;
        else return i + 1;
    }
    return s.size();
}

// Whether c ends a field: the delimiter, or any of ',', tab and ';' for 0
// (before the delimiter is known).
inline bool separates(char c, char delimiter)
{
    return delimiter == 0 ? c == ',' || c == '\t' || c == ';' : c == delimiter;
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
    size_t start = 0;
    for (;;) {
        size_t end;
        if (!quotes) {
            end = delimiter == 0 ? line.find_first_of(",\t;", start) : line.find(delimiter, start);
        } else {
            size_t i = start;
            while (i < line.size() && is_space(line[i]) && !separates(line[i], delimiter)) ++i;
            if (i < line.size() && line[i] == '"') i = quoted_end(line, i);
            while (i < line.size() && !separates(line[i], delimiter)) ++i;
            end = i < line.size() ? i : std::string_view::npos;
        }
        fn(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// A field as a number, alone or within quotes, NaN when it is none. A
// decimal separator other than '.' stands for the point, and a '.' is then
// no part of a number.
double field_value(std::string_view f, char decimal);

// Whether a record holds a number in any field.
bool holds_number(std::string_view line, char delimiter, char decimal);

// The delimiter of lines that hold numbers: the first of comma, tab and
// semicolon (bar the decimal separator) found in them outside quoted
// fields, else blanks. A field is quoted when its first character past
// blanks is '"' (after a line end or any of the three); a '"' elsewhere is
// a character of its field.
char delimiter_of(std::string_view lines, char decimal);

// The line, from 1, that holds byte `at` of a text whose lines end in LF,
// CR LF or a lone CR.
size_t line_of(std::string_view text, size_t at);

// Where the line after the first `count` lines of a text starts (its size
// when it has no more).
size_t past_lines(std::string_view text, size_t count);

// The delimiter of the records from `start` on, from the first 50 of them
// (with quotes taken as any of the three delimiters would take them).
char delimiter_from(std::string_view text, size_t start, char decimal);

}  // namespace mexhost
