// contfrac(a, b, x) -> F, the Lentz continued fraction with which
// I_x(a, b) = frontfactor(a, b, x) * F / a, element by element, a scalar
// argument repeated.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "lentz_beta_cf.h"
#include "elementwise.h"
#include "mexgate.h"

enum { IN_A = 0, IN_B, IN_X, IN_COUNT };
enum { OUT_F = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, "Three input!" too.
    gate::check(nrhs == IN_COUNT, "numtbx:contfrac:NumInputs", "Three input!");
    gate::check(!mxIsEmpty(prhs[IN_A]), "numtbx:contfrac:EmptyInput", "The first input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_B]), "numtbx:contfrac:EmptyInput", "The second input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "numtbx:contfrac:EmptyInput", "The third input is empty!");
    gate::check_full_double(nrhs, prhs, "numtbx:contfrac:NotRealDouble");
    const mxArray* shape = gate::common_shape(nrhs, prhs, "numtbx:contfrac:SizeMismatch");

    double* f = gate::new_double_like(&plhs[OUT_F], shape);
    const size_t n = mxGetNumberOfElements(shape);
    const gate::Elements a(prhs[IN_A]), b(prhs[IN_B]), x(prhs[IN_X]);
    for (size_t i = 0; i < n; ++i) f[i] = lentz_beta_cf(a[i], b[i], x[i]);
}

NUMTBX_FP_STRICT_END
