#include "session.h"

#include <new>

#include "isolate.h"

namespace mexhost {

namespace {

// A plug-in call that ended in an error, inside an expression or as a
// statement.
struct CallFailed {
    std::string function;
    standin::CallOutcome outcome;
    size_t at;
};

// An error of the statement itself: a value that cannot be made.
struct StatementFailed {
    std::string message;
    size_t at;
};

bool is_plugin_call(const Expr& e, const Variables& vars)
{
    return e.kind == Expr::Kind::Name && !vars.count(e.name) && !Evaluator::is_own_function(e.name);
}

}  // namespace

std::string place_of(const Source& source, size_t offset)
{
    size_t line, column;
    line_and_column(source.text, offset, line, column);
    if (!source.name.empty())
        return (source.name == "-" ? std::string("standard input") : source.name) + ":" + std::to_string(line) + ":" +
               std::to_string(column);
    if (line == 1) return "column " + std::to_string(column);
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

standin::CallOutcome Session::call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs)
{
    if (options_.isolate) return isolated_call(loader_, name, nlhs, inputs);
    return loader_.call(name, nlhs, inputs);
}

void Session::show(const std::string& name, const mxArray* a)
{
    Sink out(out_);
    show_value(out, name, a, options_.format);
}

void Session::error_text(const std::string& text)
{
    std::fflush(out_);
    std::fwrite(text.data(), 1, text.size(), err_);
    std::fflush(err_);
}

void Session::statement(const Statement& st)
{
    const Expr& e = st.value;
    Evaluator eval(vars_, [this](const std::string& name, const std::vector<const mxArray*>& inputs, size_t at) {
        standin::CallOutcome o = call(name, 1, inputs);
        if (!o.ok) throw CallFailed{name, std::move(o), at};
        return std::move(o.outputs[0]);
    });
    auto value = [&](const Expr& x) {
        try {
            return eval.value(x);
        } catch (const EvalError& err) {
            throw StatementFailed{err.message, err.at};
        }
    };

    if (is_plugin_call(e, vars_)) {
        std::vector<Value> args;
        std::vector<const mxArray*> inputs;
        for (const Expr& a : e.args) {
            args.push_back(value(a));
            inputs.push_back(args.back().get());
        }
        const int nlhs = static_cast<int>(st.outputs.size());
        standin::CallOutcome outcome = call(e.name, nlhs, inputs);
        if (!outcome.ok) throw CallFailed{e.name, std::move(outcome), e.at};
        args.clear();
        if (options_.json && !st.quiet) {
            const ArrayCounts counts{outcome.arrays_created, outcome.arrays_leaked};
            std::vector<const mxArray*> outputs;
            for (const standin::ArrayPtr& a : outcome.outputs) outputs.push_back(a.get());
            Sink out(out_);
            json_outputs(out, outputs, &counts);
            out.put('\n');
        }
        if (nlhs == 0) {
            if (outcome.outputs[0]) {
                vars_["ans"] = std::move(outcome.outputs[0]);
                if (!st.quiet && !options_.json) show("ans", vars_["ans"].get());
            }
            return;
        }
        for (size_t k = 0; k < st.outputs.size(); ++k) {
            if (st.outputs[k] == "~") continue;
            standin::ArrayPtr& slot = vars_[st.outputs[k]];
            slot = std::move(outcome.outputs[k]);
            if (!st.quiet && !options_.json) show(st.outputs[k], slot.get());
        }
        return;
    }

    // A variable alone is shown under its own name, and stays as it is.
    if (st.outputs.empty() && e.kind == Expr::Kind::Name && !e.called && vars_.count(e.name)) {
        const mxArray* a = vars_[e.name].get();
        if (st.quiet) return;
        if (options_.json) {
            Sink out(out_);
            json_outputs(out, {a}, nullptr);
            out.put('\n');
        } else {
            show(e.name, a);
        }
        return;
    }

    std::vector<standin::ArrayPtr> made;
    std::vector<std::string> names = st.outputs;
    if (st.outputs.size() > 1) {
        try {
            made = eval.outputs(e, st.outputs.size());
        } catch (const EvalError& err) {
            throw StatementFailed{err.message, err.at};
        }
    } else {
        made.push_back(value(e).take());
        if (names.empty()) names.push_back("ans");
    }
    // Shown before they are stored: "[a, a] = ..." stores twice, and the
    // later value wins, but both are shown.
    if (!st.quiet) {
        std::vector<const mxArray*> shown;
        for (const standin::ArrayPtr& a : made) shown.push_back(a.get());
        if (options_.json) {
            Sink out(out_);
            json_outputs(out, shown, nullptr);
            out.put('\n');
        } else {
            for (size_t k = 0; k < names.size(); ++k)
                if (names[k] != "~") show(names[k], shown[k]);
        }
    }
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] != "~") vars_[names[k]] = std::move(made[k]);
}

int Session::run(const Source& source)
{
    int status = 0;
    for (const Statement& st : source.statements) {
        std::string message, identifier, text;
        ArrayCounts counts;
        bool with_counts = false;
        try {
            statement(st);
            std::fflush(out_);
            continue;
        } catch (const CallFailed& f) {
            const standin::CallOutcome& o = f.outcome;
            message = o.message;
            identifier = o.identifier;
            counts = ArrayCounts{o.arrays_created, o.arrays_leaked};
            with_counts = true;
            // A function that is not there is reported without "Error using",
            // as the host does.
            if (o.identifier == "mexhost:undefinedFunction") {
                text = o.message + "\n";
            } else {
                text = "Error using " + f.function + "\n" + o.message + "\n";
                if (!o.identifier.empty()) text += "(identifier: " + o.identifier + ")\n";
            }
            if (!source.name.empty()) text += "Error in " + place_of(source, f.at) + "\n";
        } catch (const StatementFailed& f) {
            message = f.message;
            text = "Error at " + place_of(source, f.at) + ": " + f.message + "\n";
        } catch (const std::bad_alloc&) {
            message = "Out of memory.";
            identifier = "mexhost:outOfMemory";
            text = "Error at " + place_of(source, st.at) + ": Out of memory.\n";
        } catch (const standin::ErrorExit& x) {
            message = x.message();
            identifier = x.identifier();
            text = "Error at " + place_of(source, st.at) + ": " + x.message() + "\n";
        }
        status = 1;
        try {
            if (options_.json) {
                Sink out(out_);
                json_error(out, message, identifier, with_counts ? &counts : nullptr);
                out.put('\n');
            }
        } catch (const std::bad_alloc&) {
        }
        error_text(text);
        if (!options_.keep_going) break;
    }
    std::fflush(out_);
    return status;
}

}  // namespace mexhost
