// libmx of the stand-in host: the arrays, their record of the living, and
// the error exit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "array_set.h"
#include "mx_internal.h"

namespace standin {

ErrorExit::ErrorExit(std::string message, std::string identifier, bool host_fault)
    : message_(std::move(message)), identifier_(std::move(identifier)), host_fault_(host_fault)
{
}

// Does not return. The identifier comes first here but second in the ErrorExit constructor.
void host_fault(const std::string& identifier, const std::string& message)
{
    throw ErrorExit(message, identifier, true);
}

namespace detail {

namespace {

// Initialized as a constant, before any code runs, so that it is there for
// arrays made and freed by other objects' constructors and destructors.
ArraySet live;

inline ArraySet& live_set()
{
    return live;
}

// Zeroed storage for `count` items of `size` bytes, or the out-of-memory
// exit; callers admit the bytes first.
void* zeroed(size_t count, size_t size)
{
    // calloc may return null for zero items, which would be mistaken for exhausted memory. Empty
    // full arrays therefore have null element pointers, and code that copies or compares them must
    // test the count.
    if (count == 0) return nullptr;
    void* p = std::calloc(count, size);
    if (!p) out_of_memory();
    return p;
}

size_t element_count(size_t m, size_t n)
{
    // Divides instead of multiplying, so the test itself cannot wrap. With 64-bit sizes, m = 2^40
    // and n = 2^30 is refused because the quotient is only 2^34 - 1. The test of n keeps zero out
    // of the divisor.
    if (n != 0 && m > std::numeric_limits<size_t>::max() / n) out_of_memory();
    return m * n;
}

}  // namespace

void out_of_memory()
{
    throw ErrorExit("Out of memory.", "mexhost:outOfMemory", true);
}

namespace {

// The array that passed the last check; forgotten when it is freed. A
// plug-in asks about one array several times in a row.
const mxArray* last_checked = nullptr;

}  // namespace

const mxArray* checked(const mxArray* a, const char* operation)
{
    // The null test is needed because last_checked is itself null until an array passes, and again
    // after that array is freed.
    if (a && a == last_checked) return a;
    if (!a) host_fault("mexhost:nullArray", std::string(operation) + " was given a NULL array");
    // Looks up the address without reading through it, so a pointer to a freed array can be
    // diagnosed without touching its memory.
    if (!live_set().count(a))
        host_fault("mexhost:deadArray", std::string(operation) + " was given an array that does not exist");
    last_checked = a;
    return a;
}

namespace {

void record(mxArray* a);
void forget(const mxArray* a);

// An array with no storage yet, recorded as live and as the open call's.
mxArray* blank(mxClassID cls, size_t bytes)
{
    // The nothrow form yields null on failure, which becomes the host's own out-of-memory exit.
    // The header's defaults leave its storage pointers null, so release can take a half-built
    // array.
    mxArray* a = new (std::nothrow) mxArray;
    if (!a) out_of_memory();
    a->cls = cls;
    try {
        record(a);
    } catch (const std::bad_alloc&) {
        // A plain delete is right here: record has undone its own entries, and nothing has been
        // charged yet. After blank returns, a failing caller must use release instead.
        delete a;
        out_of_memory();
    }
    charge(a, bytes);
    return a;
}

// Elements actually held in re: nzmax slots for a sparse array, m * n otherwise.
size_t stored_count(const mxArray* a)
{
    return a->sparse ? a->nzmax : a->m * a->n;
}

}  // namespace

// Makes a zero-filled full array or cell array in a fixed order: size check, budget, recorded
// header, then storage. A complex 3-by-2 double asks admit for 12 items of 8 bytes plus the
// overhead.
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
        // The header's 64 bytes hold up to 8 doubles or 32 chars. Dividing avoids overflow, and
        // the size test guards the divisor. The buffer starts zeroed, like calloc storage. Complex
        // arrays go to the heap however small they are.
        if (!im && count != 0 && size != 0 && count <= sizeof a->small / size)
            a->re = a->small;
        else
            a->re = zeroed(count, size);
        if (im) a->im = zeroed(count, size);
    } catch (...) {
        // The array is already recorded and charged, so release must undo both; freeing its null
        // pointers does nothing.
        release(a);
        throw;
    }
    return a;
}

// Frees the array's own storage, not the arrays its cells hold.
void release(mxArray* a)
{
    // Both calls come before the delete because uncharge takes the header itself.
    forget(a);
    uncharge(a);
    // The small buffer is part of the header and goes with the delete; passing it to free would be
    // undefined behaviour.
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

namespace {

// Enters the array in both records or in neither: if the frame's entry fails, the live entry is
// taken back. Outside a call there is only the live set.
void record(mxArray* a)
{
    live_set().insert(a);
    CallFrame* frame = current_frame();
    if (!frame) return;
    try {
        frame->record(a);
    } catch (...) {
        live_set().erase(a);
        throw;
    }
}

void forget(const mxArray* a)
{
    // Without this, the shortcut in checked would go on accepting the freed address.
    if (a == last_checked) last_checked = nullptr;
    live_set().erase(a);
    if (CallFrame* frame = current_frame()) frame->forget(a);
}

}  // namespace

}  // namespace detail

