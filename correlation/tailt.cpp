// tailt(t, df) -> Pr(T > t) for Student's t with df degrees of freedom, or
// 99999.99 when df <= 4; element by element, a scalar argument repeated.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "elementwise.h"
#include "mexgate.h"
#include "rational_t_tail.h"

enum { IN_T = 0, IN_DF, IN_COUNT };
enum { OUT_P = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    gate::check(nrhs == IN_COUNT, "numtbx:tailt:NumInputs", "Two inputs!");
    gate::check(!mxIsEmpty(prhs[IN_T]), "numtbx:tailt:EmptyInput", "t is empty!");
    gate::check(!mxIsEmpty(prhs[IN_DF]), "numtbx:tailt:EmptyInput", "df is empty!");
    gate::check_full_double(nrhs, prhs, "numtbx:tailt:NotRealDouble");
    const mxArray* shape = gate::common_shape(nrhs, prhs, "numtbx:tailt:SizeMismatch");

    double* p = gate::new_double_like(&plhs[OUT_P], shape);
    const size_t n = mxGetNumberOfElements(shape);
    const gate::Elements t(prhs[IN_T]), df(prhs[IN_DF]);
    for (size_t i = 0; i < n; ++i) p[i] = rational_t_tail(t[i], df[i]);
}

NUMTBX_FP_STRICT_END
