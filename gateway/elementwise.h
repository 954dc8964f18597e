// The argument rules of the elementwise plug-ins (ibeta, tprob, tailt,
// lanczoslog, frontfactor, contfrac, rsignif): each input a real full double
// array; any of them may be a scalar and the others must have one size,
// which every output takes. Errors are identified (numtbx:NAME:NotRealDouble,
// numtbx:NAME:SizeMismatch).
#pragma once

#include <atomic>
#include <cstddef>

#include "mexgate.h"
#include "run_on_threads.h"

namespace gate {

// The elements of one input: a scalar repeats its one value.
class Elements {
public:
    explicit Elements(const mxArray* a) : data_(mxGetPr(a)), step_(mxGetNumberOfElements(a) == 1 ? 0 : 1) {}
    double operator[](size_t i) const { return data_[i * step_]; }

private:
    const double* data_;
    size_t step_;
};

// The input whose size the outputs take: the first that is not a scalar,
// else the first. Any other input that is not a scalar must have its size
// (`size_id`: numtbx:NAME:SizeMismatch).
inline const mxArray* common_shape(int nrhs, const mxArray* prhs[], const char* size_id)
{
    const mxArray* shape = prhs[0];
    for (int i = 0; i < nrhs; ++i) {
        if (mxGetNumberOfElements(prhs[i]) != 1) {
            shape = prhs[i];
            break;
        }
    }
    for (int i = 0; i < nrhs; ++i)
        check(mxGetNumberOfElements(prhs[i]) == 1 || same_size(prhs[i], shape), size_id,
              "The inputs that are not scalars must have one size.");
    return shape;
}

// Checks every input and returns the one whose size the output takes. The
// identifiers are the plug-in's numtbx:NAME:NotRealDouble and
// numtbx:NAME:SizeMismatch.
inline const mxArray* elementwise_shape(int nrhs, const mxArray* prhs[], const char* not_double_id, const char* size_id)
{
    static const char* const texts[] = {
        "The first input is not a real full double array.",
        "The second input is not a real full double array.",
        "The third input is not a real full double array.",
    };
    for (int i = 0; i < nrhs && i < 3; ++i)
        check(is_real_full_double(prhs[i]), not_double_id, texts[i]);
    return common_shape(nrhs, prhs, size_id);
}

// Elements a thread takes at a time, and the least a call must have per
// thread before it starts one (some 2 ms of the p-value plug-ins' work,
// against some 50 us to start a thread).
constexpr size_t ELEMENT_CHUNK = 2048;
constexpr size_t ELEMENTS_PER_THREAD = 8192;

// element(i) for i = 0 .. n - 1, on the CPUs the process may use once n is
// large: each element is computed alone, so the bits do not depend on the
// threads, and the threads take chunks by turns, since elements can differ
// in cost by orders of magnitude. element must not call the host.
template <class Element>
void for_each_element(size_t n, const Element& element)
{
    const size_t wanted = n / ELEMENTS_PER_THREAD;
    const unsigned threads = static_cast<unsigned>(std::min<size_t>(usable_cpus(), std::max<size_t>(1, wanted)));
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) element(i);
        return;
    }
    std::atomic<size_t> next(0);
    run_on_threads(threads, [&](unsigned) {
        for (size_t c; (c = next.fetch_add(ELEMENT_CHUNK)) < n;) {
            const size_t end = std::min(n, c + ELEMENT_CHUNK);
            for (size_t i = c; i < end; ++i) element(i);
        }
    });
}

}  // namespace gate
