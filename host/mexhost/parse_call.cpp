#include "eval.h"
#include "parse.h"

namespace mexhost {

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
    Evaluator eval(none, nullptr);
    try {
        for (const Expr& a : st.value.args) pc.inputs.push_back(eval.value(a).take());
    } catch (const EvalError& e) {
        SyntaxError s{e.message, 1, 1, e.at};
        line_and_column(text, e.at, s.line, s.column);
        // Faults of a value the reader accepted but that cannot be made.
        if (e.host_fault) s.message = "cannot make the value: " + e.message;
        throw s;
    }
    return pc;
}

}  // namespace mexhost
