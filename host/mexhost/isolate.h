// Plug-in calls in a child process, so that one that crashes ends only its
// own call: the crash comes back as the call's error, identifier
// mexhost:crashed, with the signal or exception code.
#pragma once

#include <string>
#include <vector>

#include "mexloader.h"

namespace mexhost {

standin::CallOutcome isolated_call(standin::Loader& loader, const std::string& name, int nlhs,
                                  const std::vector<const mxArray*>& inputs);

// An outcome (or a list of arrays) as bytes and back, for the pipe between
// the two processes. Reading returns false on bytes that are cut short or
// malformed.
void write_outcome(std::string& out, const standin::CallOutcome& outcome);
bool read_outcome(const std::string& in, standin::CallOutcome& outcome);

#if defined(_WIN32)
// Whether this process is the child of an isolated call: isolated_call
// names the handle for the outcome in the child's environment alone, not
// on a command line that anyone could write, and the child's standard
// input is the pipe the call comes down. Clears the variable, so that
// what the child starts does not see it.
bool isolated_child(std::string& result_handle);

// The child's side on Windows: reads one call (with the search path and the
// memory limit) from standard input, runs it and writes its outcome to the
// inherited handle given. Returns the exit status.
int serve_isolated_call(const std::string& result_handle);
#endif

}  // namespace mexhost
