// mexhost's reader and session driven from a test, as the mexhost command
// drives them: a script run with its output captured, and the literal
// arguments of one call made into arrays.
#pragma once

#include <string>
#include <vector>

#include "mexloader.h"
#include "session.h"
#include "show.h"

namespace support {

struct Ran {
    int status = -1;
    std::string out, err;
    mexhost::Variables vars;  // what the script left in its workspace
};

// Runs `text` in a session of its own on `loader`, as the script file `name`
// (a CALL argument when `name` is empty). A syntax error fails the current
// test.
Ran run_script(standin::Loader& loader, const std::string& text, const mexhost::SessionOptions& options,
               const std::string& name = "t.m");

// One statement "[a, b] = f(ARGS)" read by the script reader, with each of
// ARGS made by the evaluator; a call inside ARGS is refused. A fault of the
// reader or of a value is thrown as a SyntaxError at its place.
struct LiteralCall {
    std::vector<std::string> outputs;  // names on the left; none for a bare call
    std::string function;
    std::vector<standin::ArrayPtr> inputs;

    int nlhs() const { return static_cast<int>(outputs.size()); }
    std::vector<const mxArray*> input_pointers() const;
};
LiteralCall literal_call(const std::string& text);

// What mexhost writes for a value: the display under `name`, or the JSON
// document of these outputs (or of an error).
std::string shown(const std::string& name, const mxArray* a, mexhost::Format format);
std::string json_of(const standin::CallOutcome& outcome);

}  // namespace support
