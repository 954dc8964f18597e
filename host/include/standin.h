// The stand-in host's own C++ side of libmx: building and inspecting arrays
// from outside a plug-in, the per-call bookkeeping of created arrays, and the
// exception that carries an error exit to the loader.
//
// libmx is single-threaded, as the host's interface is: the record of live
// arrays, the open call frame and its budget are process-wide and unguarded,
// so arrays are made, used and freed, and calls run, on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mxapi.h"

namespace standin {

// Thrown by every error exit and by the host's own checks; caught by the
// loader. It is not derived from std::exception so that a plug-in's
// `catch (const std::exception&)` cannot swallow it.
class NUMTBX_MX_API ErrorExit {
public:
    ErrorExit(std::string message, std::string identifier, bool host_fault);
    const std::string& message() const { return message_; }
    const std::string& identifier() const { return identifier_; }
    // True when the host, not the plug-in, ended the call (a misuse of the
    // interface or an allocation that could not be made).
    bool host_fault() const { return host_fault_; }

private:
    std::string message_;
    std::string identifier_;
    bool host_fault_;
};

[[noreturn]] NUMTBX_MX_API void host_fault(const std::string& identifier, const std::string& message);

// Arrays made here outside a call belong to the caller; destroy() frees one
// together with the arrays held in its cells.
NUMTBX_MX_API mxArray* create_numeric(mxClassID cls, size_t m, size_t n, bool complex);
NUMTBX_MX_API mxArray* create_cell(size_t m, size_t n);
// A sparse double (or logical) array holding the non-zeros of a full one.
NUMTBX_MX_API mxArray* create_sparse(const mxArray* full);
NUMTBX_MX_API mxArray* duplicate(const mxArray* a);
NUMTBX_MX_API void destroy(mxArray* a);

// Same class, shape, complexity and bit-identical contents, cells compared
// recursively.
NUMTBX_MX_API bool same_contents(const mxArray* a, const mxArray* b);

NUMTBX_MX_API size_t element_size(mxClassID cls);
NUMTBX_MX_API const char* class_name(mxClassID cls);
// Sparse storage: row indices, column starts (n + 1 of them).
NUMTBX_MX_API const size_t* sparse_rows(const mxArray* a);
NUMTBX_MX_API const size_t* sparse_columns(const mxArray* a);

// Arrays alive in the process, made inside a call or not.
NUMTBX_MX_API size_t live_arrays();

// The memory budget of one call: the most bytes that all the arrays alive
// during a call may take together (elements, and a small fixed cost per
// array), the loader's copies of the inputs included. An array that would
// pass it ends the call as out of memory before it is allocated. Outside a
// call, the most bytes one array may take. Defaults to half the machine's
// physical memory (and half the address space, when that is capped).
NUMTBX_MX_API void set_memory_limit(size_t bytes);
NUMTBX_MX_API size_t memory_limit();

struct ArrayDeleter;

// Bookkeeping of one plug-in call. While a frame is open, every array that
// is created is recorded in it and counts against the call's budget (the
// outermost frame holds the budget). Closing the frame after a normal return
// keeps what the output slots reach and frees the rest; destroying an open
// frame (an error exit) frees everything it recorded.
class NUMTBX_MX_API CallFrame {
public:
    CallFrame();
    ~CallFrame();
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    // Records a newly created array as the call's, unless the frame is
    // making a budgeted copy. May throw std::bad_alloc, nothing recorded.
    void record(const mxArray* a);
    // Drops a freed array from this frame's record and every enclosing one's.
    void forget(const mxArray* a);
    // True when `a` was created while the frame was open and is still alive.
    bool owns(const mxArray* a) const;

    // Arrays created while the frame was open, freed ones included.
    size_t created_count() const;
    // Frees the recorded arrays that `outputs` do not reach and returns how
    // many they reach. Throws ErrorExit (a host fault) when an output holds
    // an array the call did not create or one array is reachable twice; the
    // frame stays open then.
    size_t keep_outputs(mxArray* const* outputs, size_t count);
    // How many arrays keep_outputs freed because no output reached them.
    size_t unreached_count() const;

    // A copy of `a` that counts against the call's budget while it lives but
    // is not recorded as the call's: the loader's own copy of an input. It
    // stops counting when it is freed or the frame closes.
    std::unique_ptr<mxArray, ArrayDeleter> budgeted_copy(const mxArray* a);

private:
    struct Impl;
    size_t keep(mxArray* const* outputs, size_t count);
    Impl* impl_;
    // The record of the last closed frame, kept for the next one to open,
    // so that a call allocates no record of its own.
    static Impl* spare_;
};

struct ArrayDeleter {
    void operator()(mxArray* a) const { destroy(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

}  // namespace standin
