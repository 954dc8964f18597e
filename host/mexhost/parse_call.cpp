/*
 * Evaluates a call's arguments in order, with no variables and a callback that answers names with
 * an error message, and rethrows evaluation failures as SyntaxError.
 */
#include "eval.h"
#include "parse.h"

namespace mexhost {

// The pointers are borrowed from inputs, so they must not outlive this ParsedCall or a change to
// its inputs.
std::vector<const mxArray*> ParsedCall::input_pointers() const
{
    std::vector<const mxArray*> out;
    out.reserve(inputs.size());
    for (const standin::ArrayPtr& a : inputs) out.push_back(a.get());
    return out;
}

ParsedCall parse_call(const std::string& text)
{
    Statement st = read_call(text);
    ParsedCall pc;
    pc.outputs = std::move(st.outputs);
    pc.function = st.value.name;
    const Variables none;
    Evaluator eval(none, [](const std::string& name, int, const std::vector<const mxArray*>&) {
        standin::CallOutcome o;
        o.message = "unknown name '" + name + "': only literal values can be given";
        return o;
    });
    try {
        for (const Expr& a : st.value.args) pc.inputs.push_back(eval.value(a).take());
    } catch (const EvalError& e) {
        // Line and column start at 1, 1 until worked out from e.at.
        SyntaxError s{e.message, 1, 1, e.at};
        line_and_column(text, e.at, s.line, s.column);
        throw s;
    }
    return pc;
}

}  // namespace mexhost
