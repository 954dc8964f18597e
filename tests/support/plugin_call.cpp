/*
 * Builds input arrays, calls a plug-in through one shared loader and copies what it returned into
 * plain Values. Both forms of call end in checked_call, which reads the outputs while the outcome
 * still owns them and compares the live-array count once it is gone. The inputs stay with the
 * caller and must outlive the call.
 */
#include "plugin_call.h"

#include <gtest/gtest.h>


namespace support {

namespace {

// Recurses through cells and copies the numbers, so the Value does not depend on the array's
// lifetime. A null pointer stands for an unfilled slot: a 1-by-2 cell with nothing in its second
// slot gives two cells, the second with present false.
Value read(const mxArray* a)
{
    Value out;
    if (!a) {
        out.present = false;
        return out;
    }
    out.m = mxGetM(a);
    out.n = mxGetN(a);
    const size_t count = mxGetNumberOfElements(a);
    if (mxIsCell(a)) {
        out.is_cell = true;
        for (size_t i = 0; i < count; ++i) out.cells.push_back(read(mxGetCell_730(a, i)));
    } else {
        EXPECT_TRUE(mxIsDouble(a)) << "an output that is neither double nor cell";
        // Only the real part is copied; an imaginary part would go unnoticed.
        const double* p = mxGetPr(a);
        out.v.assign(p, p + count);
    }
    return out;
}

}  // namespace

standin::Loader& loader()
{
    // Built on the first call and then shared by the later ones.
    static standin::Loader instance({NUMTBX_TOOLBOX_DIR});
    return instance;
}

ArrayPtr matrix(size_t m, size_t n, std::vector<double> values)
{
    ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    // Values fill column by column: matrix(2, 2, {1, 2, 3, 4}) has 1 and 2 in its first column.
    // Values beyond m * n are dropped.
    for (size_t i = 0; i < values.size() && i < m * n; ++i) mxGetPr(a.get())[i] = values[i];
    return a;
}

ArrayPtr row(std::initializer_list<double> values)
{
    return matrix(1, values.size(), values);
}

ArrayPtr column(std::initializer_list<double> values)
{
    return matrix(values.size(), 1, values);
}

ArrayPtr scalar(double v)
{
    return matrix(1, 1, {v});
}

ArrayPtr empty(size_t m, size_t n)
{
    return matrix(m, n);
}

ArrayPtr of_class(mxClassID cls, size_t m, size_t n)
{
    return ArrayPtr(standin::create_numeric(cls, m, n, false));
}

ArrayPtr complex_row(const std::vector<double>& re, const std::vector<double>& im)
{
    ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, 1, re.size(), true));
    for (size_t i = 0; i < re.size(); ++i) {
        mxGetPr(a.get())[i] = re[i];
        // at() throws std::out_of_range when im is shorter than re; extra imaginary parts are
        // ignored.
        mxGetPi(a.get())[i] = im.at(i);
    }
    return a;
}

namespace {

// The call with its checks; `read_back` turns the outcome into a Result
// while the outputs are still alive.
template <class ReadBack>
Result checked_call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs, ReadBack read_back)
{
    // Taken with the inputs already alive, so they count on both sides of the comparison at the
    // end.
    const size_t live_before = standin::live_arrays();
    Result r;
    {
        // The outcome lives only in this block. Its outputs are freed at the closing brace, before
        // the final count, so read_back must copy what it needs.
        standin::CallOutcome o = loader().call(name, nlhs, inputs);
        r = read_back(o);
        r.host_fault = o.host_fault;
        if (o.ok) {
            // A plug-in that makes one output and one scratch array has 2 created against 1
            // returned and fails here, even if it destroyed the scratch array.
            EXPECT_EQ(o.arrays_created, o.arrays_returned) << name << ": arrays created besides the outputs";
        } else if (!o.host_fault) {
            // A host fault is exempt from this check, but not from the two that follow.
            EXPECT_EQ(o.arrays_created, 0u) << name << ": arrays created before the error exit \"" << o.message << "\"";
        }
        if (!o.ok) {
            EXPECT_TRUE(o.outputs.empty()) << name << ": outputs returned with an error";
        }
    }
    EXPECT_EQ(standin::live_arrays(), live_before) << name << ": arrays left alive after the call";
    return r;
}

}  // namespace

Result call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs)
{
    return checked_call(name, nlhs, inputs, [](const standin::CallOutcome& o) {
        Result r;
        r.ok = o.ok;
        r.message = o.message;
        r.identifier = o.identifier;
        for (const ArrayPtr& a : o.outputs) r.outputs.push_back(read(a.get()));
        return r;
    });
}

Result call(const std::string& name, int nlhs, std::initializer_list<const ArrayPtr*> inputs)
{
    std::vector<const mxArray*> in;
    for (const ArrayPtr* a : inputs) in.push_back(a->get());
    return call(name, nlhs, in);
}

// The checks are EXPECTs, so a failing case does not stop the later ones. A host fault is ruled
// out separately from ok, and the identifier must be empty.
void expect_errors(const std::string& name, int nlhs, const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        std::vector<const mxArray*> in;
        for (const ArrayPtr* a : c.in) in.push_back(a->get());
        const Result res = call(name, nlhs, in);
        EXPECT_FALSE(res.ok) << name << ": " << c.text;
        EXPECT_FALSE(res.host_fault) << name << ": " << c.text << ": " << res.message;
        EXPECT_EQ(res.message, c.text) << name << ", nlhs " << nlhs;
        EXPECT_EQ(res.identifier, "") << name << ": " << c.text;
    }
}

}  // namespace support
