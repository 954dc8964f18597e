// frontfactor(a, b, x) -> x^a (1 - x)^b / B(a, b), the front factor of the
// regularized incomplete beta function I_x(a, b) = factor * F / a, element
// by element, a scalar argument repeated.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "lanczos_beta_front.h"
#include "elementwise.h"
#include "mexgate.h"

enum { IN_A = 0, IN_B, IN_X, IN_COUNT };
enum { OUT_FACTOR = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, "Three input!" and
    // "thrid" too.
    gate::check(nrhs == IN_COUNT, "numtbx:frontfactor:NumInputs", "Three input!");
    gate::check(!mxIsEmpty(prhs[IN_A]), "numtbx:frontfactor:EmptyInput", "The first input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_B]), "numtbx:frontfactor:EmptyInput", "The second input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "numtbx:frontfactor:EmptyInput", "The thrid input is empty!");
    gate::check_full_double(nrhs, prhs, "numtbx:frontfactor:NotRealDouble");
    const mxArray* shape = gate::common_shape(nrhs, prhs, "numtbx:frontfactor:SizeMismatch");

    double* factor = gate::new_double_like(&plhs[OUT_FACTOR], shape);
    const size_t n = mxGetNumberOfElements(shape);
    const gate::Elements a(prhs[IN_A]), b(prhs[IN_B]), x(prhs[IN_X]);
    for (size_t i = 0; i < n; ++i) factor[i] = lanczos_beta_front(a[i], b[i], x[i]);
}

NUMTBX_FP_STRICT_END
