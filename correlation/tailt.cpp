// tailt(t, df) -> Pr(T > t) for Student's t with df degrees of freedom, or
// 99999.99 when df <= 4.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "mexgate.h"
#include "t_upper_tail.h"

enum { IN_T = 0, IN_DF, IN_COUNT };
enum { OUT_P = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    gate::check(nrhs == IN_COUNT, "Two inputs!");
    gate::check(!mxIsEmpty(prhs[IN_T]), "t is empty!");
    gate::check(!mxIsEmpty(prhs[IN_DF]), "df is empty!");
    gate::check_full_double(nrhs, prhs);

    double* p = gate::new_scalar(&plhs[OUT_P]);
    *p = t_upper_tail(gate::scalar(prhs[IN_T]), gate::scalar(prhs[IN_DF]));
}

NUMTBX_FP_STRICT_END
