// Finds plug-in files by function name on a search path, loads them, and
// calls their mexFunction the way the real host does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mxhost.h"

#if defined(NUMTBX_BUILDING_LOADER)
#  define NUMTBX_LOADER_API NUMTBX_DLL_EXPORT
#elif defined(NUMTBX_STATIC_LOADER)
#  define NUMTBX_LOADER_API
#else
#  define NUMTBX_LOADER_API NUMTBX_DLL_IMPORT
#endif

namespace mxhost {

// Suffix of plug-in files on this system: ".mexa64" or ".mexw64".
NUMTBX_LOADER_API const char* plugin_suffix();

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
};

struct CallOptions {
    // Verify after the call that no input changed.
    bool strict = true;
};

class NUMTBX_LOADER_API Loader {
public:
    // Each folder is searched in order, followed by its class private
    // folders (@CLASS/private).
    explicit Loader(std::vector<std::string> path);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Full path of the plug-in file for `name`, or "" when there is none.
    std::string find(const std::string& name) const;

    CallOutcome call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs,
                     CallOptions options = CallOptions());

    const std::vector<std::string>& search_path() const { return path_; }

private:
    using Entry = void (*)(int, mxArray**, int, const mxArray**);
    Entry entry(const std::string& name, std::string& error);
    CallOutcome run(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs,
                    CallOptions options);

    std::vector<std::string> path_;
    std::map<std::string, void*> handles_;
};

}  // namespace mxhost
