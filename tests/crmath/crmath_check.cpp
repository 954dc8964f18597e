// Proof of correct rounding of the crmath functions on many inputs:
//   crmath_check random COUNT [SEED]   COUNT random inputs per function
//   crmath_check hard FILE             the hard-to-round inputs of log in FILE
//   crmath_check libc COUNT [FILE]     lists the inputs where the C library's
//                                      log, exp and pow differ from ours (for
//                                      a report; the C library is not a truth)
// log and exp are compared with LLVM's libc, an independent correctly
// rounded implementation linked into this program only. x^-8 is checked
// against its exact value with integer arithmetic (LLVM's pow is not
// correctly rounded there); LLVM's differences are counted beside it.
// x^0.5 is compared with LLVM's pow(x, 0.5); log1p and expm1 with LLVM's,
// correctly rounded as well: a difference counts as wrong, and is listed for
// mpmath to say which of the two is the nearest double.
// Each function also reports how often the fast path declined to round and
// whether the accurate path was then right, and runs the accurate path
// alone on one input in eight.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "crmath.h"
#include "crmath_detail.h"

namespace NUMTBX_LLVMLIBC_NS {
double log(double);
double exp(double);
double pow(double, double);
double log1p(double);
double expm1(double);
}  // namespace NUMTBX_LLVMLIBC_NS

namespace llvm = NUMTBX_LLVMLIBC_NS;

