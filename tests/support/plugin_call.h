// Calling the built plug-ins through the stand-in host's loader, the way the
// host calls them, and reading back what they returned.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "bits.h"
#include "mexloader.h"

namespace support {

using standin::ArrayPtr;

// An output as read back: a double matrix, or a cell array of outputs.
struct Value {
    bool is_cell = false;
    bool present = true;  // false for an empty cell slot or an unfilled output slot
    size_t m = 0, n = 0;
    std::vector<double> v;
    std::vector<Value> cells;
};

struct Result {
    bool ok = false;
    std::string message;
    std::string identifier;
    bool host_fault = false;
    std::vector<Value> outputs;
    // A plug-in call's counts, as mexhost --json writes them.
    bool counted = false;
    size_t arrays_created = 0, arrays_leaked = 0;
};

// m-by-n double matrix from column-major values (zeros when none are given).
ArrayPtr matrix(size_t m, size_t n, std::vector<double> values = {});
ArrayPtr row(std::initializer_list<double> values);
ArrayPtr column(std::initializer_list<double> values);
ArrayPtr scalar(double v);
ArrayPtr empty(size_t m = 0, size_t n = 0);
ArrayPtr of_class(mxClassID cls, size_t m, size_t n);
// 1-by-N complex double row from its real and imaginary parts.
ArrayPtr complex_row(const std::vector<double>& re, const std::vector<double>& im);

// Calls NAME from the built toolbox with strict input checking. Fails the
// current test when the plug-in created an array besides its outputs, created
// one before ending through its own error exit, or left any alive once the
// outputs are read and freed.
Result call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs);
Result call(const std::string& name, int nlhs, std::initializer_list<const ArrayPtr*> inputs);

// A call with these inputs must end through the plug-in's own error exit with
// exactly this text.
struct ErrorCase {
    std::vector<const ArrayPtr*> in;
    const char* text;
};
void expect_errors(const std::string& name, int nlhs, const std::vector<ErrorCase>& cases);

standin::Loader& loader();

}  // namespace support
