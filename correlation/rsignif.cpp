// [t, z] = rsignif(r, df, tiny) -> Student's t of r with df degrees of freedom
// and Fisher's z of r, tiny added to both terms of each ratio; element by
// element, a scalar argument repeated.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "elementwise.h"
#include "fisher_z.h"
#include "mexgate.h"
#include "t_of_correlation.h"

enum { IN_R = 0, IN_DF, IN_TINY, IN_COUNT };
enum { OUT_T = 0, OUT_Z, OUT_COUNT };

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    gate::check(nrhs == IN_COUNT, "numtbx:rsignif:NumInputs", "You have to input three parameters!");
    gate::check(!mxIsEmpty(prhs[IN_R]), "numtbx:rsignif:EmptyInput", "r is empty!");
    gate::check(!mxIsEmpty(prhs[IN_DF]), "numtbx:rsignif:EmptyInput", "df is empty!");
    gate::check(!mxIsEmpty(prhs[IN_TINY]), "numtbx:rsignif:EmptyInput", "tiny is empty!");
    gate::check_full_double(nrhs, prhs, "numtbx:rsignif:NotRealDouble");
    const mxArray* shape = gate::common_shape(nrhs, prhs, "numtbx:rsignif:SizeMismatch");

    // The host provides max(1, nlhs) slots: slot 2 exists only when asked for.
    double* t = gate::new_double_like(&plhs[OUT_T], shape);
    double* z = nlhs >= OUT_COUNT ? gate::new_double_like(&plhs[OUT_Z], shape) : nullptr;

    const size_t n = mxGetNumberOfElements(shape);
    const gate::Elements r(prhs[IN_R]), df(prhs[IN_DF]), tiny(prhs[IN_TINY]);
    for (size_t i = 0; i < n; ++i) {
        t[i] = t_of_correlation(r[i], df[i], tiny[i]);
        if (z) z[i] = fisher_z(r[i], tiny[i]);
    }
}

NUMTBX_FP_STRICT_END
