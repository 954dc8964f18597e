// lanczoslog(x) -> ln Gamma(x) by the six-term Lanczos approximation.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log_gamma.h"
#include "mexgate.h"

enum { IN_X = 0, IN_COUNT };
enum { OUT_VALUE = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, odd wording and all.
    gate::check(nrhs == IN_COUNT, "Only input!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "The first time series is empty!");
    gate::check_full_double(nrhs, prhs);

    double* value = gate::new_scalar(&plhs[OUT_VALUE]);
    *value = log_gamma(gate::scalar(prhs[IN_X]));
}

NUMTBX_FP_STRICT_END
