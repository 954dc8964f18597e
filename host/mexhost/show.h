// How mexhost shows values and outcomes: the host's display of a variable,
// or one JSON document per statement. Both are written in pieces as they
// are made, so that showing an array costs little beyond the array.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "standin.h"

namespace mexhost {

enum class Format { Short, Long, Hex };

// Where shown text goes: a stream, written whenever a block is full.
class Sink {
public:
    explicit Sink(std::FILE* stream) : stream_(stream) {}
    ~Sink() { flush(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void put(std::string_view s)
    {
        buffer_.append(s);
        if (buffer_.size() >= BLOCK) flush();
    }
    void put(char c)
    {
        buffer_ += c;
        if (buffer_.size() >= BLOCK) flush();
    }
    void flush();

private:
    static constexpr size_t BLOCK = 1 << 16;
    std::FILE* stream_ = nullptr;
    std::string buffer_;
};

// "NAME =" and the value, as the host shows a variable.
void show_value(Sink& out, const std::string& name, const mxArray* a, Format format);

// What a call made beside its outputs, for the JSON document.
struct ArrayCounts {
    size_t created = 0;
    size_t leaked = 0;  // left unreachable from the outputs
};

// {"outputs": [...], "error": null} with the arrays given (empty slots
// left out), or {"outputs": [], "error": {...}}; with counts, their fields
// follow. One line with no line break at the end.
void json_outputs(Sink& out, const std::vector<const mxArray*>& outputs, const ArrayCounts* counts);
void json_error(Sink& out, const std::string& message, const std::string& identifier, const ArrayCounts* counts);

}  // namespace mexhost
