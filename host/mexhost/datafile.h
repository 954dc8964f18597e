// Numeric text files read into double matrices: readmatrix's delimited
// files and load's whitespace-separated ones.
#pragma once

#include <string>

#include "standin.h"

namespace mexhost {

struct DataFileError {
    std::string message;
};

// A delimited text file (comma, tab, semicolon or blanks, found from the
// first line that holds a number). Leading lines with no number are
// headers and skipped; an empty or non-numeric field is NaN, and a row
// shorter than the longest is filled with NaN. Throws DataFileError.
standin::ArrayPtr read_matrix_file(const std::string& path);

// A text file of numbers separated by blanks (or commas), the same count
// on every line; '%' starts a comment. Throws DataFileError.
standin::ArrayPtr load_numeric_text(const std::string& path);

// The whole file; throws DataFileError with `missing` when it cannot be
// opened or read.
std::string read_file(const std::string& path, const std::string& missing);

}  // namespace mexhost
