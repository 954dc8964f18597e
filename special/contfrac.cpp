// contfrac(a, b, x) -> F, the Lentz continued fraction with which
// I_x(a, b) = frontfactor(a, b, x) * F / a.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_cont_frac.h"
#include "mexgate.h"

enum { IN_A = 0, IN_B, IN_X, IN_COUNT };
enum { OUT_F = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, "Three input!" too.
    gate::check(nrhs == IN_COUNT, "Three input!");
    gate::check(!mxIsEmpty(prhs[IN_A]), "The first input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_B]), "The second input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "The third input is empty!");
    gate::check_full_double(nrhs, prhs);

    double* f = gate::new_scalar(&plhs[OUT_F]);
    *f = beta_cont_frac(gate::scalar(prhs[IN_A]), gate::scalar(prhs[IN_B]), gate::scalar(prhs[IN_X]));
}

NUMTBX_FP_STRICT_END
