// I = ibeta(x, a, b) -> the regularized incomplete beta function I_x(a, b),
// elementwise, a scalar argument repeated.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "elementwise.h"
#include "incomplete_beta.h"
#include "mexgate.h"

enum { IN_X = 0, IN_A, IN_B, IN_COUNT };
enum { OUT_I = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    gate::check(nrhs == IN_COUNT, "numtbx:ibeta:NumInputs", "ibeta takes three inputs: ibeta(x, a, b).");
    const mxArray* shape = gate::elementwise_shape(nrhs, prhs, "numtbx:ibeta:NotRealDouble", "numtbx:ibeta:SizeMismatch");

    double* out = gate::new_double_like(&plhs[OUT_I], shape);
    const size_t n = mxGetNumberOfElements(shape);
    const gate::Elements x(prhs[IN_X]), a(prhs[IN_A]), b(prhs[IN_B]);
    gate::for_each_element(n, [&](size_t i) { out[i] = incomplete_beta(x[i], a[i], b[i]); });
}

NUMTBX_FP_STRICT_END
