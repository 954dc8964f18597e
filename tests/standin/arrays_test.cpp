// The host's record of live arrays against a plain model, over a long random
// run of creations and frees: every array is known to be alive exactly while
// it exists, however the record has grown, shrunk and moved its entries.
#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arrays.h"
#include "standin.h"

namespace {

TEST(LiveArrays, RecordFollowsEveryCreationAndFree)
{
    const size_t base = standin::live_arrays();
    std::mt19937_64 rng(11);
    std::vector<mxArray*> alive;
    std::deque<const mxArray*> freed;  // the latest addresses gone
    for (int step = 0; step < 400000; ++step) {
        // Phases that grow the record to a few thousand and drain it again.
        const bool grow = (step / 5000) % 2 == 0;
        if (alive.empty() || rng() % 8 < (grow ? 6u : 2u)) {
            mxArray* a = rng() % 4 == 0 ? standin::create_cell(1, 1)
                                        : standin::create_numeric(mxDOUBLE_CLASS, 1, rng() % 12, false);
            freed.erase(std::remove(freed.begin(), freed.end(), a), freed.end());
            alive.push_back(a);
        } else {
            const size_t i = rng() % alive.size();
            std::swap(alive[i], alive.back());
            freed.push_back(alive.back());
            if (freed.size() > 500) freed.pop_front();
            standin::destroy(alive.back());
            alive.pop_back();
        }
        if (step % 211 == 0) {
            ASSERT_EQ(standin::live_arrays(), base + alive.size()) << "step " << step;
            for (const mxArray* a : alive) ASSERT_TRUE(support::is_live(a)) << "step " << step;
            for (const mxArray* a : freed) ASSERT_FALSE(support::is_live(a)) << "step " << step;
        }
    }
    for (mxArray* a : alive) standin::destroy(a);
    EXPECT_EQ(standin::live_arrays(), base);
}

}  // namespace
