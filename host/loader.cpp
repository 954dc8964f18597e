#include "mexloader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <system_error>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace standin {

namespace {

// Slots past the ones a plug-in is given; a write there is a plug-in fault.
constexpr size_t GUARD_SLOTS = 8;
constexpr size_t INLINE_ARGS = 16;
// A kept file's time for a look is read from the clock on every so many
// calls of its name, which keeps the clock off most calls.
constexpr unsigned CLOCK_EVERY = 16;
mxArray* const GUARD = reinterpret_cast<mxArray*>(static_cast<uintptr_t>(0x6d65786775617264ull));
// Far more than any function returns or takes; a count beyond is a caller's
// fault, refused before it sizes anything.
constexpr int MAX_OUTPUTS = 4096;
constexpr int MAX_INPUTS = INT_MAX - 1;

bool valid_name(const std::string& name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string ordinal_input(size_t i)
{
    return "input " + std::to_string(i + 1);
}

void* open_library(const std::string& file, std::string& error)
{
#if defined(_WIN32)
    // The DLLs a plug-in imports are looked for in the plug-in's own folder
    // (where the toolbox keeps its own), then in the host's folder and the
    // system's. The plug-in's folder needs the full path. Names go to Windows
    // as UTF-16: the narrow functions read the ANSI code page, not UTF-8.
    const std::wstring name = fs::u8path(file).wstring();
    std::wstring path = name;
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size > 0) {
        std::wstring full(size, L'\0');
        const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
        if (length > 0 && length < size) path.assign(full.data(), length);
    }
    HMODULE h = LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!h) error = "cannot load " + file + " (Windows error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(h);
#else
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) error = "cannot load " + file + ": " + dlerror();
    return h;
#endif
}

void* find_symbol(void* library, const char* symbol)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), symbol));
#else
    return dlsym(library, symbol);
#endif
}

void close_library(void* library)
{
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

// False when the file cannot be looked at (gone, or no access).
bool file_id(const std::string& file, Loader::FileId& id)
{
#if defined(_WIN32)
    std::error_code ec;
    const fs::path path = fs::u8path(file);
    const auto size = fs::file_size(path, ec);
    if (ec) return false;
    const auto changed = fs::last_write_time(path, ec);
    if (ec) return false;
    id.size = size;
    id.changed = static_cast<int64_t>(changed.time_since_epoch().count());
#else
    struct stat st;
    if (stat(file.c_str(), &st) != 0) return false;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.number = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    id.changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    return true;
}

// Index of the first input that differs from its copy taken before the call.
long changed_input(const std::vector<const mxArray*>& inputs, const std::vector<ArrayPtr>& before)
{
    for (size_t i = 0; i < before.size(); ++i)
        if (!same_contents(inputs[i], before[i].get())) return static_cast<long>(i);
    return -1;
}

}  // namespace

const char* plugin_suffix()
{
#if defined(_WIN32)
    return ".mexw64";
#else
    return ".mexa64";
#endif
}

Loader::Loader(std::vector<std::string> path) : path_(std::move(path)) {}

Loader::~Loader()
{
    for (auto& h : handles_) close_library(h.second.handle);
}

std::string Loader::find(const std::string& name) const
{
    if (!valid_name(name)) return "";
    const std::string file = name + plugin_suffix();
    std::error_code ec;
    // Folders and file names are UTF-8 on every system (u8path, u8string):
    // on Windows a narrow path is in the ANSI code page.
    for (const std::string& dir : path_) {
        const fs::path folder = fs::u8path(dir);
        const fs::path direct = folder / file;
        if (fs::is_regular_file(direct, ec)) return direct.u8string();
        std::vector<fs::path> privates;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string leaf = it->path().filename().u8string();
            if (leaf.size() > 1 && leaf[0] == '@') privates.push_back(it->path() / "private" / file);
        }
        std::sort(privates.begin(), privates.end());
        for (const fs::path& p : privates)
            if (fs::is_regular_file(p, ec)) return p.u8string();
    }
    return "";
}

void Loader::set_path(std::vector<std::string> path)
{
    path_ = std::move(path);
    found_.clear();
}

void Loader::refresh()
{
    std::vector<std::string> changed;
    for (const auto& h : handles_) {
        FileId now;
        if (!file_id(h.first, now) || !(now == h.second.id)) changed.push_back(h.first);
    }
    found_.clear();
    for (const std::string& file : changed) unload(file);
}

