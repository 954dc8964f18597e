// How mexhost shows the outcome of a call: the host's display of a variable,
// or one JSON document.
#pragma once

#include <string>
#include <vector>

#include "mexloader.h"

namespace mexhost {

enum class Format { Short, Long, Hex };

// "NAME =" and the value, as the host shows a variable.
std::string show_value(const std::string& name, const mxArray* a, Format format);

// {"outputs": [...], "error": null} or {"outputs": [], "error": {...}}, on
// one line with no line break at the end.
std::string to_json(const mxhost::CallOutcome& outcome);

}  // namespace mexhost
