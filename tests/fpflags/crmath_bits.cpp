// The bits crmath gives on a fixed set of random inputs, one digest per
// function: two builds that print the same lines give the same bits on
// every one of those inputs.
//   crmath_bits COUNT [SEED]
// The inputs are made from random bit patterns with integer operations only,
// so that the flags this program is built with cannot change them.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "crmath.h"

namespace {

struct SplitMix {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
};

double from_bits(uint64_t u)
{
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

uint64_t to_bits(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// A double with a random sign bit (when signed), a biased exponent in
// [lo, hi] and a random significand.
double pick(SplitMix& g, unsigned lo, unsigned hi, bool sign)
{
    const uint64_t r = g.next();
    const uint64_t e = lo + (r >> 11) % (hi - lo + 1);
    const uint64_t s = sign ? (r & (uint64_t{1} << 63)) : 0;
    return from_bits(s | e << 52 | (g.next() & 0xfffffffffffffu));
}

struct Digest {
    const char* name;
    uint64_t h = 0xcbf29ce484222325u;  // FNV-1a over the result bits
    uint64_t count = 0;
    void add(double y)
    {
        uint64_t u = to_bits(y);
        for (int k = 0; k < 8; ++k, u >>= 8) h = (h ^ (u & 0xff)) * 0x100000001b3u;
        ++count;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: crmath_bits COUNT [SEED]\n");
        return 2;
    }
    const uint64_t count = std::strtoull(argv[1], nullptr, 10);
    SplitMix g{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1};
    Digest dl{"log"}, de{"exp"}, dp{"pow(x, -8)"}, dh{"pow(x, 0.5)"};
    for (uint64_t i = 0; i < count; ++i) {
        switch (i & 3) {
        case 0:  // any bit pattern: subnormals, NaN, infinities, negatives
            dl.add(crmath::log(from_bits(g.next())));
            de.add(crmath::exp(from_bits(g.next())));
            dp.add(crmath::pow_neg8(from_bits(g.next())));
            dh.add(crmath::pow_half(from_bits(g.next())));
            break;
        case 1:  // near 1; exp's finite range; subnormal results of x^-8
            dl.add(crmath::log(pick(g, 0x3fe, 0x3ff, false)));
            de.add(crmath::exp(pick(g, 0x3c0, 0x408, true)));
            dp.add(crmath::pow_neg8(pick(g, 0x47d, 0x486, true)));
            dh.add(crmath::pow_half(pick(g, 0x3fd, 0x400, false)));
            break;
        default:  // normal positive inputs of every size; x^-8 near overflow
            dl.add(crmath::log(pick(g, 1, 0x7fe, false)));
            de.add(crmath::exp(pick(g, 0x3f0, 0x408, true)));
            dp.add(crmath::pow_neg8(pick(g, 0x37e, 0x382, true)));
            dh.add(crmath::pow_half(pick(g, 0, 0x7fe, false)));
            break;
        }
    }
    for (const Digest* d : {&dl, &de, &dp, &dh})
        std::printf("crmath %s: %" PRIu64 " inputs, result digest %016" PRIx64 "\n", d->name, d->count, d->h);
    return 0;
}
