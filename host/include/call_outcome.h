// What one plug-in call gives back to its caller.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "standin.h"

namespace standin {

struct CallOutcome {
    bool ok = false;
    // max(1, nlhs) entries on success; slot 1 may be empty when nlhs is 0.
    std::vector<ArrayPtr> outputs;
    std::string message;
    std::string identifier;
    bool host_fault = false;
    // Arrays the plug-in created during the call, and how many of them the
    // outputs hold on success: a plug-in that creates nothing but its
    // outputs has the two equal, and one that checks its arguments before
    // creating anything has created none when it ends through an error exit.
    size_t arrays_created = 0;
    size_t arrays_returned = 0;
    // Arrays still alive at a normal return that no output reaches: the
    // host freed them, but the plug-in neither returned nor destroyed them.
    size_t arrays_leaked = 0;
};

}  // namespace standin
