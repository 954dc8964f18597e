// p = tprob(t, df) -> the upper tail Pr(T > t) of Student's t with df
// degrees of freedom, elementwise, a scalar argument repeated.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "elementwise.h"
#include "mexgate.h"
#include "student_t_tail.h"

enum { IN_T = 0, IN_DF, IN_COUNT };
enum { OUT_P = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    gate::check(nrhs == IN_COUNT, "numtbx:tprob:NumInputs", "tprob takes two inputs: tprob(t, df).");
    const mxArray* shape = gate::elementwise_shape(nrhs, prhs, "numtbx:tprob:NotRealDouble", "numtbx:tprob:SizeMismatch");

    double* out = gate::new_double_like(&plhs[OUT_P], shape);
    const size_t n = mxGetNumberOfElements(shape);
    const gate::Elements t(prhs[IN_T]), df(prhs[IN_DF]);
    gate::for_each_element(n, [&](size_t i) { out[i] = student_t_tail(t[i], df[i]); });
}

NUMTBX_FP_STRICT_END
