// libmx of the stand-in host: arrays, cells and the per-call bookkeeping.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/resource.h>
#  include <unistd.h>
#endif

#include "standin.h"
#include "resource_core/BaseMsgID.h"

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

namespace standin {

namespace {

// A set of array addresses for the host's records: open addressing with
// linear probing in a table of a power-of-two size at most half full, with
// erasure shifting the rest of a probe run back (no tombstones). A set of a
// few arrays lives in the object itself, so that a call that creates a few
// arrays allocates nothing to record them; a grown table keeps its size.
class ArraySet {
public:
    constexpr ArraySet() = default;
    ~ArraySet() { drop(); }
    ArraySet(const ArraySet&) = delete;
    ArraySet& operator=(const ArraySet&) = delete;

    size_t size() const { return size_; }
    size_t count(const mxArray* a) const { return slots_[locate(a)] == a ? 1 : 0; }

    // False when `a` was in the set already. May throw std::bad_alloc, the
    // set unchanged.
    bool insert(const mxArray* a)
    {
        size_t i = locate(a);
        if (slots_[i] == a) return false;
        if (2 * (size_ + 1) > mask_ + 1) {
            grow();
            i = locate(a);
        }
        slots_[i] = a;
        ++size_;
        return true;
    }

    void erase(const mxArray* a)
    {
        size_t i = locate(a);
        if (slots_[i] != a) return;
        slots_[i] = nullptr;
        --size_;
        // Move back every later entry of the run whose home is not in (i, j].
        for (size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
            const size_t k = home(slots_[j]);
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            slots_[j] = nullptr;
            i = j;
        }
    }

    void swap(ArraySet& o)
    {
        ArraySet t;
        t.take(*this);
        take(o);
        o.take(t);
    }

    class const_iterator {
    public:
        const_iterator(const mxArray* const* p, const mxArray* const* end) : p_(p), end_(end) { skip(); }
        const mxArray* operator*() const { return *p_; }
        const_iterator& operator++()
        {
            ++p_;
            skip();
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return p_ != o.p_; }

    private:
        void skip()
        {
            while (p_ != end_ && !*p_) ++p_;
        }
        const mxArray* const* p_;
        const mxArray* const* end_;
    };
    const_iterator begin() const { return const_iterator(slots_, slots_ + mask_ + 1); }
    const_iterator end() const { return const_iterator(slots_ + mask_ + 1, slots_ + mask_ + 1); }

private:
    static constexpr size_t INLINE = 8;

    size_t home(const mxArray* a) const
    {
        const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(h >> 32) & mask_;
    }

    // The slot of `a`, or the empty slot where it would go.
    size_t locate(const mxArray* a) const
    {
        size_t i = home(a);
        while (slots_[i] && slots_[i] != a) i = (i + 1) & mask_;
        return i;
    }

    void grow()
    {
        const size_t capacity = 2 * (mask_ + 1);
        const mxArray** fresh = new const mxArray*[capacity]();
        const mxArray** old = slots_;
        const size_t old_capacity = mask_ + 1;
        slots_ = fresh;
        mask_ = capacity - 1;
        for (size_t i = 0; i < old_capacity; ++i)
            if (old[i]) slots_[locate(old[i])] = old[i];
        if (old != inline_) delete[] old;
    }

    void drop()
    {
        if (slots_ != inline_) delete[] slots_;
        slots_ = inline_;
        mask_ = INLINE - 1;
        size_ = 0;
        for (const mxArray*& a : inline_) a = nullptr;
    }

    // Takes over the entries of `o`; this set is empty and inline before.
    void take(ArraySet& o)
    {
        if (o.slots_ == o.inline_) {
            for (size_t i = 0; i < INLINE; ++i) inline_[i] = o.inline_[i];
        } else {
            slots_ = o.slots_;
            o.slots_ = o.inline_;
        }
        mask_ = o.mask_;
        size_ = o.size_;
        o.drop();
    }

