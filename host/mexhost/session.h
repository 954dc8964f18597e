// Runs the statements of mexhost's scripts and calls: values into
// variables, plug-in calls through the loader, each shown statement on
// standard output (the host's display or JSON) and each error on standard
// error.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "eval.h"
#include "mexloader.h"
#include "show.h"
#include "syntax.h"

namespace mexhost {

// One text to run: a script file, standard input or a CALL argument.
struct Source {
    std::string name;  // the file as given, "-" for standard input, empty for a CALL argument
    std::string text;
    std::vector<Statement> statements;
};

struct SessionOptions {
    Format format = Format::Short;
    bool json = false;
    bool keep_going = false;  // run the rest of a script after an error
    bool isolate = false;     // each plug-in call in a child process
};

// The variables live in a workspace that the caller owns and lends for the
// session's life.
class Session {
public:
    Session(standin::Loader& loader, SessionOptions options, Variables& workspace, std::FILE* out, std::FILE* err)
        : loader_(loader), options_(options), vars_(workspace), out_(out), err_(err)
    {
    }

    // Runs the source's statements in order, up to its first error unless
    // told to keep going. Returns 0, or 1 when a statement ended in error.
    int run(const Source& source);

private:
    // What one statement shows: each array under its name ("~" and empty
    // slots not shown), a plug-in call's counts, or the error it ended in.
    struct Report {
        std::vector<std::string> names;
        std::vector<const mxArray*> values;
        const EvalError* error = nullptr;
        bool counted = false;
        ArrayCounts counts = {};
    };

    standin::Loader& loader_;
    SessionOptions options_;
    Variables& vars_;
    std::FILE* out_;
    std::FILE* err_;

    standin::CallOutcome call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs);
    void statement(const Source& source, const Statement& st);
    // The one place a statement's outcome is written: the display or JSON on
    // standard output, an error's text on standard error.
    void report(const Source& source, const Report& r);
};

// Where an offset of a source is, for messages: "FILE:LINE:COLUMN", or
// "column C" ("line L, column C") in a CALL argument.
std::string place_of(const Source& source, size_t offset);

}  // namespace mexhost
