// What the parts of libmx share: the array itself, and the records and
// budget every array made or freed goes through. Internal to libmx.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin.h"

struct mxArray_tag {
    mxClassID cls = mxDOUBLE_CLASS;
    bool sparse = false;
    size_t m = 0;
    size_t n = 0;
    void* re = nullptr;  // elements; for a cell, an array of mxArray*
    void* im = nullptr;  // imaginary parts of a complex array
    // Sparse storage: nzmax values in re/im, their rows, and n + 1 column starts.
    size_t nzmax = 0;
    size_t* ir = nullptr;
    size_t* jc = nullptr;
    // What the array counts against the budget of the call that created
    // it, and which budget that is (0: none, the array is the caller's).
    size_t bytes = 0;
    uint64_t budget = 0;
    // The elements of a real array of at most 64 bytes (a scalar, a short
    // row), kept in the header so that creating one takes one allocation.
    double small[8] = {};
};

namespace standin::detail {

// Every array costs its header and the host's records of it besides its
// elements, so that a call making millions of empty arrays meets the budget
// too.
constexpr size_t ARRAY_OVERHEAD = 128;

[[noreturn]] void out_of_memory();

// The open call's frame, or none outside a call.
CallFrame* current_frame();
// True when a call is open and `a` is not one of its arrays: an input, or
// an array of the caller's.
bool foreign_to_call(const mxArray* a);

// The budget (call_frame.cpp): refuses, before anything is allocated,
// `count` items of `size` bytes and `extra` more than the open call's budget
// has left (or, outside a call, more than the limit in one array), and
// returns their bytes; charge counts bytes admitted against the open call,
// uncharge takes an array off it.
size_t admit(size_t count, size_t size, size_t extra);
void charge(mxArray* a, size_t bytes);
void uncharge(mxArray* a);

// The arrays (mx_arrays.cpp): the array `a` after checking that it is alive
// (else the host-fault exit naming `operation`), making and freeing one.
const mxArray* checked(const mxArray* a, const char* operation);
mxArray* make(mxClassID cls, size_t m, size_t n, bool complex);
// Frees the array's own storage, not the arrays its cells hold.
void release(mxArray* a);
mxArray** cells_of(const mxArray* c);

}  // namespace standin::detail
