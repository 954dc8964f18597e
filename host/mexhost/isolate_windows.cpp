// An isolated call on Windows: mexhost.exe starts itself as the child, sends
// the call down its standard input and reads the outcome from an inherited
// handle.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "isolate_detail.h"

namespace mexhost {

using namespace isolate_detail;

namespace {

// Returns false as soon as a write fails or makes no progress; without the test for 0 bytes the
// loop could spin forever.
bool write_all(HANDLE h, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        DWORD wrote = 0;
        // A string of 2.5 MiB goes out as at most 1 MiB, 1 MiB and 0.5 MiB per call, or in more
        // pieces if a write is partial.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

// Blocks until every write end of the pipe is closed, so each side must close its copy of the end
// it does not use.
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
    // The caller owns the copy and closes it. A process without the standard handle gets null,
    // which is passed on to the child as it is.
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

// The return value only satisfies the filter's signature, since the process has been ended by
// then.
LONG WINAPI end_with_exception_code(EXCEPTION_POINTERS* e)
{
    TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

standin::CallOutcome isolated_call(standin::Loader& loader, const std::string& name, int nlhs,
                                  const std::vector<const mxArray*>& inputs)
{
    // The field order is the one serve_isolated_call reads: search path, memory limit, name, nlhs,
    // inputs. The new process shares no memory with this one, so all that the call depends on has
    // to be in here.
    std::string request;
    put_u64(request, loader.search_path().size());
    for (const std::string& dir : loader.search_path()) put_text(request, dir);
    put_u64(request, standin::memory_limit());
    put_text(request, name);
    put_u64(request, static_cast<uint64_t>(static_cast<int64_t>(nlhs)));
    put_u64(request, inputs.size());
    for (const mxArray* a : inputs) put_array(request, a);

    // TRUE makes all four pipe handles inheritable at first; the parent's two are taken out again
    // below.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE in_r, in_w, out_r, out_w;
    if (!CreatePipe(&in_r, &in_w, &sa, 0)) return crashed(name, "no pipe to a child process");
    if (!CreatePipe(&out_r, &out_w, &sa, 0)) {
        CloseHandle(in_r);
        CloseHandle(in_w);
        return crashed(name, "no pipe to a child process");
    }
    SetHandleInformation(in_w, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);

    std::vector<wchar_t> exe(32768);
    const DWORD len = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    // The quotes keep a path with spaces together as one argument. The string is a local,
    // modifiable one because CreateProcessW may write into its command line.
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
    // Handle inheritance must be on here. An inherited handle has the same value in the child, and
    // that is why its number can travel as text.
    const BOOL started = CreateProcessW(exe.data(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(SERVE_CALL_VARIABLE, nullptr);
    // The child has its own copies by now. With out_w still open here, read_all below would wait
    // forever after the child ended.
    CloseHandle(in_r);
    CloseHandle(out_w);
    if (si.hStdOutput) CloseHandle(si.hStdOutput);
    if (si.hStdError) CloseHandle(si.hStdError);
    if (!started) {
        CloseHandle(in_w);
        CloseHandle(out_r);
        return crashed(name, "no child process");
    }
    write_all(in_w, request);
    // Closing the pipe is what tells the child that the request is complete.
    CloseHandle(in_w);
    // Reading comes before the wait, as a child with a large outcome cannot exit until someone
    // empties the pipe.
    const std::string bytes = read_all(out_r);
    CloseHandle(out_r);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    standin::CallOutcome out;
    if (code == 0 && read_outcome(bytes, out)) return out;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    // Codes from 0xC0000000 up are shown as exceptions, so an access violation reads "exception
    // 0xC0000005", while a code of 3 reads "its process exited with status 3".
    if (code >= 0xC0000000u) return crashed(name, std::string("exception ") + hex);
    return crashed(name, std::string("its process exited with status ") + std::to_string(code));
}

// True only if the variable holds nothing but digits and standard input is a pipe. result_handle
// is meaningful only then, since a bad character can leave it partly filled.
bool isolated_child(std::string& result_handle)
{
    wchar_t value[32];
    const DWORD n = GetEnvironmentVariableW(SERVE_CALL_VARIABLE, value, 32);
    if (n == 0 || n >= 32) return false;
    // Cleared before the remaining checks, so it is gone even when they fail.
    SetEnvironmentVariableW(SERVE_CALL_VARIABLE, nullptr);
    if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) != FILE_TYPE_PIPE) return false;
    result_handle.clear();
    for (DWORD k = 0; k < n; ++k) {
        if (value[k] < L'0' || value[k] > L'9') return false;
        result_handle += static_cast<char>(value[k]);
    }
    return true;
}

// Returns 3 for a request that does not parse and 4 when the outcome cannot be written; the parent
// reports either as a crash with that status.
int serve_isolated_call(const std::string& result_handle)
{
    // Both settings have to be in place before the loader brings in plug-in code.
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
    standin::set_memory_limit(static_cast<size_t>(limit));
    std::vector<standin::ArrayPtr> inputs;
    std::vector<const mxArray*> pointers;
    for (uint64_t k = 0; k < count; ++k) {
        standin::ArrayPtr a;
        // An input must be a real array, although the format itself allows null.
        if (!read_array(in, a, 0) || !a) return 3;
        pointers.push_back(a.get());
        inputs.push_back(std::move(a));
    }
    standin::Loader loader(path);
    // Undoes the parent's widening of nlhs, sign included.
    const std::string bytes = child_outcome(loader, name, static_cast<int>(static_cast<int64_t>(nlhs)), pointers);
    std::fflush(stdout);
    return write_all(out, bytes) ? 0 : 4;
}

}  // namespace mexhost
