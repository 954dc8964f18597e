// The random driver: calls of every plug-in from a seeded generator, each
// checked against the model (see calls.h). The same seed gives the same
// calls; a fault prints the call and aborts.
//
//   random_calls [--seed N] [--seconds S | --calls N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calls.h"

int main(int argc, char** argv)
{
    uint64_t seed = 1, calls = 0;
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--seconds")) seconds = std::strtod(argv[i + 1], nullptr);
        else if (!std::strcmp(argv[i], "--calls")) calls = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: random_calls [--seed N] [--seconds S | --calls N]\n");
            return 2;
        }
    }
    standin::set_memory_limit(fuzz::MEMORY_LIMIT);
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    fuzz::SeededChoices choices(seed);
    fuzz::Tally tally;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    for (uint64_t n = 0; calls ? n < calls : elapsed() < seconds; ++n) {
        const fuzz::Call call = fuzz::make_call(choices);
        fuzz::run_and_check(loader, call, tally);
    }
    std::printf("random driver, seed %llu: ", static_cast<unsigned long long>(seed));
    fuzz::print_summary(tally, elapsed());
    return 0;
}
