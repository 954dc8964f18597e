// Finds plug-in files by function name on a search path, loads them, and
// calls their mexFunction the way the real host does.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "call_outcome.h"
#include "standin.h"

#if defined(NUMTBX_BUILDING_LOADER)
#  define NUMTBX_LOADER_API NUMTBX_DLL_EXPORT
#else
#  define NUMTBX_LOADER_API NUMTBX_DLL_IMPORT
#endif

namespace standin {

// Suffix of plug-in files on this system: ".mexa64" or ".mexw64".
NUMTBX_LOADER_API const char* plugin_suffix();

struct CallOptions {
    // Verify after the call that no input changed.
    bool strict = true;
};

// A name is looked up on the search path once, at its first call; the file
// found, its loaded library and its entry point are kept for the calls after
// it, which touch no file. The kept file is looked at again (one status
// query) on a call that comes at least recheck_interval() after its last
// look; if it has changed or gone, the name is looked up afresh and a changed
// file is loaded anew (the clock is read on every 16th call of a name, so a
// look may come up to 15 calls late). A new search path, or refresh(), makes every name be
// looked up again at its next call, so a file that has appeared ahead of the
// one found before is seen then. A name with no file is not kept.
class NUMTBX_LOADER_API Loader {
public:
    // Each folder is searched in order, followed by its class private
    // folders (@CLASS/private).
    explicit Loader(std::vector<std::string> path);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Full path of the plug-in file for `name`, or "" when there is none,
    // searched on the file system now.
    std::string find(const std::string& name) const;

    CallOutcome call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs,
                     CallOptions options = CallOptions());

    const std::vector<std::string>& search_path() const { return path_; }
    void set_path(std::vector<std::string> path);

    // Forgets every name found, and unloads libraries whose file changed.
    void refresh();

    // Zero looks at the kept file on every call. One second by default.
    void set_recheck_interval(std::chrono::nanoseconds interval) { recheck_ = interval; }
    std::chrono::nanoseconds recheck_interval() const { return recheck_; }

    // What identifies a file's version: device, file number, size, time of
    // last change.
    struct FileId {
        uint64_t device = 0, number = 0, size = 0;
        int64_t changed = 0;
        bool operator==(const FileId& o) const
        {
            return device == o.device && number == o.number && size == o.size && changed == o.changed;
        }
    };

private:
    using Entry = void (*)(int, mxArray**, int, const mxArray**);
    // A failed look-up leaves its message in `error`, and in `identifier`
    // one other than the caller's for a name that is host code.
    Entry entry(const std::string& name, std::string& error, std::string& identifier);
    CallOutcome run(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs,
                    CallOptions options);
    Entry resolve(const std::string& name, std::string& error, std::string& identifier);
    // For a name with no plug-in: what it is when the search path holds it
    // as host code (a class folder @NAME, a file NAME.m), else "".
    std::string host_code(const std::string& name, std::string& identifier) const;
    void unload(const std::string& file);

    struct Found {
        std::string file;
        Entry entry = nullptr;
        FileId id;
        std::chrono::steady_clock::time_point looked;
        unsigned calls = 0;
    };
    struct Library {
        void* handle = nullptr;
        FileId id;
    };

    std::vector<std::string> path_;
    std::map<std::string, Library> handles_;
    std::unordered_map<std::string, Found> found_;
    std::chrono::nanoseconds recheck_ = std::chrono::seconds(1);
};

}  // namespace standin
