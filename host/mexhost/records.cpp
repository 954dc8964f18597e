// What the records of delimited text are and what their fields hold: the
// end of a record with quoted line breaks, a field's number, the delimiter
// a file uses.
#include "records.h"

#include <algorithm>
#include <cmath>

#include "number.h"

namespace mexhost {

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

size_t quoted_record_end(std::string_view s, size_t p, char delimiter, LineEnds& ends, size_t& unclosed)
{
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
            while (i > p && is_space(s[i - 1]) && !separates(s[i - 1], delimiter)) --i;
            opens = i == p ? field_start : separates(s[i - 1], delimiter);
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

bool next_data_record(Records& records, std::string_view& record)
{
    if (!records.next(record)) return false;
    if (records.unclosed() != NOWHERE) throw UnclosedQuote{records.unclosed()};
    return true;
}

namespace {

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

}  // namespace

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
            if (separates(c, 0) || c == '\n' || c == '\r') field_start = true;
            else if (!is_space(c)) field_start = false;
            ++i;
        }
        lines = outside;
    }
    for (char d : {',', '\t', ';'})
        if (d != decimal && lines.find(d) != std::string_view::npos) return d;
    return ' ';
}

size_t line_of(std::string_view text, size_t at)
{
    size_t line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    return line;
}

size_t past_lines(std::string_view text, size_t count)
{
    LineEnds ends(text);
    size_t p = 0;
    for (size_t k = 0; k < count && p < text.size(); ++k) p = ends.past(ends.at(p));
    return std::min(p, text.size());
}

char delimiter_from(std::string_view text, size_t start, char decimal)
{
    Records ahead(text, 0, start);
    std::string_view record;
    std::string sample;
    for (int k = 0; k < 50 && ahead.next(record); ++k) sample.append(record).append("\n");
    return delimiter_of(sample, decimal);
}

}  // namespace mexhost