using namespace detail;

mxArray* create_numeric(mxClassID cls, size_t m, size_t n, bool complex)
{
    return make(cls, m, n, complex);
}

mxArray* create_cell(size_t m, size_t n)
{
    return make(mxCELL_CLASS, m, n, false);
}

// Builds compressed column storage in two passes: the first counts the nonzero elements to size
// the storage, the second copies them column by column.
mxArray* create_sparse(const mxArray* full)
{
    checked(full, "create_sparse");
    if (full->sparse || (full->cls != mxDOUBLE_CLASS && full->cls != mxLOGICAL_CLASS))
        host_fault("mexhost:badSparse", "only full double and logical arrays can be made sparse");
    const size_t count = full->m * full->n;
    const size_t size = element_size(full->cls);
    auto nonzero = [&](size_t i) {
        if (full->cls == mxLOGICAL_CLASS) return static_cast<const uint8_t*>(full->re)[i] != 0;
        // NaN differs from 0.0 and is kept, while -0.0 compares equal and is dropped. A complex
        // element is kept if either part is nonzero.
        const bool re = static_cast<const double*>(full->re)[i] != 0.0;
        const bool im = full->im && static_cast<const double*>(full->im)[i] != 0.0;
        return re || im;
    };
    size_t nz = 0;
    for (size_t i = 0; i < count; ++i) nz += nonzero(i);
    // One stored slot at least, as the host keeps for an all-zero sparse array.
    const size_t nzmax = nz ? nz : 1;
    // Each slot costs its value, its imaginary part if there is one, and a row index: 16 bytes for
    // a real double with 64-bit sizes, 24 for a complex one.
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
    // For the 2-by-2 matrix with rows 0 5 and 7 0, re becomes 7, 5, ir becomes 1, 0 and jc becomes
    // 0, 1, 2. Column j occupies slots jc[j] up to but not including jc[j + 1].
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
    // The closing entry is the true nonzero count, which is 0 for an all-zero matrix although
    // nzmax is 1.
    a->jc[full->n] = k;
    return a;
}

// Makes a deep copy: arrays in cells are copied recursively, and empty cells stay null.
mxArray* duplicate(const mxArray* a)
{
    checked(a, "duplicate");
    if (a->cls == mxCELL_CLASS) {
        mxArray* c = make(mxCELL_CLASS, a->m, a->n, false);
        try {
            for (size_t i = 0, e = a->m * a->n; i < e; ++i)
                if (cells_of(a)[i]) cells_of(c)[i] = duplicate(cells_of(a)[i]);
        } catch (...) {
            // Uses destroy, not release, because the cells filled so far own copies that must be
            // freed too. The cells not reached are null and are skipped.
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
        // An empty array has null storage, which must not be passed to memcpy.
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
        // Here release is enough, since a sparse array holds no other arrays.
        release(d);
        throw;
    }
    return d;
}

void destroy(mxArray* a)
{
    // The live test lets an array stored in two cells be freed once: the second visit finds it
    // gone. It also lets a cell's array be destroyed before the cell array.
    if (!a || !live_set().count(a)) return;
    // The contents go first, because the slots that point to them are freed by release.
    if (a->cls == mxCELL_CLASS)
        for (size_t i = 0, e = a->m * a->n; i < e; ++i) destroy(cells_of(a)[i]);
    release(a);
}

// Compares storage byte by byte, not numerically: NaNs with the same bits match, while 0.0 and
// -0.0 differ. Two empty cells match, but an empty cell and an empty array do not.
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
        // Equal sizes also make the comparisons below stay within b. Sparse arrays with equal
        // values but different nzmax count as different.
        if (a->nzmax != b->nzmax) return false;
        if (std::memcmp(a->ir, b->ir, a->nzmax * sizeof(size_t)) != 0) return false;
        if (std::memcmp(a->jc, b->jc, (a->n + 1) * sizeof(size_t)) != 0) return false;
    }
    if (bytes && std::memcmp(a->re, b->re, bytes) != 0) return false;
    if (bytes && a->im && std::memcmp(a->im, b->im, bytes) != 0) return false;
    return true;
}

// Gives the bytes of one element, or 0 for classes without a size here, which is why make tests
// for zero before dividing.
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
    // Null for a full array, which has no index storage; the same holds for sparse_columns.
    return checked(a, "sparse_rows")->ir;
}

const size_t* sparse_columns(const mxArray* a)
{
    return checked(a, "sparse_columns")->jc;
}

// Counts arrays held in cells separately: a cell array with two distinct arrays in it adds three.
size_t live_arrays()
{
    return live_set().size();
}

}  // namespace standin
