// Numeric text files read into double matrices: readmatrix's delimited
// files and load's whitespace-separated ones.
#pragma once

#include <string>

#include "standin.h"

namespace mexhost {

struct DataFileError {
    explicit DataFileError(std::string message, std::string identifier = "")
        : message(std::move(message)), identifier(std::move(identifier))
    {
    }
    std::string message;
    std::string identifier;  // empty for the faults the host's readers leave unidentified
};

// How readmatrix reads a file: what its name-value options set.
struct ReadOptions {
    char delimiter = 0;            // 0: found from the data (comma, tab, semicolon, else blanks)
    char decimal_separator = '.';  // another stands for the point in numbers
    long long header_lines = -1;   // lines skipped before the data; -1: lines with no number
};

// A delimited text file (comma, tab, semicolon or blanks, found from the
// first line that holds a number). Leading lines with no number are
// headers and skipped; an empty or non-numeric field is NaN, and a row
// shorter than the longest is filled with NaN. A quoted field whose quote
// does not close is refused, with the line it opens on. Throws
// DataFileError.
standin::ArrayPtr read_matrix_file(const std::string& path, const ReadOptions& options = ReadOptions());

// How writematrix writes a file.
struct WriteOptions {
    char delimiter = ',';
    bool append = false;  // after what the file holds, else in place of it
};

// A real numeric or logical matrix as delimited text, a line per row:
// doubles in the shortest decimal that reads back to the same bits (NaN,
// Inf, -Inf, -0 as such). Throws DataFileError.
void write_matrix_file(const std::string& path, const mxArray* a, const WriteOptions& options);

// A text file of numbers separated by blanks (or commas), the same count
// on every line; '%' starts a comment. Throws DataFileError.
standin::ArrayPtr load_numeric_text(const std::string& path);

// The whole file; throws DataFileError with `missing` when it cannot be
// opened or read.
std::string read_file(const std::string& path, const std::string& missing);

}  // namespace mexhost