void Loader::unload(const std::string& file)
{
    auto it = handles_.find(file);
    if (it == handles_.end()) return;
    for (auto f = found_.begin(); f != found_.end();)
        f = f->second.file == file ? found_.erase(f) : std::next(f);
    close_library(it->second.handle);
    handles_.erase(it);
}

Loader::Entry Loader::entry(const std::string& name, std::string& error, std::string& identifier)
{
    auto it = found_.find(name);
    if (it == found_.end()) return resolve(name, error, identifier);
    Found& found = it->second;
    if (recheck_.count() > 0) {
        if (++found.calls % CLOCK_EVERY != 0) return found.entry;
        const auto now = std::chrono::steady_clock::now();
        if (now - found.looked < recheck_) return found.entry;
        found.looked = now;
    }
    FileId id;
    if (file_id(found.file, id) && id == found.id) return found.entry;
    unload(found.file);
    return resolve(name, error, identifier);
}

std::string Loader::host_code(const std::string& name, std::string& identifier) const
{
    if (!valid_name(name)) return "";
    std::error_code ec;
    for (const std::string& dir : path_) {
        const fs::path folder = fs::u8path(dir);
        if (fs::is_directory(folder / ("@" + name), ec)) {
            identifier = "mexhost:classNotSupported";
            return "'" + name + "' is a class written in the host language (" + (folder / ("@" + name)).u8string() +
                   "): mexhost runs MEX files only and cannot construct it; use it in MATLAB or Octave.";
        }
        if (fs::is_regular_file(folder / (name + ".m"), ec)) {
            identifier = "mexhost:hostCodeNotSupported";
            return "'" + name + "' is a function written in the host language (" + (folder / (name + ".m")).u8string() +
                   "): mexhost runs MEX files only; use it in MATLAB or Octave.";
        }
    }
    return "";
}

Loader::Entry Loader::resolve(const std::string& name, std::string& error, std::string& identifier)
{
    const std::string file = find(name);
    FileId id;
    if (file.empty() || !file_id(file, id)) {
        error = host_code(name, identifier);
        if (!error.empty()) return nullptr;
        // The host's own words, then where the plug-in was looked for.
        error = "Unrecognized function or variable '" + name + "'. No " + name + plugin_suffix() +
                " is on the search path";
        // A folder that cannot be listed may hold it: say which.
        for (const std::string& dir : path_) {
            std::error_code ec;
            fs::directory_iterator it(fs::u8path(dir), ec);
            if (ec) error += " (the folder '" + dir + "' on it cannot be read: " + ec.message() + ")";
        }
        error += ".";
        return nullptr;
    }
    auto it = handles_.find(file);
    if (it != handles_.end() && !(it->second.id == id)) {
        unload(file);
        it = handles_.end();
    }
    if (it == handles_.end()) {
        void* h = open_library(file, error);
        if (!h) return nullptr;
        it = handles_.emplace(file, Library{h, id}).first;
    }
    void* f = find_symbol(it->second.handle, "mexFunction");
    if (!f) {
        error = file + " does not export mexFunction";
        return nullptr;
    }
    const Entry e = reinterpret_cast<Entry>(f);
    found_[name] = Found{file, e, id, std::chrono::steady_clock::now(), 0};
    return e;
}

CallOutcome Loader::call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs,
                         CallOptions options)
{
    // Whatever cannot be allocated on the way, in the loader's own
    // bookkeeping too, ends the call as a host fault; the frame and the
    // copies are gone by the time this is reached.
    try {
        return run(name, nlhs, inputs, options);
    } catch (const ErrorExit& e) {
        CallOutcome out;
        out.message = e.message();
        out.identifier = e.identifier();
        out.host_fault = e.host_fault();
        return out;
    } catch (const std::bad_alloc&) {
        CallOutcome out;
        out.message = "Out of memory.";
        out.identifier = "mexhost:outOfMemory";
        out.host_fault = true;
        return out;
    }
}

