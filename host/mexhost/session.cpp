/*
 * Runs parsed statements in order against a borrowed workspace and writes what came of them. The
 * run loop hands a statement to the evaluator, which calls back into the session for plug-in
 * functions; the resulting arrays are reported first and moved into the variables after. A failure
 * reaches the run loop as an exception, becomes an EvalError there and goes out through the same
 * report as the results do.
 */
#include "session.h"

#include <new>

#include "isolate.h"

namespace mexhost {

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

void Session::report(const Source& source, const Report& r)
{
    Sink out(out_);
    if (!r.error) {
        if (options_.json) {
            json_outputs(out, r.values, r.counted ? &r.counts : nullptr);
            out.put('\n');
            return;
        }
        for (size_t k = 0; k < r.names.size(); ++k)
            if (r.names[k] != "~" && r.values[k]) show_value(out, r.names[k], r.values[k], options_.format);
        return;
    }
    const EvalError& e = *r.error;
    const bool call = !e.function.empty();
    // With JSON on, an error is written twice: as an object on standard output here, and as text
    // on standard error below.
    if (options_.json) {
        json_error(out, e.message, e.identifier, call ? &e.counts : nullptr);
        out.put('\n');
    }
    // Output already made has to leave the buffers before the error text is written, or the two
    // could appear out of order on a shared terminal.
    out.flush();
    std::fflush(out_);
    std::string text;
    if (!call) {
        text = "Error at " + place_of(source, e.at) + ": " + e.message + "\n";
        if (!e.identifier.empty()) text += "(identifier: " + e.identifier + ")\n";
    } else {
        // A function that is not there is reported without "Error using",
        // as the host does.
        if (e.identifier == "mexhost:undefinedFunction") {
            text = e.message + "\n";
        } else {
            text = "Error using " + e.function + "\n" + e.message + "\n";
            if (!e.identifier.empty()) text += "(identifier: " + e.identifier + ")\n";
        }
        if (!source.name.empty()) text += "Error in " + place_of(source, e.at) + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), err_);
    std::fflush(err_);
}

void Session::statement(const Source& source, const Statement& st)
{
    const Expr& e = st.value;
    // A variable alone is shown under its own name, and stays as it is.
    if (st.outputs.empty() && e.kind == Expr::Kind::Name && !e.called && vars_.count(e.name)) {
        // The count above has found the name, so this lookup adds no empty variable.
        if (!st.quiet) report(source, Report{{e.name}, {vars_[e.name].get()}});
        return;
    }
    Evaluator eval(vars_, [this](const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs) {
        return call(name, nlhs, inputs);
    });
    // A bare expression asks for 0 outputs, yet the slot for ans is read below: the result must
    // hold one slot per name, null when nothing came back.
    Outputs made = eval.outputs(e, static_cast<int>(st.outputs.size()));
    std::vector<std::string> names = st.outputs;
    if (names.empty()) names.push_back("ans");
    // Shown before they are stored: "[a, a] = ..." stores twice, and the
    // later value wins, but both are shown.
    if (!st.quiet) {
        Report r{names, {}};
        // The report borrows these pointers, which is why it must be finished before the arrays
        // are moved out below.
        for (const standin::ArrayPtr& a : made.arrays) r.values.push_back(a.get());
        r.counted = made.from_call;
        r.counts = made.counts;
        report(source, r);
    }
    // A bare call that returned nothing leaves ans as it was.
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] != "~" && made.arrays[k]) vars_[names[k]] = std::move(made.arrays[k]);
}

int Session::run(const Source& source)
{
    int status = 0;
    for (const Statement& st : source.statements) {
        // Declared outside the try, as the report made after the handlers points to it.
        EvalError failed;
        try {
            statement(source, st);
            std::fflush(out_);
            continue;
        } catch (const EvalError& e) {
            failed = e;
        } catch (const std::bad_alloc&) {
            // This exception and the next carry no offset, so the start of the statement stands
            // for the place.
            failed = EvalError("Out of memory.", st.at, "mexhost:outOfMemory");
        } catch (const standin::ErrorExit& x) {
            failed = EvalError(x.message(), st.at, x.identifier());
        }
        status = 1;
        // Building the report can run out of memory too; status is already 1 by then, so the
        // caller still learns of the failure.
        try {
            report(source, Report{{}, {}, &failed});
        } catch (const std::bad_alloc&) {
        }
        if (!options_.keep_going) break;
    }
    std::fflush(out_);
    return status;
}

}  // namespace mexhost
