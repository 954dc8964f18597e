// lanczoslog(x) -> ln Gamma(x) by the six-term Lanczos approximation,
// element by element.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "elementwise.h"
#include "lanczos_log_gamma.h"
#include "mexgate.h"

enum { IN_X = 0, IN_COUNT };
enum { OUT_VALUE = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, odd wording and all.
    gate::check(nrhs == IN_COUNT, "numtbx:lanczoslog:NumInputs", "Only input!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "numtbx:lanczoslog:EmptyInput", "The first time series is empty!");
    gate::check_full_double(nrhs, prhs, "numtbx:lanczoslog:NotRealDouble");

    double* value = gate::new_double_like(&plhs[OUT_VALUE], prhs[IN_X]);
    const size_t n = mxGetNumberOfElements(prhs[IN_X]);
    const double* x = mxGetPr(prhs[IN_X]);
    for (size_t i = 0; i < n; ++i) value[i] = lanczos_log_gamma(x[i]);
}

NUMTBX_FP_STRICT_END