    const mxArray* inline_[INLINE] = {};
    const mxArray** slots_ = inline_;
    size_t mask_ = INLINE - 1;
    size_t size_ = 0;
};

}  // namespace

ErrorExit::ErrorExit(std::string message, std::string identifier, bool host_fault)
    : message_(std::move(message)), identifier_(std::move(identifier)), host_fault_(host_fault)
{
}

void host_fault(const std::string& identifier, const std::string& message)
{
    throw ErrorExit(message, identifier, true);
}

namespace {

// Initialized as a constant, before any code runs, so that it is there for
// arrays made and freed by other objects' constructors and destructors.
ArraySet live;

inline ArraySet& live_set()
{
    return live;
}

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

// Every array costs its header and the host's records of it besides its
// elements, so that a call making millions of empty arrays meets the budget
// too.
constexpr size_t ARRAY_OVERHEAD = 128;

// The budget of the open call: the bytes its live arrays take. It is opened
// by the outermost call frame; each opening has a serial number of its own,
// so an array of an earlier call never counts against a later one.
struct Budget {
    uint64_t serial = 0;
    bool open = false;
    size_t used = 0;
};
Budget budget;

CallFrame* current_frame = nullptr;

[[noreturn]] void out_of_memory()
{
    throw ErrorExit("Out of memory.", "mexhost:outOfMemory", true);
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

// Zeroed storage for `count` items of `size` bytes, or the out-of-memory
// exit; callers admit the bytes first.
void* zeroed(size_t count, size_t size)
{
    if (count == 0) return nullptr;
    void* p = std::calloc(count, size);
    if (!p) out_of_memory();
    return p;
}

size_t element_count(size_t m, size_t n)
{
    if (n != 0 && m > std::numeric_limits<size_t>::max() / n) out_of_memory();
    return m * n;
}

// The array that passed the last check; forgotten when it is freed. A
// plug-in asks about one array several times in a row.
const mxArray* last_checked = nullptr;

const mxArray* checked(const mxArray* a, const char* operation)
{
    if (a && a == last_checked) return a;
    if (!a) host_fault("mexhost:nullArray", std::string(operation) + " was given a NULL array");
    if (!live_set().count(a))
        host_fault("mexhost:deadArray", std::string(operation) + " was given an array that does not exist");
    last_checked = a;
    return a;
}

void record(mxArray* a);
void forget(const mxArray* a);
void release(mxArray* a);

// An array with no storage yet, recorded as live and as the open call's.
mxArray* blank(mxClassID cls, size_t bytes)
{
    mxArray* a = new (std::nothrow) mxArray;
    if (!a) out_of_memory();
    a->cls = cls;
    try {
        record(a);
    } catch (const std::bad_alloc&) {
        delete a;
        out_of_memory();
    }
    charge(a, bytes);
    return a;
}

mxArray* make(mxClassID cls, size_t m, size_t n, bool complex)
{
    const size_t count = element_count(m, n);
    const size_t size = cls == mxCELL_CLASS ? sizeof(mxArray*) : element_size(cls);
    const bool im = complex && cls != mxCELL_CLASS;
    const size_t bytes = admit(im ? element_count(count, 2) : count, size, ARRAY_OVERHEAD);
    mxArray* a = blank(cls, bytes);
    a->m = m;
    a->n = n;
    try {
        if (!im && count != 0 && size != 0 && count <= sizeof a->small / size)
            a->re = a->small;
        else
            a->re = zeroed(count, size);
        if (im) a->im = zeroed(count, size);
    } catch (...) {
        release(a);
        throw;
    }
    return a;
}

// Frees the array's own storage, not the arrays its cells hold.
void release(mxArray* a)
{
    forget(a);
    uncharge(a);
    if (a->re != a->small) std::free(a->re);
    std::free(a->im);
    std::free(a->ir);
    std::free(a->jc);
    delete a;
}

mxArray** cells_of(const mxArray* c)
{
    return static_cast<mxArray**>(c->re);
}

size_t stored_count(const mxArray* a)
{
    return a->sparse ? a->nzmax : a->m * a->n;
}

}  // namespace

struct CallFrame::Impl {
    ArraySet created;
    size_t made = 0;
    size_t unreached = 0;
    CallFrame* outer = nullptr;
    bool recording = true;
};

CallFrame::Impl* CallFrame::spare_ = nullptr;

namespace {

void record(mxArray* a)
{
    live_set().insert(a);
    if (!current_frame) return;
    try {
        current_frame->record(a);
    } catch (...) {
        live_set().erase(a);
        throw;
    }
}

void forget(const mxArray* a)
{
    if (a == last_checked) last_checked = nullptr;
    live_set().erase(a);
    if (current_frame) current_frame->forget(a);
}

// True when a call is open and `a` is not one of its arrays: an input, or
// an array of the caller's.
bool foreign_to_call(const mxArray* a)
{
    return current_frame && !current_frame->owns(a);
}

}  // namespace

CallFrame::CallFrame() : impl_(spare_ ? spare_ : new (std::nothrow) Impl)
{
    if (!impl_) out_of_memory();
    spare_ = nullptr;
    impl_->made = 0;
    impl_->recording = true;
    impl_->outer = current_frame;
    current_frame = this;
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
    current_frame = impl_->outer;
    if (!current_frame) budget.open = false;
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

mxArray* create_numeric(mxClassID cls, size_t m, size_t n, bool complex)
{
    return make(cls, m, n, complex);
}

mxArray* create_cell(size_t m, size_t n)
{
    return make(mxCELL_CLASS, m, n, false);
}

mxArray* create_char(const std::string& text)
{
    mxArray* a = make(mxCHAR_CLASS, 1, text.size(), false);
    auto* chars = static_cast<uint16_t*>(a->re);
    for (size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<unsigned char>(text[i]);
    return a;
}

mxArray* create_sparse(const mxArray* full)
{
    checked(full, "create_sparse");
    if (full->sparse || (full->cls != mxDOUBLE_CLASS && full->cls != mxLOGICAL_CLASS))
        host_fault("mexhost:badSparse", "only full double and logical arrays can be made sparse");
    const size_t count = full->m * full->n;
    const size_t size = element_size(full->cls);
    auto nonzero = [&](size_t i) {
        if (full->cls == mxLOGICAL_CLASS) return static_cast<const uint8_t*>(full->re)[i] != 0;
        const bool re = static_cast<const double*>(full->re)[i] != 0.0;
        const bool im = full->im && static_cast<const double*>(full->im)[i] != 0.0;
        return re || im;
    };
    size_t nz = 0;
    for (size_t i = 0; i < count; ++i) nz += nonzero(i);
    // One stored slot at least, as the host keeps for an all-zero sparse array.
    const size_t nzmax = nz ? nz : 1;
    const size_t per_slot = size * (full->im ? 2 : 1) + sizeof(size_t);
    const size_t bytes = admit(nzmax, per_slot, ARRAY_OVERHEAD + (full->n + 1) * sizeof(size_t));
    mxArray* a = blank(full->cls, bytes);
    try {
        a->sparse = true;
        a->m = full->m;
        a->n = full->n;
        a->nzmax = nzmax;
        a->re = zeroed(nzmax, size);
        if (full->im) a->im = zeroed(nzmax, size);
        a->ir = static_cast<size_t*>(zeroed(nzmax, sizeof(size_t)));
        a->jc = static_cast<size_t*>(zeroed(full->n + 1, sizeof(size_t)));
    } catch (...) {
        release(a);
        throw;
    }
    size_t k = 0;
    for (size_t j = 0; j < full->n; ++j) {
        a->jc[j] = k;
        for (size_t i = 0; i < full->m; ++i) {
            const size_t e = j * full->m + i;
            if (!nonzero(e)) continue;
            std::memcpy(static_cast<char*>(a->re) + k * size, static_cast<const char*>(full->re) + e * size, size);
            if (full->im)
                std::memcpy(static_cast<char*>(a->im) + k * size, static_cast<const char*>(full->im) + e * size, size);
            a->ir[k++] = i;
        }
    }
    a->jc[full->n] = k;
    return a;
}

mxArray* duplicate(const mxArray* a)
{
    checked(a, "duplicate");
    if (a->cls == mxCELL_CLASS) {
        mxArray* c = make(mxCELL_CLASS, a->m, a->n, false);
        try {
            for (size_t i = 0, e = a->m * a->n; i < e; ++i)
                if (cells_of(a)[i]) cells_of(c)[i] = duplicate(cells_of(a)[i]);
        } catch (...) {
            destroy(c);
            throw;
        }
        return c;
    }
    const size_t size = element_size(a->cls);
    const size_t count = stored_count(a);
    if (!a->sparse) {
        // A full copy is made like a new array, small ones in the header.
        mxArray* d = make(a->cls, a->m, a->n, a->im != nullptr);
        if (count) {
            std::memcpy(d->re, a->re, count * size);
            if (a->im) std::memcpy(d->im, a->im, count * size);
        }
        return d;
    }
    const size_t index_bytes = (a->nzmax + a->n + 1) * sizeof(size_t);
    const size_t bytes = admit(a->im ? 2 * count : count, size, ARRAY_OVERHEAD + index_bytes);
    mxArray* d = blank(a->cls, bytes);
    try {
        d->sparse = true;
        d->m = a->m;
        d->n = a->n;
        d->nzmax = a->nzmax;
        d->re = zeroed(count, size);
        std::memcpy(d->re, a->re, count * size);
        if (a->im) {
            d->im = zeroed(count, size);
            std::memcpy(d->im, a->im, count * size);
        }
        d->ir = static_cast<size_t*>(zeroed(a->nzmax, sizeof(size_t)));
        d->jc = static_cast<size_t*>(zeroed(a->n + 1, sizeof(size_t)));
        std::memcpy(d->ir, a->ir, a->nzmax * sizeof(size_t));
        std::memcpy(d->jc, a->jc, (a->n + 1) * sizeof(size_t));
    } catch (...) {
        release(d);
        throw;
    }
    return d;
}

void destroy(mxArray* a)
{
    if (!a || !live_set().count(a)) return;
    if (a->cls == mxCELL_CLASS)
        for (size_t i = 0, e = a->m * a->n; i < e; ++i) destroy(cells_of(a)[i]);
    release(a);
}

bool same_contents(const mxArray* a, const mxArray* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->cls != b->cls || a->sparse != b->sparse || a->m != b->m || a->n != b->n) return false;
    if ((a->im == nullptr) != (b->im == nullptr)) return false;
    if (a->cls == mxCELL_CLASS) {
        for (size_t i = 0, e = a->m * a->n; i < e; ++i)
            if (!same_contents(cells_of(a)[i], cells_of(b)[i])) return false;
        return true;
    }
    const size_t bytes = stored_count(a) * element_size(a->cls);
    if (a->sparse) {
        if (a->nzmax != b->nzmax) return false;
        if (std::memcmp(a->ir, b->ir, a->nzmax * sizeof(size_t)) != 0) return false;
        if (std::memcmp(a->jc, b->jc, (a->n + 1) * sizeof(size_t)) != 0) return false;
    }
    if (bytes && std::memcmp(a->re, b->re, bytes) != 0) return false;
    if (bytes && a->im && std::memcmp(a->im, b->im, bytes) != 0) return false;
    return true;
}

size_t element_size(mxClassID cls)
{
    switch (cls) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    case mxCELL_CLASS: return sizeof(mxArray*);
    default: return 0;
    }
}

const char* class_name(mxClassID cls)
{
    switch (cls) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
    }
}

const size_t* sparse_rows(const mxArray* a)
{
    return checked(a, "sparse_rows")->ir;
}

const size_t* sparse_columns(const mxArray* a)
{
    return checked(a, "sparse_columns")->jc;
}

size_t live_arrays()
{
    return live_set().size();
}

bool is_live(const mxArray* a)
{
    return live_set().count(a) != 0;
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

using standin::checked;

namespace {

size_t dimension(int d)
{
    return d < 0 ? 0 : static_cast<size_t>(d);
}

mxArray** cell_slot(const mxArray* c, size_t i, const char* operation)
{
    checked(c, operation);
    if (c->cls != mxCELL_CLASS) standin::host_fault("mexhost:notCell", std::string(operation) + " was given an array that is not a cell array");
    if (i >= c->m * c->n) standin::host_fault("mexhost:cellIndex", std::string(operation) + " was given a cell index past the end");
    return standin::cells_of(c) + i;
}

}  // namespace

extern "C" {

bool mxIsEmpty(const mxArray* a)
{
    return checked(a, "mxIsEmpty")->m * a->n == 0;
}

double* mxGetPr(const mxArray* a)
{
    checked(a, "mxGetPr");
    return a->cls == mxCELL_CLASS ? nullptr : static_cast<double*>(a->re);
}

double* mxGetPi(const mxArray* a)
{
    checked(a, "mxGetPi");
    return a->cls == mxCELL_CLASS ? nullptr : static_cast<double*>(a->im);
}

void* mxGetData(const mxArray* a)
{
    return checked(a, "mxGetData")->re;
}

size_t mxGetNumberOfElements(const mxArray* a)
{
    return checked(a, "mxGetNumberOfElements")->m * a->n;
}

size_t mxGetM(const mxArray* a)
{
    return checked(a, "mxGetM")->m;
}

size_t mxGetN(const mxArray* a)
{
    return checked(a, "mxGetN")->n;
}

mxClassID mxGetClassID(const mxArray* a)
{
    return checked(a, "mxGetClassID")->cls;
}

bool mxIsDouble(const mxArray* a)
{
    return checked(a, "mxIsDouble")->cls == mxDOUBLE_CLASS;
}

bool mxIsComplex(const mxArray* a)
{
    return checked(a, "mxIsComplex")->im != nullptr;
}

bool mxIsSparse(const mxArray* a)
{
    return checked(a, "mxIsSparse")->sparse;
}

bool mxIsCell(const mxArray* a)
{
    return checked(a, "mxIsCell")->cls == mxCELL_CLASS;
}

bool mxIsChar(const mxArray* a)
{
    return checked(a, "mxIsChar")->cls == mxCHAR_CLASS;
}

void mxDestroyArray(mxArray* a)
{
    if (!a) return;
    checked(a, "mxDestroyArray");
    if (standin::foreign_to_call(a))
        standin::host_fault("mexhost:destroyForeign", "mxDestroyArray was given an array that the call did not create");
    standin::destroy(a);
}

mxArray* mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity flag)
{
    return standin::create_numeric(mxDOUBLE_CLASS, m, n, flag == mxCOMPLEX);
}

mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag)
{
    return mxCreateDoubleMatrix_730(dimension(m), dimension(n), flag);
}

mxArray* mxCreateCellMatrix_730(size_t m, size_t n)
{
    return standin::create_cell(m, n);
}

mxArray* mxCreateCellMatrix_700(int m, int n)
{
    return mxCreateCellMatrix_730(dimension(m), dimension(n));
}

void mxSetCell_730(mxArray* c, size_t i, mxArray* value)
{
    mxArray** slot = cell_slot(c, i, "mxSetCell");
    if (value) checked(value, "mxSetCell");
    // Storing into an input would leave the caller's array holding one the
    // host frees when the call ends.
    if (standin::foreign_to_call(c))
        standin::host_fault("mexhost:foreignCell", "mxSetCell was given a cell array that the call did not create");
    // A cell that held an input would free it with the cell.
    if (value && standin::foreign_to_call(value))
        standin::host_fault("mexhost:foreignCell", "mxSetCell was given an array that the call did not create");
    *slot = value;
}

void mxSetCell_700(mxArray* c, int i, mxArray* value)
{
    if (i < 0) standin::host_fault("mexhost:cellIndex", "mxSetCell was given a negative cell index");
    mxSetCell_730(c, static_cast<size_t>(i), value);
}

mxArray* mxGetCell_730(const mxArray* c, size_t i)
{
    return *cell_slot(c, i, "mxGetCell");
}

mxArray* mxGetCell_700(const mxArray* c, int i)
{
    if (i < 0) standin::host_fault("mexhost:cellIndex", "mxGetCell was given a negative cell index");
    return mxGetCell_730(c, static_cast<size_t>(i));
}

int mxGetString_730(const mxArray* a, char* buf, size_t buflen)
{
    checked(a, "mxGetString");
    if (!buf || buflen == 0) return 1;
    buf[0] = '\0';
    if (a->cls != mxCHAR_CLASS) return 1;
    const size_t count = a->m * a->n;
    const size_t kept = std::min(count, buflen - 1);
    const auto* chars = static_cast<const uint16_t*>(a->re);
    // A character past one byte has no single-byte form here.
    for (size_t i = 0; i < kept; ++i) buf[i] = chars[i] <= 0xFF ? static_cast<char>(chars[i]) : '?';
    buf[kept] = '\0';
    return kept == count ? 0 : 1;
}

int mxGetString_700(const mxArray* a, char* buf, int buflen)
{
    return mxGetString_730(a, buf, dimension(buflen));
}

}  // extern "C"

void mxErrMsgId(const resource_core::BaseMsgID& id)
{
    throw standin::ErrorExit(id.message(), id.identifier(), false);
}
