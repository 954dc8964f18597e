// The toolbox's functions as the configure lists them (the file
// toolbox_functions.tsv of the build folder, NUMTBX_FUNCTION_LIST): what the
// tests go over instead of typing the names again.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

struct ToolboxFunction {
    std::string name;
    std::string kind;  // plugin, private (to a class), function or class
    std::string category;
};

// Every line NAME <TAB> KIND <TAB> CATEGORY of `path`. Throws
// std::runtime_error when the file cannot be read or lists nothing.
inline std::vector<ToolboxFunction> toolbox_functions(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<ToolboxFunction> list;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream split(line);
        ToolboxFunction f;
        if (std::getline(split, f.name, '\t') && std::getline(split, f.kind, '\t') && std::getline(split, f.category))
            list.push_back(f);
    }
    if (list.empty()) throw std::runtime_error(path + ": lists no function");
    return list;
}

// The names of the functions of one kind.
inline std::vector<std::string> toolbox_names(const std::vector<ToolboxFunction>& list, const std::string& kind)
{
    std::vector<std::string> names;
    for (const ToolboxFunction& f : list)
        if (f.kind == kind) names.push_back(f.name);
    return names;
}

}  // namespace support
