// The stand-in host against a plug-in that misuses it: each misuse is
// reported as a host error, and nothing the call created outlives it.
#include <gtest/gtest.h>

#include "mexloader.h"
#include "plugin_call.h"

using support::ArrayPtr;

namespace {

mxhost::Loader& fixtures()
{
    static mxhost::Loader loader({NUMTBX_FIXTURE_DIR});
    return loader;
}

struct Misuse {
    int what;
    int nlhs;
    const char* identifier;  // "" when the call must return normally
};

const Misuse misuses[] = {
    {1, 0, "mexhost:outputSlots"},
    {1, 2, "mexhost:outputSlots"},
    {2, 2, "mexhost:unassignedOutputs"},
    {3, 1, "mexhost:inputChanged"},
    {4, 1, ""},  // the five matrices it dropped are freed by the host
    {5, 1, "mexhost:foreignCell"},
    {6, 1, "mexhost:sharedOutput"},
    {7, 1, ""},  // the host hands back a copy
    {8, 1, "mexhost:escapedException"},
    {9, 1, "mexhost:cellIndex"},
    {10, 1, "misbehave:late"},
    {2, -3, ""},  // a negative count of outputs is taken as none
};

TEST(StandInHost, ReportsEachMisuseAndFreesWhatTheCallCreated)
{
    for (const Misuse& m : misuses) {
        SCOPED_TRACE("case " + std::to_string(m.what) + ", nlhs " + std::to_string(m.nlhs));
        const ArrayPtr what = support::scalar(m.what);
        const size_t before = mxhost::live_arrays();
        {
            mxhost::CallOutcome o = fixtures().call("misbehave", m.nlhs, {what.get()});
            EXPECT_EQ(o.ok, *m.identifier == '\0') << o.message;
            EXPECT_EQ(o.identifier, m.identifier) << o.message;
            if (!o.ok) {
                EXPECT_TRUE(o.outputs.empty());
            }
        }
        EXPECT_EQ(mxhost::live_arrays(), before);
    }
}

TEST(StandInHost, CountsWhatACallCreatesAndReturns)
{
    const ArrayPtr dropping = support::scalar(4), late = support::scalar(10);
    mxhost::CallOutcome o = fixtures().call("misbehave", 1, {dropping.get()});
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.arrays_created, 7u);
    EXPECT_EQ(o.arrays_returned, 2u);
    o = fixtures().call("misbehave", 1, {late.get()});
    EXPECT_FALSE(o.host_fault);
    EXPECT_EQ(o.arrays_created, 1u);
}

TEST(StandInHost, OutOfMemoryIsAnErrorExit)
{
    // Copying the inputs for the unchanged-input check needs memory too.
    const ArrayPtr big = support::matrix(1000, 1000);
    const size_t limit = mxhost::memory_limit();
    mxhost::set_memory_limit(1 << 20);
    const mxhost::CallOutcome o = fixtures().call("misbehave", 1, {big.get()});
    mxhost::set_memory_limit(limit);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, "mexhost:outOfMemory");
}

TEST(StandInHost, FindsPluginsByNameOnly)
{
    const char* names[] = {"nosuchplugin", "../fixtures/misbehave", "", "1misbehave", "misbehave.mexa64"};
    for (const char* name : names) {
        const mxhost::CallOutcome o = fixtures().call(name, 1, {});
        EXPECT_FALSE(o.ok) << name;
        EXPECT_EQ(o.identifier, "mexhost:undefinedFunction") << name;
    }
}

TEST(StandInHost, AFileWithoutAnEntryPointIsAClearError)
{
    const mxhost::CallOutcome o = fixtures().call("nomex", 1, {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, "mexhost:undefinedFunction");
    EXPECT_NE(o.message.find("does not export mexFunction"), std::string::npos) << o.message;
}

}  // namespace