namespace {

using support::bits;
using support::from_bits;

bool same(double a, double b)
{
    return bits(a) == bits(b) || (a != a && b != b);
}

// --- exact check of x^-8 -------------------------------------------------

// A natural number in 32-bit limbs, least significant first.
using Nat = std::vector<uint32_t>;

Nat nat(uint64_t v)
{
    return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}

Nat mul(const Nat& a, const Nat& b)
{
    Nat r(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            const uint64_t t = uint64_t{a[i]} * b[j] + r[i + j] + carry;
            r[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        r[i + b.size()] = static_cast<uint32_t>(carry);
    }
    return r;
}

long bit_length(const Nat& a)
{
    for (size_t i = a.size(); i-- > 0;)
        if (a[i]) {
            long b = 31;
            while (!((a[i] >> b) & 1)) --b;
            return static_cast<long>(i) * 32 + b + 1;
        }
    return 0;
}

// Sign of N 2^s - 1 for an odd N.
int cmp_one(const Nat& n, long s)
{
    const long top = bit_length(n) - 1 + s;  // N 2^s lies in [2^top, 2^(top+1))
    if (top > 0) return 1;
    if (top < 0) return -1;
    return bit_length(n) == 1 ? 0 : 1;
}

// Is y the double nearest x^-8? With |x| = X 2^a, X odd, x^-8 = 1/(X^8 2^8a);
// y is right when x^-8 lies strictly between the midpoints around y.
bool pow_neg8_is_right(double x, double y)
{
    if (x != x) return y != y;
    const uint64_t ux = bits(x) & ~(uint64_t{1} << 63);
    if (ux == 0) return bits(y) == bits(1.0 / 0.0);
    if (ux == bits(1.0 / 0.0)) return bits(y) == 0;
    uint64_t X = ux & ((uint64_t{1} << 52) - 1);
    long a = -1074;
    if (ux >> 52) {
        X |= uint64_t{1} << 52;
        a = static_cast<long>(ux >> 52) - 1075;
    }
    while (!(X & 1)) {
        X >>= 1;
        ++a;
    }
    Nat x8 = mul(nat(X), nat(X));
    x8 = mul(x8, x8);
    x8 = mul(x8, x8);
    const uint64_t uy = bits(y);
    if (uy >> 63) return false;
    if (uy == bits(1.0 / 0.0))  // x^-8 >= (2^54 - 1) 2^970
        return cmp_one(mul(nat((uint64_t{1} << 54) - 1), x8), 970 + 8 * a) <= 0;
    if (uy == 0)  // x^-8 <= 2^-1075
        return cmp_one(x8, 8 * a - 1075) >= 0;
    if (uy > bits(1.0 / 0.0)) return false;
    uint64_t Y = uy & ((uint64_t{1} << 52) - 1);
    long b = -1074;
    if (uy >> 52) {
        Y |= uint64_t{1} << 52;
        b = static_cast<long>(uy >> 52) - 1075;
    }
    // upper midpoint (2Y + 1) 2^(b-1): 1 < that times x^8
    if (cmp_one(mul(nat(2 * Y + 1), x8), b - 1 + 8 * a) <= 0) return false;
    // lower midpoint, a quarter unit below a power of two with a finer binade beneath
    if (Y == (uint64_t{1} << 52) && b > -1074)
        return cmp_one(mul(nat(4 * Y - 1), x8), b - 2 + 8 * a) < 0;
    return cmp_one(mul(nat(2 * Y - 1), x8), b - 1 + 8 * a) < 0;
}

// --- inputs ----------------------------------------------------------------

struct Gen {
    std::mt19937_64 g;
    explicit Gen(uint64_t seed) : g(seed) {}
    uint64_t u() { return g(); }
    double unit() { return static_cast<double>(g() >> 11) * 0x1p-53; }  // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    double any() { return from_bits(g()); }  // every double, NaN and Inf included
    // 1 + d or d for a random d = +-m 2^-k, k in [1, 60]
    double small(double around)
    {
        const double m = 1.0 + unit();
        const int k = 1 + static_cast<int>(g() % 60);
        const double d = (g() & 1 ? m : -m) * from_bits(static_cast<uint64_t>(1023 - k) << 52);
        return around + d;
    }
};

double log_input(Gen& g, uint64_t i)
{
    switch (i % 5) {
    case 0: return from_bits(g.u() & 0x7FEFFFFFFFFFFFFFu);  // every positive finite double
    case 1: return from_bits(g.u() & 0x000FFFFFFFFFFFFFu);  // subnormals
    case 2: return g.small(1.0);                            // near 1
    case 3: return g.uniform(0.5, 2.0);
    default: return g.any();
    }
}

double exp_input(Gen& g, uint64_t i)
{
    switch (i % 6) {
    case 0: return g.uniform(-746.0, 710.0);        // the whole finite range
    case 1: return g.uniform(700.0, 709.8);         // near overflow
    case 2: return g.uniform(-745.2, -700.0);       // near underflow, subnormal results
    case 3: return g.small(0.0);                    // near 0
    case 4: return g.uniform(-2.0, 2.0);
    default: return g.any();
    }
}

double pow_input(Gen& g, uint64_t i)
{
    switch (i % 4) {
    case 0: return g.any();
    case 1: return g.uniform(0x1p126, 0x1p135);         // subnormal results
    case 2: return g.uniform(0x1p-129, 0x1p-127) * (g.u() & 1 ? 1 : -1);  // near overflow
    default: return g.uniform(0.25, 4.0);
    }
}

struct Tally {
    const char* name;
    uint64_t inputs = 0, differ = 0, declined = 0, declined_wrong = 0, alone = 0, alone_wrong = 0;
    uint64_t reference_differ = 0;  // pow only: LLVM's differences from the exact value
    bool paths = true;
    const char* reference = "against LLVM libc";
    void print() const
    {
        if (!paths) {
            std::printf("crmath %s checks: %" PRIu64 " inputs, %" PRIu64 " different from LLVM libc\n", name, inputs, differ);
            return;
        }
        std::printf("crmath %s checks: %" PRIu64 " inputs, %" PRIu64 " wrong; fast path declined %" PRIu64
                    " (%" PRIu64 " wrong after the accurate path); accurate path alone on %" PRIu64 ", %" PRIu64
                    " wrong (%s)",
                    name, inputs, differ, declined, declined_wrong, alone, alone_wrong, reference);
        if (reference_differ) std::printf("; LLVM libc misrounds %" PRIu64, reference_differ);
        std::printf("\n");
    }
    bool ok() const { return differ == 0 && declined_wrong == 0 && alone_wrong == 0; }
};

void report(const char* f, double x, double got, double want)
{
    static int shown = 0;
    if (shown++ < 20)
        std::printf("  %s(%a) = %a, expected %a\n", f, x, got, want);
}

// log or exp against LLVM libc, with its two paths on the inputs that take them.
struct PathFn {
    const char* name;
    const char* accurate_name;
    double (*ours)(double);
    double (*truth)(double);
    bool (*takes_paths)(double);
    bool (*fast)(double, double&);
    double (*accurate)(double);
};

const PathFn LOG{"log", "log_accurate", crmath::log, llvm::log, [](double x) { return x > 0.0 && x < 1.0 / 0.0; },
                 crmath::detail::log_fast, crmath::detail::log_accurate};

const PathFn LOG1P{"log1p", "log1p_accurate", crmath::log1p, llvm::log1p,
                   [](double x) { return x > -1.0 && x < 1.0 / 0.0 && 1.0 + x != 1.0; },
                   crmath::detail::log1p_fast, crmath::detail::log1p_accurate};

const PathFn EXPM1{"expm1", "expm1_accurate", crmath::expm1, llvm::expm1,
                   [](double x) {
                       using namespace crmath::tables;
                       return x >= -38.0 && x <= EXP_OVERFLOW && !(x > -TWO_M54 && x < TWO_M54);
                   },
                   crmath::detail::expm1_fast, crmath::detail::expm1_accurate};

const PathFn EXP{"exp", "exp_accurate", crmath::exp, llvm::exp,
                 [](double x) {
                     using namespace crmath::tables;
                     return x >= EXP_UNDERFLOW && x <= EXP_OVERFLOW && !(x > -TWO_M54 && x < TWO_M54);
                 },
                 crmath::detail::exp_fast, crmath::detail::exp_accurate};

void check(const PathFn& f, Tally& t, double x, bool alone)
{
    ++t.inputs;
    const double want = f.truth(x);
    const double got = f.ours(x);
    if (!same(got, want)) {
        ++t.differ;
        report(f.name, x, got, want);
    }
    if (!f.takes_paths(x)) return;
    double y;
    if (!f.fast(x, y)) {
        ++t.declined;
        if (!same(got, want)) ++t.declined_wrong;
    }
    if (alone) {
        ++t.alone;
        const double a = f.accurate(x);
        if (!same(a, want)) {
            ++t.alone_wrong;
            report(f.accurate_name, x, a, want);
        }
    }
}

void check_pow_neg8(Tally& t, double x, bool alone)
{
    ++t.inputs;
    const double got = crmath::pow_neg8(x);
    if (!pow_neg8_is_right(x, got)) {
        ++t.differ;
        report("pow_neg8", x, got, llvm::pow(x, -8.0));
    }
    if (!same(got, llvm::pow(x, -8.0))) ++t.reference_differ;  // ours is right, so LLVM's is not
    const uint64_t u = bits(x) & ~(uint64_t{1} << 63);
    if (u == 0 || u >= bits(1.0 / 0.0)) return;
    double y;
    // pow_neg8 sends |x| < 2^-128 to +Inf and |x| >= 2^135 to +0 before either path
    const bool tried = u >= bits(0x1p-128) && u < bits(0x1p135);
    if (tried && !crmath::detail::pow_neg8_fast(x, y)) {
        ++t.declined;
        if (!pow_neg8_is_right(x, got)) ++t.declined_wrong;
    }
    if (alone) {
        ++t.alone;
        const double a = crmath::detail::pow_neg8_exact(x);
        if (!pow_neg8_is_right(x, a)) {
            ++t.alone_wrong;
            report("pow_neg8_exact", x, a, got);
        }
    }
}

void check_pow_half(Tally& t, double x)
{
    ++t.inputs;
    const double want = llvm::pow(x, 0.5);
    const double got = crmath::pow_half(x);
    if (!same(got, want)) {
        ++t.differ;
        report("pow_half", x, got, want);
    }
}

double log1p_input(Gen& g, uint64_t i)
{
    switch (i % 5) {
    case 0: return g.small(0.0);             // near 0, both signs
    case 1: return g.uniform(-1.0, 1.0);
    case 2: return g.uniform(-1.0, -0.5);    // 1 + x exact, the logarithm large
    case 3: return from_bits(g.u() & 0x7FEFFFFFFFFFFFFFu);  // every positive finite double
    default: return g.any();
    }
}

double expm1_input(Gen& g, uint64_t i)
{
    switch (i % 5) {
    case 0: return g.small(0.0);             // near 0, both signs
    case 1: return g.uniform(-1.0, 1.0);     // 1 subtracted with cancellation
    case 2: return g.uniform(-40.0, 710.0);  // 2^k beside 1, up to overflow
    case 3: return g.uniform(-746.0, -1.0);
    default: return g.any();
    }
}

// The inputs of a hard-to-round cases file, one number a line; '#' starts a
// comment line.
template <class F>
void for_each_case(std::istream& in, F f)
{
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        char* end = nullptr;
        const double x = std::strtod(line.c_str(), &end);
        if (end != line.c_str()) f(x);
    }
}

int run_random(uint64_t count, uint64_t seed)
{
    Tally tl{"log"}, te{"exp"}, tp{"pow(x, -8)"}, th{"pow(x, 0.5)"};
    Tally t1{"log1p"}, t2{"expm1"};
    tp.reference = "against the exact value";
    th.paths = false;
    Gen g(seed);
    for (uint64_t i = 0; i < count; ++i) {
        const bool alone = (i & 7) == 0;
        check(LOG, tl, log_input(g, i), alone);
        check(EXP, te, exp_input(g, i), alone);
        check_pow_neg8(tp, pow_input(g, i), alone);
        check_pow_half(th, i & 1 ? g.any() : g.uniform(0.0, 4.0));
        check(LOG1P, t1, log1p_input(g, i), alone);
        check(EXPM1, t2, expm1_input(g, i), alone);
    }
    tl.print();
    te.print();
    tp.print();
    th.print();
    t1.print();
    t2.print();
    return tl.ok() && te.ok() && tp.ok() && th.ok() && t1.ok() && t2.ok() ? 0 : 1;
}

// The same random inputs as run_random, and the hard cases, against the C
// library this program runs with.
int run_libc(uint64_t count, const char* hard)
{
    uint64_t differ[4] = {0, 0, 0, 0};
    auto note = [&](int f, const char* name, double x, double ours, double libc) {
        if (same(ours, libc)) return;
        ++differ[f];
        std::printf("%s %a ours %a libc %a\n", name, x, ours, libc);
    };
    Gen g(1);
    for (uint64_t i = 0; i < count; ++i) {
        const double a = log_input(g, i), b = exp_input(g, i), c = pow_input(g, i);
        const double d = i & 1 ? g.any() : g.uniform(0.0, 4.0);
        note(0, "log", a, crmath::log(a), std::log(a));
        note(1, "exp", b, crmath::exp(b), std::exp(b));
        note(2, "pow-8", c, crmath::pow_neg8(c), std::pow(c, -8.0));
        note(3, "pow0.5", d, crmath::pow_half(d), std::pow(d, 0.5));
    }
    uint64_t hard_inputs = 0;
    if (hard) {
        std::ifstream in(hard);
        for_each_case(in, [&](double x) {
            ++hard_inputs;
            note(0, "log", x, crmath::log(x), std::log(x));
        });
    }
    std::printf("C library differs: log %" PRIu64 ", exp %" PRIu64 ", pow(x, -8) %" PRIu64 ", pow(x, 0.5) %" PRIu64
                " (%" PRIu64 " random inputs each, %" PRIu64 " hard cases of log)\n",
                differ[0], differ[1], differ[2], differ[3], count, hard_inputs);
    return 0;
}

int run_hard(const char* path)
{
    std::ifstream in(path);
    if (!in) {
        // The cases are public data kept outside the repository; a checkout
        // without them beside it cannot run this check, and says so.
        std::printf("hard-to-round cases: %s not found; skipped (set NUMTBX_TESTDATA)\n", path);
        return 77;
    }
    Tally t{"log hard-to-round"};
    for_each_case(in, [&](double x) { check(LOG, t, x, true); });
    t.print();
    return t.ok() && t.inputs > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "random")
        return run_random(std::strtoull(argv[2], nullptr, 10), argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    if (argc == 3 && std::string(argv[1]) == "hard") return run_hard(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "libc")
        return run_libc(std::strtoull(argv[2], nullptr, 10), argc > 3 ? argv[3] : nullptr);
    std::fprintf(stderr, "usage: crmath_check random COUNT [SEED] | hard FILE | libc COUNT [FILE]\n");
    return 2;
}
