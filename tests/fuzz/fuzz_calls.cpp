// libFuzzer harness: each input's bytes choose one call of a plug-in, which
// is run and checked against the model (see calls.h).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "calls.h"

namespace {

fuzz::Tally tally;
const auto start = std::chrono::steady_clock::now();

void summary()
{
    std::printf("libFuzzer harness: ");
    fuzz::print_summary(tally, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept for the whole run; never freed, as the run ends with the process.
    static standin::Loader* loader = [] {
        standin::set_memory_limit(fuzz::MEMORY_LIMIT);
        std::atexit(summary);
        return new standin::Loader({NUMTBX_TOOLBOX_DIR});
    }();
    fuzz::ByteChoices choices(data, size);
    const fuzz::Call call = fuzz::make_call(choices);
    fuzz::run_and_check(*loader, call, tally);
    return 0;
}
