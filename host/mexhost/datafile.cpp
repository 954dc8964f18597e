// readmatrix and writematrix: a delimited text file into a double matrix
// (its header lines and delimiter found, its rows read by rows.cpp), and a
// matrix out as delimited text.
#include "datafile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "records.h"
#include "rows.h"
#include "text_file.h"

namespace mexhost {

namespace {

DataFileError unclosed_quote(const std::string& path, std::string_view text, size_t at)
{
    return DataFileError{"readmatrix cannot read '" + path + "': the quoted field that opens on line " +
                             std::to_string(line_of(text, at)) + " has no closing quote.",
                         "mexhost:readmatrix:unclosedQuote"};
}

}  // namespace

standin::ArrayPtr read_matrix_file(const std::string& path, const ReadOptions& options)
{
    ReadBudget budget;
    std::string text = data_file_text(
        path, "Unable to find or open '" + path + "'. Check the path and filename or file permissions.", budget,
        "readmatrix");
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

    // The data records, in parts on several threads for a large file.
    std::vector<Block> blocks;
    try {
        blocks = read_blocks(std::string_view(text).substr(start), delimiter, decimal, budget);
    } catch (const UnclosedQuote& q) {
        throw unclosed_quote(path, text, start + q.at);
    }
    // The matrix does not need the text.
    std::string().swap(text);
    budget.release(text_bytes);
    return joined(blocks, budget);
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
