// Reads one call in the host's call syntax with literal arguments, such as
//   [p, z] = rsignif(0.5, 10, 1e-20)
// and builds its input arrays.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "standin.h"
#include "syntax.h"

namespace mexhost {

struct ParsedCall {
    std::vector<std::string> outputs;  // names on the left; none for a bare call
    std::string function;
    std::vector<standin::ArrayPtr> inputs;

    int nlhs() const { return static_cast<int>(outputs.size()); }
    std::vector<const mxArray*> input_pointers() const;
};

// Throws SyntaxError, also for a value that cannot be made.
ParsedCall parse_call(const std::string& text);

}  // namespace mexhost
