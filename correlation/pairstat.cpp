// pairstat(x, y, df) -> one 1-by-3 row [r z t]: Pearson's r of two series of
// equal length, its Fisher z transform, and its Student t for df degrees of
// freedom.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "mexgate.h"
#include "series_stats.h"

enum { IN_X = 0, IN_Y, IN_DF, IN_COUNT };
enum { OUT_ROW = 0 };

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // The messages are fixed texts that callers match, "Three input!" too.
    gate::check(nrhs == IN_COUNT, "numtbx:pairstat:NumInputs", "Three input!");
    gate::check(!mxIsEmpty(prhs[IN_X]), "numtbx:pairstat:EmptyInput", "The first is empty!");
    gate::check(!mxIsEmpty(prhs[IN_Y]), "numtbx:pairstat:EmptyInput", "The second is empty!");
    gate::check(!mxIsEmpty(prhs[IN_DF]), "numtbx:pairstat:EmptyInput", "The third is empty!");
    // Counts stay 64-bit: series whose counts differ only above 32 bits
    // must not pass as equal.
    const size_t n = mxGetNumberOfElements(prhs[IN_X]);
    gate::check(n == mxGetNumberOfElements(prhs[IN_Y]), "numtbx:pairstat:LengthMismatch",
                "Two inputs should have the same length!");
    gate::check_full_double(nrhs, prhs, "numtbx:pairstat:NotRealDouble");

    plhs[OUT_ROW] = mxCreateDoubleMatrix(1, 3, mxREAL);
    double* row = mxGetPr(plhs[OUT_ROW]);

    const SeriesStats s = series_stats(mxGetPr(prhs[IN_X]), mxGetPr(prhs[IN_Y]), n, gate::scalar(prhs[IN_DF]));
    row[0] = s.r;
    row[1] = s.z;
    row[2] = s.t;
}

NUMTBX_FP_STRICT_END
