// frontfactor(a, b, x) -> x^a (1 - x)^b / B(a, b), the front factor of the
// regularized incomplete beta function I_x(a, b) = factor * F / a.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_front_factor.h"
#include "mexgate.h"

enum { IN_A = 0, IN_B, IN_X, IN_COUNT };
enum { OUT_FACTOR = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, "Three input!" and
    // "thrid" too.
    gate::check(nrhs == IN_COUNT, "Three input!");
    gate::check(!mxIsEmpty(prhs[IN_A]), "The first input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_B]), "The second input is empty!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "The thrid input is empty!");
    gate::check_full_double(nrhs, prhs);

    double* factor = gate::new_scalar(&plhs[OUT_FACTOR]);
    *factor = beta_front_factor(gate::scalar(prhs[IN_A]), gate::scalar(prhs[IN_B]), gate::scalar(prhs[IN_X]));
}

NUMTBX_FP_STRICT_END
