// The evaluator: makes the arrays that the reader's expressions stand for,
// with the host's rules for classes, concatenation, ranges, transposes and
// subscripts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "standin.h"
#include "syntax.h"

namespace mexhost {

// A value that cannot be made: the message and where its expression starts.
struct EvalError {
    std::string message;
    size_t at;
    bool host_fault = false;  // the host could not make it (out of memory)
};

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

// Runs a plug-in for one output. Whatever it throws passes through the
// evaluator unchanged.
using PluginCall =
    std::function<standin::ArrayPtr(const std::string& name, const std::vector<const mxArray*>& inputs, size_t at)>;

class Evaluator {
public:
    // Without `call`, only literals and mexhost's own functions can be used.
    Evaluator(const Variables& variables, PluginCall call) : vars_(variables), call_(std::move(call)) {}

    // Throws EvalError.
    Value value(const Expr& e);
    // The outputs of a statement "[a, b] = EXPR" whose EXPR is not a
    // plug-in call; throws EvalError.
    std::vector<standin::ArrayPtr> outputs(const Expr& e, size_t count);

    // One of mexhost's own functions or constants (which a variable of the
    // same name hides).
    static bool is_own_function(const std::string& name);

private:
    const Variables& vars_;
    PluginCall call_;
    size_t where_ = 0;            // the expression being made, for a fault the host reports
    std::vector<size_t> ends_;    // what 'end' stands for in the open subscripts

    Value eval(const Expr& e);
    [[noreturn]] void fail(size_t at, const std::string& message) const { throw EvalError{message, at}; }

    Value named(const Expr& e);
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
    Value convert(Value v, mxClassID to, size_t at);
    Value to_double_class(const mxArray* a);
    void check_operand(const mxArray* a, const char* what, size_t at);
    size_t dimension(const mxArray* v, size_t at, const std::string& fn);
    void dimensions(std::vector<Value>& args, std::vector<size_t>& places, const std::string& fn, size_t at, size_t& m,
                    size_t& n, mxClassID* cls);
    Value complex_value(std::vector<Value>& args, std::vector<size_t>& places, size_t at);
    std::string file_name(std::vector<Value>& args, std::vector<size_t>& places, const std::string& fn, size_t at);
};

}  // namespace mexhost
