// Running a program of the test suite (mexhost, wine) and reading its
// JSON documents.
#pragma once

#include <string>
#include <vector>

namespace support {

// Runs args[0] with args, without a shell. `out` gets what it wrote on
// standard output, `status` its wait status. False when it could not start.
bool run_program(const std::vector<std::string>& args, std::string& out, int& status);

// The lines of mexhost --json output that are JSON documents, in order,
// without a carriage return at the end.
std::vector<std::string> json_documents(const std::string& out);

}  // namespace support
