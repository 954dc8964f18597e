// The reference grids of tests/reference (beta_t_grid.py, mpmath): one point
// a line, tab-separated numbers, '#' lines skipped.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace support {

inline std::vector<std::vector<double>> read_grid(const std::string& name)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(NUMTBX_CASES_DIR) + "/../reference/" + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<double> row;
        std::string f;
        while (std::getline(fields, f, '\t')) row.push_back(std::strtod(f.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace support