CallOutcome Loader::run(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs,
                        CallOptions options)
{
    // Checked before anything is sized by them.
    if (nlhs > MAX_OUTPUTS)
        host_fault("mexhost:tooManyOutputs", "a call can ask for at most " + std::to_string(MAX_OUTPUTS) +
                                                 " outputs, not " + std::to_string(nlhs));
    if (inputs.size() > static_cast<size_t>(MAX_INPUTS))
        host_fault("mexhost:tooManyInputs", "a call can pass at most " + std::to_string(MAX_INPUTS) + " inputs");

    CallOutcome out;
    std::string error, identifier = "mexhost:undefinedFunction";
    const Entry f = entry(name, error, identifier);
    if (!f) {
        out.message = error;
        out.identifier = identifier;
        out.host_fault = true;
        return out;
    }

    const size_t slots = static_cast<size_t>(std::max(1, nlhs));
    const size_t asked = static_cast<size_t>(std::max(0, nlhs));
    // The slot arrays of a call with few outputs and inputs are on the stack.
    mxArray* plhs_here[INLINE_ARGS + GUARD_SLOTS];
    const mxArray* prhs_here[INLINE_ARGS + 1];
    std::vector<mxArray*> plhs_heap;
    std::vector<const mxArray*> prhs_heap;
    const size_t plhs_size = slots + GUARD_SLOTS;
    mxArray** plhs = plhs_here;
    if (slots > INLINE_ARGS) {
        plhs_heap.resize(plhs_size);
        plhs = plhs_heap.data();
    }
    std::fill(plhs, plhs + slots, nullptr);
    std::fill(plhs + slots, plhs + plhs_size, GUARD);
    const mxArray** prhs = prhs_here;
    if (inputs.size() > INLINE_ARGS) {
        prhs_heap.resize(inputs.size() + 1);
        prhs = prhs_heap.data();
    }
    std::copy(inputs.begin(), inputs.end(), prhs);
    prhs[inputs.size()] = nullptr;  // a plug-in that reads one past its inputs finds no array
    out.outputs.reserve(slots);  // so that handing the outputs over cannot fail

    // The copies for the unchanged-input check count against the call's
    // budget; they are freed before the frame closes.
    std::optional<CallFrame> frame(std::in_place);
    std::vector<ArrayPtr> before;
    // How the call ends when it does not return its outputs: an input it
    // changed, whatever else went wrong, or the error exit it took.
    // Everything the call made is freed before the message is built.
    auto failed = [&](const ErrorExit* exit) {
        out.arrays_created = frame->created_count();
        const long changed = options.strict ? changed_input(inputs, before) : -1;
        before.clear();
        frame.reset();
        if (changed >= 0) {
            out.message = name + " changed " + ordinal_input(static_cast<size_t>(changed));
            out.identifier = "mexhost:inputChanged";
            out.host_fault = true;
        } else {
            out.message = exit->message();
            out.identifier = exit->identifier();
            out.host_fault = exit->host_fault();
        }
        return std::move(out);
    };
    try {
        if (options.strict) {
            before.reserve(inputs.size());
            for (const mxArray* a : inputs) before.push_back(frame->budgeted_copy(a));
        }
        try {
            f(nlhs, plhs, static_cast<int>(inputs.size()), prhs);
        } catch (const ErrorExit&) {
            throw;
        } catch (const std::bad_alloc&) {
            host_fault("mexhost:outOfMemory", "Out of memory.");
        } catch (...) {
            host_fault("mexhost:escapedException", "a C++ exception escaped from " + name);
        }
        out.arrays_created = frame->created_count();
        for (size_t i = slots; i < plhs_size; ++i)
            if (plhs[i] != GUARD)
                host_fault("mexhost:outputSlots", name + " wrote past its " + std::to_string(slots) + " output slot(s)");
        for (size_t i = 0; i < asked; ++i)
            if (!plhs[i])
                host_fault("mexhost:unassignedOutputs",
                           "One or more output arguments not assigned during call to '" + name + "'.");
    } catch (const ErrorExit& e) {
        return failed(&e);
    }
    if (options.strict && changed_input(inputs, before) >= 0) return failed(nullptr);
    before.clear();
    try {
        // An input handed back as an output becomes a copy of its own.
        for (size_t i = 0; i < slots; ++i)
            if (plhs[i] && !frame->owns(plhs[i]) &&
                std::find(inputs.begin(), inputs.end(), plhs[i]) != inputs.end())
                plhs[i] = duplicate(plhs[i]);
        out.arrays_returned = frame->keep_outputs(plhs, slots);
        out.arrays_leaked = frame->unreached_count();
    } catch (const ErrorExit& e) {
        return failed(&e);
    }

    for (size_t i = 0; i < slots; ++i) out.outputs.emplace_back(plhs[i]);
    out.ok = true;
    return out;
}

}  // namespace standin
