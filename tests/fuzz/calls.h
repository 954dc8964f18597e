// Random calls of every plug-in through the loader, a small model of what
// each call must give, and the checks made after every call. Shared by the
// libFuzzer harness (choices read from the fuzzer's bytes) and the random
// driver (choices from a seeded generator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mexloader.h"

namespace fuzz {

// Where the choices come from. below(n) is in [0, n); n > 0.
class Choices {
public:
    virtual ~Choices() = default;
    virtual uint64_t below(uint64_t n) = 0;
    virtual uint64_t word() = 0;
};

// Choices from bytes; once they run out every choice is 0.
class ByteChoices : public Choices {
public:
    ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t below(uint64_t n) override;
    uint64_t word() override;

private:
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Choices from a seeded generator (splitmix64): the same seed, the same calls.
class SeededChoices : public Choices {
public:
    explicit SeededChoices(uint64_t seed) : state_(seed) {}
    uint64_t below(uint64_t n) override { return word() % n; }
    uint64_t word() override;

private:
    uint64_t state_;
};

struct Call {
    std::string name;
    int nlhs = 1;
    std::vector<standin::ArrayPtr> inputs;
};

Call make_call(Choices& c);
std::string describe(const Call& call);

// What the runs saw, for the summary.
struct Tally {
    uint64_t calls = 0;
    std::map<std::string, uint64_t> outcomes;      // "ok", an identifier, or a message
    std::map<std::string, uint64_t> input_classes;  // class of every input passed
    std::map<std::string, uint64_t> plugins;
};

// Runs the call twice and checks it against the model: the outcome and the
// outputs, no array left alive, no input changed, the same outcome both
// times. On a fault prints what happened and aborts.
void run_and_check(standin::Loader& loader, const Call& call, Tally& tally);

// The memory limit the runs use: small enough that a large base meets it at
// once, large enough for every row the model builds.
constexpr size_t MEMORY_LIMIT = size_t{256} << 20;

void print_summary(const Tally& tally, double seconds);

}  // namespace fuzz
