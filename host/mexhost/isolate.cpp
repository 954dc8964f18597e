/*
 * Runs one plug-in call in a process of its own and turns either its result or its death into a
 * CallOutcome. On POSIX the child is a fork that already holds the loader and the inputs, so only
 * the outcome crosses a pipe. On Windows the program starts itself again, so the call is sent as
 * bytes too, and the child goes through isolated_child and then serve_isolated_call. The put_
 * functions and Reader share one format without field names, so writer and reader must agree on
 * order. The parent takes an outcome only after exit status 0 and a complete parse; otherwise
 * crashed() builds the answer.
 */
#include "isolate.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <algorithm>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#else
#  include <csignal>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace mexhost {

namespace {

// Eight bytes in the machine's own byte order, which is enough because both processes run on the
// same machine.
void put_u64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_text(std::string& out, const std::string& s)
{
    // The length goes first, so text may hold zero bytes: "abc" takes 8 + 3 = 11 bytes.
    put_u64(out, s.size());
    out += s;
}

// A cursor over bytes it does not own, so the string must outlive the Reader. p_ never passes
// in_.size(), and that keeps the subtraction in each length check from wrapping; writing the check
// as p_ + n > size could overflow for a huge n read from the data.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    bool u64(uint64_t& v)
    {
        if (in_.size() - p_ < sizeof v) return false;
        std::memcpy(&v, in_.data() + p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    bool bytes(void* to, uint64_t n)
    {
        if (in_.size() - p_ < n) return false;
        // With n at 0 the target may be a null pointer, which memcpy must not be given.
        if (n) std::memcpy(to, in_.data() + p_, n);
        p_ += n;
        return true;
    }
    bool text(std::string& s)
    {
        uint64_t n;
        if (!u64(n) || in_.size() - p_ < n) return false;
        s.assign(in_, p_, n);
        p_ += n;
        return true;
    }
    bool done() const { return p_ == in_.size(); }

private:
    const std::string& in_;
    size_t p_ = 0;
};

// Writes an array as tag, rows, columns, flags and then its contents, with cells written
// recursively in column-major order. read_array takes the same fields back in the same order.
void put_array(std::string& out, const mxArray* a)
{
    if (!a) {
        put_u64(out, 0);
        return;
    }
    const mxClassID c = mxGetClassID(a);
    const size_t m = mxGetM(a), n = mxGetN(a);
    // The tag is the class plus one, which leaves 0 free to mean a null array or an empty cell.
    put_u64(out, 1 + static_cast<uint64_t>(c));
    put_u64(out, m);
    put_u64(out, n);
    // Bit 0 marks complex and bit 1 sparse, so a complex sparse array has flags 3. The sparse bit
    // stays set although full data follows, and tells the reader to convert back.
    put_u64(out, (mxIsComplex(a) ? 1 : 0) | (mxIsSparse(a) ? 2 : 0));
    if (c == mxCELL_CLASS) {
        for (size_t i = 0; i < m * n; ++i) put_array(out, mxGetCell_730(a, i));
        return;
    }
    const size_t size = standin::element_size(c);
    if (mxIsSparse(a)) {
        // As the full array: plug-ins here return none, and the child's
        // storage need not be kept.
        standin::ArrayPtr full(standin::create_numeric(c, m, n, mxIsComplex(a)));
        const size_t* jc = standin::sparse_columns(a);
        const size_t* ir = standin::sparse_rows(a);
        // Entry k of column j belongs at element j * m + ir[k] of the full array. With m = 4, j =
        // 2, ir[k] = 1 and 8-byte elements that is element 9, byte 72.
        for (size_t j = 0; j < n; ++j)
            for (size_t k = jc[j]; k < jc[j + 1]; ++k) {
                std::memcpy(static_cast<char*>(mxGetData(full.get())) + (j * m + ir[k]) * size,
                            static_cast<const char*>(mxGetData(a)) + k * size, size);
                if (mxIsComplex(a))
                    std::memcpy(reinterpret_cast<char*>(mxGetPi(full.get())) + (j * m + ir[k]) * size,
                                reinterpret_cast<const char*>(mxGetPi(a)) + k * size, size);
            }
        out.append(static_cast<const char*>(mxGetData(full.get())), m * n * size);
        if (mxIsComplex(a)) out.append(reinterpret_cast<const char*>(mxGetPi(full.get())), m * n * size);
        return;
    }
    out.append(static_cast<const char*>(mxGetData(a)), m * n * size);
    if (mxIsComplex(a)) out.append(reinterpret_cast<const char*>(mxGetPi(a)), m * n * size);
}

// Rebuilds one array from put_array's bytes. True with a left untouched means a null array, so a
// caller that needs a real one must test a as well. depth is 0 for the outermost array and grows
// by one per nested cell; past 1000 the data is refused, which bounds the recursion.
bool read_array(Reader& in, standin::ArrayPtr& a, int depth)
{
    uint64_t tag, m, n, flags;
    if (!in.u64(tag)) return false;
    if (tag == 0) return true;
    if (depth > 1000 || !in.u64(m) || !in.u64(n) || !in.u64(flags)) return false;
    const mxClassID c = static_cast<mxClassID>(tag - 1);
    // Dividing avoids the overflow that m * n could have before it is checked. With at most 2^48
    // elements, the later m * n * size also fits in 64 bits.
    if (n != 0 && m > (uint64_t(1) << 48) / n) return false;
    if (c == mxCELL_CLASS) {
        a.reset(standin::create_cell(m, n));
        for (size_t i = 0; i < m * n; ++i) {
            standin::ArrayPtr element;
            if (!read_array(in, element, depth + 1)) return false;
            // The cell array takes over the element, so the smart pointer has to let go of it.
            mxSetCell_730(a.get(), i, element.release());
        }
        return true;
    }
    // Only classes whose elements are plain bytes get past here, so an unexpected tag ends in
    // false before any storage is asked for.
    if (!(c == mxLOGICAL_CLASS || c == mxCHAR_CLASS || (c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS))) return false;
    const bool complex = flags & 1;
    standin::ArrayPtr full(standin::create_numeric(c, m, n, complex));
    const size_t size = standin::element_size(c);
    if (!in.bytes(mxGetData(full.get()), m * n * size)) return false;
    if (complex && !in.bytes(mxGetPi(full.get()), m * n * size)) return false;
    if (flags & 2) a.reset(standin::create_sparse(full.get()));
    else a = std::move(full);
    return true;
}

std::string crash_message(const std::string& name, const std::string& how)
{
    return name + " crashed: " + how;
}

// The call in the child, as bytes for the parent; running out of memory
// there is the call's own "Out of memory.", as it is in the parent.
std::string child_outcome(standin::Loader& loader, const std::string& name, int nlhs,
                          const std::vector<const mxArray*>& inputs)
{
    std::string bytes;
    try {
        write_outcome(bytes, loader.call(name, nlhs, inputs));
    } catch (const std::bad_alloc&) {
        standin::CallOutcome out;
        out.message = "Out of memory.";
        out.identifier = "mexhost:outOfMemory";
        out.host_fault = true;
        // Swapping with an empty string gives back the memory of a half-written outcome, where
        // clear() would keep its capacity. It also drops the partial bytes, so the short outcome
        // starts at offset 0.
        std::string().swap(bytes);
        write_outcome(bytes, out);
    }
    return bytes;
}

standin::CallOutcome crashed(const std::string& name, const std::string& how)
{
    standin::CallOutcome out;
    out.message = crash_message(name, how);
    out.identifier = "mexhost:crashed";
    out.host_fault = true;
    return out;
}

}  // namespace

// The order of these fields is the format: a change here needs the same change in read_outcome.
void write_outcome(std::string& out, const standin::CallOutcome& o)
{
    put_u64(out, o.ok);
    put_text(out, o.message);
    put_text(out, o.identifier);
    put_u64(out, o.host_fault);
    put_u64(out, o.arrays_created);
    put_u64(out, o.arrays_returned);
    put_u64(out, o.arrays_leaked);
    put_u64(out, o.outputs.size());
    for (const standin::ArrayPtr& a : o.outputs) put_array(out, a.get());
}

// On false, o may already hold some of the fields or outputs, so callers drop it.
bool read_outcome(const std::string& bytes, standin::CallOutcome& o)
{
    Reader in(bytes);
    uint64_t ok, fault, created, returned, leaked, count;
    if (!in.u64(ok) || !in.text(o.message) || !in.text(o.identifier) || !in.u64(fault) || !in.u64(created) ||
        !in.u64(returned) || !in.u64(leaked) || !in.u64(count) || count > 4096)
        return false;
    o.ok = ok != 0;
    o.host_fault = fault != 0;
    o.arrays_created = created;
    o.arrays_returned = returned;
    o.arrays_leaked = leaked;
    for (uint64_t k = 0; k < count; ++k) {
        standin::ArrayPtr a;
        if (!read_array(in, a, 0)) return false;
        o.outputs.push_back(std::move(a));
    }
    // Bytes left over after the last output count as malformed too.
    return in.done();
}

#if !defined(_WIN32)

standin::CallOutcome isolated_call(standin::Loader& loader, const std::string& name, int nlhs,
                                  const std::vector<const mxArray*>& inputs)
{
    int fds[2];
    if (pipe(fds) != 0) return crashed(name, "no pipe to a child process");
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return crashed(name, "no child process");
    }
    if (pid == 0) {
        close(fds[0]);
        std::string bytes;
        try {
            bytes = child_outcome(loader, name, nlhs, inputs);
        } catch (...) {
            // _exit skips the exit handlers and stdio buffers copied from the parent. Status 3
            // means that an exception got out of child_outcome, status 4 that the pipe could not
            // be written.
            _exit(3);
        }
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t w = write(fds[1], bytes.data() + done, bytes.size() - done);
            if (w <= 0) _exit(4);
            done += static_cast<size_t>(w);
        }
        std::fflush(stdout);
        _exit(0);
    }
    // While the parent holds a write end itself, its read loop would never see the end of the
    // data.
    close(fds[1]);
    std::string bytes;
    char buffer[1 << 16];
    // The pipe is emptied before waitpid: an outcome larger than the pipe's buffer would otherwise
    // leave the child blocked in write and the parent blocked in the wait.
    for (;;) {
        const ssize_t r = read(fds[0], buffer, sizeof buffer);
        if (r > 0) bytes.append(buffer, static_cast<size_t>(r));
        else if (r == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The signal is looked at before the bytes, since a child that was killed may have sent part
    // of an outcome.
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* what = strsignal(sig);
        return crashed(name, "signal " + std::to_string(sig) + (what ? " (" + std::string(what) + ")" : std::string()));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return crashed(name, "its process exited with status " + std::to_string(WEXITSTATUS(status)));
    standin::CallOutcome out;
    if (!read_outcome(bytes, out)) return crashed(name, "its process sent back a broken outcome");
    return out;
}

#else

namespace {

bool write_all(HANDLE h, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        DWORD wrote = 0;
        // Capping a write at 1 MiB keeps the size within a DWORD however long the string is.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

// A closed pipe and a failed read both end the loop, so a short result shows up only when it is
// parsed.
std::string read_all(HANDLE h)
{
    std::string bytes;
    char buffer[1 << 16];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// An inheritable copy of a standard handle, or none.
HANDLE inheritable(DWORD which)
{
    HANDLE h = GetStdHandle(which), copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// A crash in the child ends it with the exception code as its exit code,
// with no error box or debugger.
// Names the outcome's handle to the child of an isolated call.
const wchar_t SERVE_CALL_VARIABLE[] = L"MEXHOST_ISOLATED_CALL_HANDLE";

// Ends the process at once, which lets the parent read the exception code as the exit code.
LONG WINAPI end_with_exception_code(EXCEPTION_POINTERS* e)
{
    TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

standin::CallOutcome isolated_call(standin::Loader& loader, const std::string& name, int nlhs,
                                  const std::vector<const mxArray*>& inputs)
{
    std::string request;
    put_u64(request, loader.search_path().size());
    for (const std::string& dir : loader.search_path()) put_text(request, dir);
    put_u64(request, standin::memory_limit());
    put_text(request, name);
    // Widening through int64_t keeps the sign, so -1 comes back as -1 after the reverse casts.
    put_u64(request, static_cast<uint64_t>(static_cast<int64_t>(nlhs)));
    put_u64(request, inputs.size());
    for (const mxArray* a : inputs) put_array(request, a);

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE in_r, in_w, out_r, out_w;
    if (!CreatePipe(&in_r, &in_w, &sa, 0)) return crashed(name, "no pipe to a child process");
    if (!CreatePipe(&out_r, &out_w, &sa, 0)) {
        CloseHandle(in_r);
        CloseHandle(in_w);
        return crashed(name, "no pipe to a child process");
    }
    // The child must not inherit the parent's ends: holding a copy of in_w, it would wait forever
    // for the end of its own input.
    SetHandleInformation(in_w, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);

    std::vector<wchar_t> exe(32768);
    const DWORD len = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    std::wstring command = L"\"" + std::wstring(exe.data(), len) + L"\"";
    // The child inherits the environment as it is when it starts.
    SetEnvironmentVariableW(SERVE_CALL_VARIABLE, std::to_wstring(reinterpret_cast<uintptr_t>(out_w)).c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_r;
    si.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    si.hStdError = inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(exe.data(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Removed as soon as the child has its copy of the environment, so that later processes do not
    // get it.
    SetEnvironmentVariableW(SERVE_CALL_VARIABLE, nullptr);
    CloseHandle(in_r);
    CloseHandle(out_w);
    if (si.hStdOutput) CloseHandle(si.hStdOutput);
    if (si.hStdError) CloseHandle(si.hStdError);
    if (!started) {
        CloseHandle(in_w);
        CloseHandle(out_r);
        return crashed(name, "no child process");
    }
    // The child reads its whole input before it answers, so sending everything first cannot lock
    // the two against each other.
    write_all(in_w, request);
    CloseHandle(in_w);
    const std::string bytes = read_all(out_r);
    CloseHandle(out_r);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    standin::CallOutcome out;
    // A status of 0 with bytes that do not parse falls through, and is reported as an exit with
    // status 0.
    if (code == 0 && read_outcome(bytes, out)) return out;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    if (code >= 0xC0000000u) return crashed(name, std::string("exception ") + hex);
    return crashed(name, std::string("its process exited with status ") + std::to_string(code));
}

bool isolated_child(std::string& result_handle)
{
    wchar_t value[32];
    const DWORD n = GetEnvironmentVariableW(SERVE_CALL_VARIABLE, value, 32);
    // A result of 32 or more means the value did not fit; a 64-bit handle needs at most 20 digits.
    if (n == 0 || n >= 32) return false;
    SetEnvironmentVariableW(SERVE_CALL_VARIABLE, nullptr);
    if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) != FILE_TYPE_PIPE) return false;
    result_handle.clear();
    for (DWORD k = 0; k < n; ++k) {
        if (value[k] < L'0' || value[k] > L'9') return false;
        result_handle += static_cast<char>(value[k]);
    }
    return true;
}

int serve_isolated_call(const std::string& result_handle)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(end_with_exception_code);
    const HANDLE out = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(result_handle.c_str(), nullptr, 10)));
    const std::string request = read_all(GetStdHandle(STD_INPUT_HANDLE));
    Reader in(request);
    uint64_t dirs = 0, limit = 0, nlhs = 0, count = 0;
    std::vector<std::string> path;
    std::string name;
    if (!in.u64(dirs) || dirs > 4096) return 3;
    for (uint64_t k = 0; k < dirs; ++k) {
        std::string dir;
        if (!in.text(dir)) return 3;
        path.push_back(dir);
    }
    if (!in.u64(limit) || !in.text(name) || !in.u64(nlhs) || !in.u64(count) || count > 4096) return 3;
    // The parent's limit is in force before the inputs are rebuilt and the plug-in runs.
    standin::set_memory_limit(static_cast<size_t>(limit));
    std::vector<standin::ArrayPtr> inputs;
    std::vector<const mxArray*> pointers;
    for (uint64_t k = 0; k < count; ++k) {
        standin::ArrayPtr a;
        if (!read_array(in, a, 0) || !a) return 3;
        // The pointer is taken before the move; moving hands over ownership and leaves the array
        // where it is.
        pointers.push_back(a.get());
        inputs.push_back(std::move(a));
    }
    standin::Loader loader(path);
    const std::string bytes = child_outcome(loader, name, static_cast<int>(static_cast<int64_t>(nlhs)), pointers);
    std::fflush(stdout);
    return write_all(out, bytes) ? 0 : 4;
}

#endif

}  // namespace mexhost
