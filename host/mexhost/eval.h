// The evaluator: makes the arrays that the reader's expressions stand for,
// with the host's rules for classes, concatenation, ranges, transposes and
// subscripts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "call_outcome.h"
#include "show.h"
#include "standin.h"
#include "syntax.h"

namespace mexhost {

// Why a statement ended in an error, as its report needs it: a value that
// cannot be made, or the outcome of a plug-in call that failed (function
// set, the call's counts with it). `at` is where its expression starts.
struct EvalError {
    EvalError() = default;
    EvalError(std::string message, size_t at, std::string identifier = "")
        : message(std::move(message)), at(at), identifier(std::move(identifier))
    {
    }

    std::string message;
    size_t at = 0;
    std::string identifier;
    std::string function;  // the plug-in whose call failed; empty for a value
    ArrayCounts counts = {};
};

// Ends the statement with an error at `at`.
[[noreturn]] inline void fail(size_t at, const std::string& message, const std::string& identifier = "")
{
    throw EvalError(message, at, identifier);
}

// The array an expression stands for: one of its own, or one that a
// variable holds and lends.
class Value {
public:
    Value() = default;
    explicit Value(standin::ArrayPtr a) : own_(std::move(a)), ref_(own_.get()) {}
    static Value borrowed(const mxArray* a)
    {
        Value v;
        v.ref_ = a;
        return v;
    }
    const mxArray* get() const { return ref_; }
    bool owned() const { return own_ != nullptr; }
    // The array itself, copied first when it is lent.
    standin::ArrayPtr take();

private:
    standin::ArrayPtr own_;
    const mxArray* ref_ = nullptr;
};

using Variables = std::map<std::string, standin::ArrayPtr>;

// Runs a plug-in with nlhs outputs asked for (0 for a bare statement) and
// gives back the loader's outcome, in the process or in a child.
using PluginCall = std::function<standin::CallOutcome(const std::string& name, int nlhs,
                                                      const std::vector<const mxArray*>& inputs)>;

// What a statement's expression gave: one array for a value, a plug-in's
// output slots (max(1, nlhs), the first empty when a bare call returned
// nothing), and for a plug-in call the arrays it created and left behind.
struct Outputs {
    std::vector<standin::ArrayPtr> arrays;
    bool from_call = false;
    ArrayCounts counts = {};
};

// Recognises and runs every call: a plug-in call, at the top of a statement
// or inside an expression, goes to `call` with its number of outputs.
class Evaluator {
public:
    Evaluator(const Variables& variables, PluginCall call) : vars_(variables), call_(std::move(call)) {}

    // The value of an expression. Throws EvalError.
    Value value(const Expr& e);
    // The outputs of a statement with `nlhs` names on the left (0 for a bare
    // expression). Throws EvalError.
    Outputs outputs(const Expr& e, int nlhs);

    // One of mexhost's own functions or constants (which a variable of the
    // same name hides).
    static bool is_own_function(const std::string& name);

    // v as class `to`, by the host's rules (the casts double(x), int8(x),
    // ...). Throws EvalError, at `at`.
    Value convert(Value v, mxClassID to, size_t at);

private:
    const Variables& vars_;
    PluginCall call_;
    size_t where_ = 0;            // the expression being made, for a fault the host reports
    std::vector<size_t> ends_;    // what 'end' stands for in the open subscripts

    Value eval(const Expr& e);

    Value named(const Expr& e);
    bool is_plugin_call(const Expr& e) const;
    standin::CallOutcome plugin_call(const Expr& e, int nlhs);
    template <class F>
    auto guarded(F&& f) -> decltype(f());
    void inputs(const Expr& e, std::vector<Value>& args, std::vector<size_t>& places);
    Value own_function(const Expr& e, std::vector<Value>& args, std::vector<size_t>& places);
    Value subscripted(const Expr& e, const mxArray* v);
    Value matrix(const Expr& e);
    Value cell(const Expr& e);
    Value sum(const Expr& e);
    Value range(const Expr& e);
    Value transpose(Value v, bool conjugate, size_t at);
    Value concatenate(std::vector<Value>& parts, std::vector<size_t>& places, bool horizontal);
    Value arithmetic(char op, Value a, Value b, size_t at);
    Value negate(Value v, size_t at);
    Value to_double_class(const mxArray* a);
    void check_operand(const mxArray* a, const char* what, size_t at);
};

}  // namespace mexhost
