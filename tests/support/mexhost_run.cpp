/*
 * Runs scripts, evaluates the literal arguments of a single call and renders values, all in memory
 * so that a test can compare the text. What the session and the writers print goes to a Captured
 * stream, which is read once the writer is finished. A syntax error becomes a test failure in
 * run_script, but literal_call throws it to its caller.
 */
#include "mexhost_run.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "eval.h"

namespace support {

namespace {

// Text written to a stream, captured in memory.
class Captured {
public:
    Captured() : stream_(open_memstream(&text_, &size_)) {}
    ~Captured()
    {
        if (stream_) std::fclose(stream_);
        // The buffer of open_memstream belongs to the caller and outlives the stream, so it is
        // freed here whether or not take() has closed the stream.
        std::free(text_);
    }
    std::FILE* stream() const { return stream_; }
    std::string take()
    {
        // text_ and size_ are only up to date after a flush or close, so the close comes first.
        // Clearing stream_ keeps the destructor from closing it again; take() may therefore be
        // called only once.
        std::fclose(stream_);
        stream_ = nullptr;
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    // Declared last because members are initialised in order: the initialisers of text_ and size_
    // must not run after open_memstream has been given their addresses.
    std::FILE* stream_;
};

}  // namespace

Ran run_script(standin::Loader& loader, const std::string& text, const mexhost::SessionOptions& options,
               const std::string& name)
{
    Ran r;
    Captured out, err;
    mexhost::Source source{name, text, {}};
    try {
        source.statements = mexhost::read_script(text);
        mexhost::Session session(loader, options, r.vars, out.stream(), err.stream());
        // When either the reader or the session throws a SyntaxError, this assignment is not
        // reached and status stays -1.
        r.status = session.run(source);
    } catch (const mexhost::SyntaxError& e) {
        ADD_FAILURE() << text << ": syntax error at " << e.line << ":" << e.column << ": " << e.message;
    }
    r.out = out.take();
    r.err = err.take();
    return r;
}

// The pointers are borrowed from inputs, so they are valid only while this LiteralCall keeps its
// arrays.
std::vector<const mxArray*> LiteralCall::input_pointers() const
{
    std::vector<const mxArray*> out;
    for (const standin::ArrayPtr& a : inputs) out.push_back(a.get());
    return out;
}

LiteralCall literal_call(const std::string& text)
{
    auto fault = [&](const std::string& message, size_t at) {
        mexhost::SyntaxError s{message, 1, 1, at};
        mexhost::line_and_column(text, at, s.line, s.column);
        return s;
    };
    std::vector<mexhost::Statement> statements = mexhost::read_script(text);
    if (statements.size() != 1 || statements[0].value.kind != mexhost::Expr::Kind::Name)
        throw fault("expected a function name", statements.empty() ? 0 : statements[0].value.at);
    mexhost::Statement& st = statements[0];
    LiteralCall call;
    call.outputs = st.outputs;
    call.function = st.value.name;
    const mexhost::Variables none;
    // With no variables and a callback that runs nothing, a name inside the arguments yields only
    // this message.
    mexhost::Evaluator eval(none, [](const std::string& name, int, const std::vector<const mxArray*>&) {
        standin::CallOutcome o;
        o.message = "unknown name '" + name + "': only literal values can be given";
        return o;
    });
    try {
        for (const mexhost::Expr& a : st.value.args) call.inputs.push_back(eval.value(a).take());
    } catch (const mexhost::EvalError& e) {
        throw fault(e.message, e.at);
    }
    return call;
}

std::string shown(const std::string& name, const mxArray* a, mexhost::Format format)
{
    Captured text;
    {
        // The inner block destroys the Sink before take() closes the stream it writes to.
        mexhost::Sink out(text.stream());
        mexhost::show_value(out, name, a, format);
    }
    return text.take();
}

std::string json_of(const standin::CallOutcome& outcome)
{
    Captured text;
    {
        mexhost::Sink out(text.stream());
        if (!outcome.ok) {
            mexhost::json_error(out, outcome.message, outcome.identifier, nullptr);
        } else {
            std::vector<const mxArray*> outputs;
            for (const standin::ArrayPtr& a : outcome.outputs) outputs.push_back(a.get());
            mexhost::json_outputs(out, outputs, nullptr);
        }
    }
    return text.take();
}

}  // namespace support
