// The checks radicalInverse and scrambleOrder make of the bases and seed
// the class's methods pass them: the methods check first, these keep any
// other call from harming the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mexgate.h"
#include "wide_int.h"

// v a whole number from low to high (both at most 2^53). The cast is
// reached only for v in that range (NaN fails the first comparison), where
// it is defined.
inline bool isWhole(double v, double low, double high)
{
    return v >= low && v <= high && v == static_cast<double>(static_cast<uint64_t>(v));
}

// A real full double scalar that is a whole number from low to high.
inline bool isWholeScalar(const mxArray* a, double low, double high)
{
    return gate::is_real_full_double(a) && mxGetNumberOfElements(a) == 1 && isWhole(gate::scalar(a), low, high);
}

// A real full double array whose every element is a base: a whole number
// from 2 to MAX_BASE (none at all is valid).
inline bool basesValid(const mxArray* a)
{
    if (!gate::is_real_full_double(a)) return false;
    const double* b = mxGetPr(a);
    const size_t n = mxGetNumberOfElements(a);
    for (size_t j = 0; j < n; ++j)
        if (!isWhole(b[j], 2, static_cast<double>(MAX_BASE))) return false;
    return true;
}

// Ends the call unless `a` holds bases.
inline void checkBases(const mxArray* a)
{
    if (!basesValid(a)) gate::fail("numtbx:lowdiscset:badBases", "The bases must be whole numbers from 2 to 1572864.");
}

// Ends the call unless `a` is a seed: a whole number from 0 to 2^53 - 1.
inline void checkSeed(const mxArray* a)
{
    if (!isWholeScalar(a, 0, static_cast<double>(INDEX_LIMIT - 1)))
        gate::fail("numtbx:lowdiscset:badSeed", "The seed must be a whole number from 0 to 2^53 - 1.");
}
