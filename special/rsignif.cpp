// [t, z] = rsignif(r, df, tiny) -> Student's t of r with df degrees of freedom
// and Fisher's z of r, tiny added to both terms of each ratio.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "fisher_z.h"
#include "mexgate.h"
#include "t_of_correlation.h"

enum { IN_R = 0, IN_DF, IN_TINY, IN_COUNT };
enum { OUT_T = 0, OUT_Z, OUT_COUNT };

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    gate::check(nrhs == IN_COUNT, "You have to input three parameters!");
    gate::check(!mxIsEmpty(prhs[IN_R]), "r is empty!");
    gate::check(!mxIsEmpty(prhs[IN_DF]), "df is empty!");
    gate::check(!mxIsEmpty(prhs[IN_TINY]), "tiny is empty!");
    gate::check_full_double(nrhs, prhs);

    const double r = gate::scalar(prhs[IN_R]);
    const double tiny = gate::scalar(prhs[IN_TINY]);
    // The host provides max(1, nlhs) slots: slot 2 exists only when asked for.
    double* t = gate::new_scalar(&plhs[OUT_T]);
    double* z = nlhs >= OUT_COUNT ? gate::new_scalar(&plhs[OUT_Z]) : nullptr;

    *t = t_of_correlation(r, gate::scalar(prhs[IN_DF]), tiny);
    if (z) *z = fisher_z(r, tiny);
}

NUMTBX_FP_STRICT_END
