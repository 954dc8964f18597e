// load: a text file of numbers separated by blanks or commas, the same
// count on every line, into a double matrix.
#include "datafile.h"

#include <string>
#include <string_view>

#include "records.h"
#include "rows.h"
#include "text_file.h"

namespace mexhost {

// Reads the whole file, then walks it line by line, gathering the numbers in one flat row-by-row
// list; the first line with data fixes the width that later ones must match. One budget is passed
// to the file read and to the list, and is charged for the matrix before that is built. A field
// that is no number and a line of another width both throw DataFileError.
standin::ArrayPtr load_numeric_text(const std::string& path)
{
    ReadBudget budget;
    const std::string text = data_file_text(path, "Unable to find file or directory '" + path + "'.", budget, "load");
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
        // The index runs one past the end so that the last field is closed like the others. Empty
        // fields are skipped: "1,,2" gives two values.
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

}  // namespace mexhost
