// tprob against the committed mpmath grid (tests/reference/tprob_grid.tsv),
// in one elementwise call; the special values, the elementwise rule and the
// errors are rows of the shared case table (tests/cases/tprob.tsv).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "grid_file.h"
#include "plugin_call.h"

using namespace support;

namespace {

TEST(tprob, GridWithin1e13)
{
    const auto grid = read_grid("tprob_grid.tsv");
    ASSERT_GT(grid.size(), 250u);
    std::vector<double> t, df;
    for (const auto& g : grid) {
        t.push_back(g[0]);
        df.push_back(g[1]);
    }
    const ArrayPtr at = matrix(t.size(), 1, t), ad = matrix(df.size(), 1, df);
    const Result r = call("tprob", 1, {&at, &ad});
    ASSERT_TRUE(r.ok) << r.message;
    double worst = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        const double exact = grid[i][2];
        if (exact < 1e-300) continue;
        const double err = std::fabs(r.outputs[0].v[i] - exact) / exact;
        worst = std::max(worst, err);
        EXPECT_LE(err, 1e-13) << "tprob(" << t[i] << ", " << df[i] << ") = " << r.outputs[0].v[i] << ", exact "
                              << exact;
    }
    std::printf("tprob grid: worst relative error %.3g\n", worst);
}

// The tail of a positive t is at most 1/2 and that of a negative t at least
// 1/2 for every df, the smallest included: the two-sided p-value
// 2 tprob(|t|, df) never exceeds 1.
TEST(tprob, HalfBoundsAtSmallDf)
{
    std::vector<double> t, df;
    for (double d = 5e-324; d < 1e3; d = d * 7.3 + 1e-320)
        for (double u : {1e-15, 1e-3, 0.5, 1.0, 3.0, 1e10, 1e200}) {
            t.push_back(u);
            df.push_back(d);
            t.push_back(-u);
            df.push_back(d);
        }
    const ArrayPtr at = matrix(t.size(), 1, t), ad = matrix(df.size(), 1, df);
    const Result r = call("tprob", 1, {&at, &ad});
    ASSERT_TRUE(r.ok) << r.message;
    for (size_t i = 0; i < t.size(); ++i) {
        const double p = r.outputs[0].v[i];
        EXPECT_TRUE(t[i] > 0 ? (p >= 0.0 && p <= 0.5) : (p >= 0.5 && p <= 1.0))
            << "tprob(" << t[i] << ", " << df[i] << ") = " << p;
    }
}

}  // namespace
