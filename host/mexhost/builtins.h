// mexhost's own functions and constants, as one table of names and
// handlers (builtins.cpp): each gives one value, and a function that can
// give several outputs ([m, n] = size(x)) has a handler for that too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "eval.h"

namespace mexhost {

// A call of one of mexhost's own functions: its name, its place, its inputs
// made and where each of them is, the outputs asked for, and the evaluator
// that runs it, with its record of the expression being made (a fault the
// host reports while an array is made is placed there).
struct BuiltinCall {
    const std::string& name;
    size_t at;
    std::vector<Value>& args;
    std::vector<size_t>& places;
    size_t nlhs;
    Evaluator& ev;
    size_t& where;
};

struct Builtin {
    const char* name;
    Value (*run)(BuiltinCall& call);
    bool gives_value = true;  // false: a statement of its own, with no output (writematrix)
    // The form with several outputs, for a call with `several_inputs` inputs
    // and two outputs or more: one array for each output asked for.
    std::vector<standin::ArrayPtr> (*run_several)(BuiltinCall& call) = nullptr;
    size_t several_inputs = 0;
};

// The entry of one of mexhost's own functions, or null.
const Builtin* builtin(const std::string& name);

}  // namespace mexhost
