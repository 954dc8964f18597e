// Isolated calls: the bytes a call and its outcome travel in between the
// two processes. The child process is started in isolate_posix.cpp or
// isolate_windows.cpp.
#include "isolate_detail.h"

#include <cstring>
#include <new>

namespace mexhost {

namespace isolate_detail {

void put_u64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_text(std::string& out, const std::string& s)
{
    put_u64(out, s.size());
    out += s;
}

bool Reader::u64(uint64_t& v)
{
    if (in_.size() - p_ < sizeof v) return false;
    std::memcpy(&v, in_.data() + p_, sizeof v);
    p_ += sizeof v;
    return true;
}

bool Reader::bytes(void* to, uint64_t n)
{
    if (in_.size() - p_ < n) return false;
    if (n) std::memcpy(to, in_.data() + p_, n);
    p_ += n;
    return true;
}

bool Reader::text(std::string& s)
{
    uint64_t n;
    if (!u64(n) || in_.size() - p_ < n) return false;
    s.assign(in_, p_, n);
    p_ += n;
    return true;
}

void put_array(std::string& out, const mxArray* a)
{
    if (!a) {
        put_u64(out, 0);
        return;
    }
    const mxClassID c = mxGetClassID(a);
    const size_t m = mxGetM(a), n = mxGetN(a);
    put_u64(out, 1 + static_cast<uint64_t>(c));
    put_u64(out, m);
    put_u64(out, n);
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

bool read_array(Reader& in, standin::ArrayPtr& a, int depth)
{
    uint64_t tag, m, n, flags;
    if (!in.u64(tag)) return false;
    if (tag == 0) return true;
    if (depth > 1000 || !in.u64(m) || !in.u64(n) || !in.u64(flags)) return false;
    const mxClassID c = static_cast<mxClassID>(tag - 1);
    if (n != 0 && m > (uint64_t(1) << 48) / n) return false;
    if (c == mxCELL_CLASS) {
        a.reset(standin::create_cell(m, n));
        for (size_t i = 0; i < m * n; ++i) {
            standin::ArrayPtr element;
            if (!read_array(in, element, depth + 1)) return false;
            mxSetCell_730(a.get(), i, element.release());
        }
        return true;
    }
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
        std::string().swap(bytes);
        write_outcome(bytes, out);
    }
    return bytes;
}

standin::CallOutcome crashed(const std::string& name, const std::string& how)
{
    standin::CallOutcome out;
    out.message = name + " crashed: " + how;
    out.identifier = "mexhost:crashed";
    out.host_fault = true;
    return out;
}

}  // namespace isolate_detail

using namespace isolate_detail;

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
    return in.done();
}

}  // namespace mexhost
