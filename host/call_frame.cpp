// libmx of the stand-in host: the memory budget of a call and the call
// frame that records what the call creates.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/resource.h>
#  include <unistd.h>
#endif

#include "array_set.h"
#include "mx_internal.h"

namespace standin {

namespace detail {

namespace {

size_t physical_memory()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) return static_cast<size_t>(status.ullTotalPhys);
    return std::numeric_limits<size_t>::max();
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return std::numeric_limits<size_t>::max();
    return static_cast<size_t>(pages) * static_cast<size_t>(page);
#endif
}

// The share of the machine that one call's live arrays may take: half the
// physical memory, and no more than half the address space the process may
// map when that is capped. A call that would take more ends as out of memory
// before it can drive the machine into swapping or the OOM killer.
size_t default_limit()
{
    size_t limit = physical_memory() / 2;
#if !defined(_WIN32)
    struct rlimit as;
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
        limit = std::min(limit, static_cast<size_t>(as.rlim_cur / 2));
#endif
    return limit;
}

size_t& limit_bytes()
{
    static size_t limit = default_limit();
    return limit;
}

// The budget of the open call: the bytes its live arrays take. It is opened
// by the outermost call frame; each opening has a serial number of its own,
// so an array of an earlier call never counts against a later one.
struct Budget {
    uint64_t serial = 0;
    bool open = false;
    size_t used = 0;
};
Budget budget;

CallFrame* open_frame = nullptr;

}  // namespace

CallFrame* current_frame()
{
    return open_frame;
}

// Refuses, before anything is allocated, `count` items of `size` bytes more
// than the open call's budget has left (or, outside a call, more than the
// limit in one array). Returns their bytes.
size_t admit(size_t count, size_t size, size_t extra)
{
    if (size != 0 && count > (std::numeric_limits<size_t>::max() - extra) / size) out_of_memory();
    const size_t bytes = count * size + extra;
    const size_t used = budget.open ? budget.used : 0;
    if (bytes > limit_bytes() || bytes > limit_bytes() - used) out_of_memory();
    return bytes;
}

// Counts `bytes` of `a` against the open call's budget (admitted before).
void charge(mxArray* a, size_t bytes)
{
    if (!budget.open) return;
    a->budget = budget.serial;
    a->bytes += bytes;
    budget.used += bytes;
}

void uncharge(mxArray* a)
{
    if (budget.open && a->budget == budget.serial) budget.used -= a->bytes;
    a->budget = 0;
    a->bytes = 0;
}

// True when a call is open and `a` is not one of its arrays: an input, or
// an array of the caller's.
bool foreign_to_call(const mxArray* a)
{
    return open_frame && !open_frame->owns(a);
}

}  // namespace detail

using namespace detail;

struct CallFrame::Impl {
    ArraySet created;
    size_t made = 0;
    size_t unreached = 0;
    CallFrame* outer = nullptr;
    bool recording = true;
};

CallFrame::Impl* CallFrame::spare_ = nullptr;

CallFrame::CallFrame() : impl_(spare_ ? spare_ : new (std::nothrow) Impl)
{
    if (!impl_) out_of_memory();
    spare_ = nullptr;
    impl_->made = 0;
    impl_->recording = true;
    impl_->outer = open_frame;
    open_frame = this;
    if (!impl_->outer) {
        budget.serial += 1;
        budget.open = true;
        budget.used = 0;
    }
}

CallFrame::~CallFrame()
{
    // Every array the call created is recorded here, so each is freed on
    // its own and none through a cell that holds it.
    if (impl_->created.size() != 0) {
        ArraySet left;
        left.swap(impl_->created);
        for (const mxArray* a : left) release(const_cast<mxArray*>(a));
    }
    open_frame = impl_->outer;
    if (!open_frame) budget.open = false;
    if (spare_)
        delete impl_;
    else
        spare_ = impl_;
}

void CallFrame::record(const mxArray* a)
{
    if (!impl_->recording) return;
    impl_->created.insert(a);
    ++impl_->made;
}

void CallFrame::forget(const mxArray* a)
{
    for (CallFrame* f = this; f; f = f->impl_->outer) f->impl_->created.erase(a);
}

bool CallFrame::owns(const mxArray* a) const
{
    return impl_->created.count(a) != 0;
}

size_t CallFrame::created_count() const
{
    return impl_->made;
}

ArrayPtr CallFrame::budgeted_copy(const mxArray* a)
{
    impl_->recording = false;
    try {
        ArrayPtr copy(duplicate(a));
        impl_->recording = true;
        return copy;
    } catch (...) {
        impl_->recording = true;
        throw;
    }
}

size_t CallFrame::unreached_count() const
{
    return impl_->unreached;
}

size_t CallFrame::keep_outputs(mxArray* const* outputs, size_t count)
{
    try {
        return keep(outputs, count);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

size_t CallFrame::keep(mxArray* const* outputs, size_t count)
{
    ArraySet reached;
    // Kept from call to call, so that its storage is allocated once.
    static std::vector<const mxArray*> pending;
    pending.clear();
    for (size_t i = 0; i < count; ++i)
        if (outputs[i]) pending.push_back(outputs[i]);
    while (!pending.empty()) {
        const mxArray* a = pending.back();
        pending.pop_back();
        if (!owns(a))
            host_fault("mexhost:foreignOutput", "an output holds an array that the call did not create");
        if (!reached.insert(a))
            host_fault("mexhost:sharedOutput", "one array is held in more than one place of the outputs");
        if (a->cls == mxCELL_CLASS)
            for (size_t i = 0, e = a->m * a->n; i < e; ++i)
                if (cells_of(a)[i]) pending.push_back(cells_of(a)[i]);
    }
    // The frame's record is swapped out first so that freeing walks no set
    // it erases from; what is reached goes to the caller, off the budget
    // when this is the outermost call.
    ArraySet created;
    created.swap(impl_->created);
    impl_->unreached = 0;
    for (const mxArray* a : created) {
        mxArray* e = const_cast<mxArray*>(a);
        if (!reached.count(a)) {
            ++impl_->unreached;
            release(e);
        } else if (!impl_->outer) {
            uncharge(e);
        }
    }
    return reached.size();
}

void set_memory_limit(size_t bytes)
{
    limit_bytes() = bytes;
}

size_t memory_limit()
{
    return limit_bytes();
}

}  // namespace standin
