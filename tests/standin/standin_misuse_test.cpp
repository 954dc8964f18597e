// The stand-in host against a plug-in that misuses it: each misuse is
// reported as a host error, and nothing the call created outlives it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#if !defined(_WIN32)
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

#include "arrays.h"
#include "mexloader.h"
#include "plugin_call.h"

using support::ArrayPtr;

namespace {

standin::Loader& fixtures()
{
    static standin::Loader loader({NUMTBX_FIXTURE_DIR});
    return loader;
}

ArrayPtr text(const char* s)
{
    return ArrayPtr(support::char_row(s));
}

struct Misuse {
    const char* what;
    int nlhs;
    const char* identifier;  // "" when the call must return normally
};

const Misuse misuses[] = {
    {"writePastSlots", 0, "mexhost:outputSlots"},
    {"writePastSlots", 2, "mexhost:outputSlots"},
    {"leaveSlotEmpty", 2, "mexhost:unassignedOutputs"},
    {"changeInput", 1, "mexhost:inputChanged"},
    {"changeInputThenFail", 1, "mexhost:inputChanged"},  // the change outranks the plug-in's own error
    {"dropArrays", 1, ""},  // the five matrices it dropped are freed by the host
    {"storeInputInCell", 1, "mexhost:foreignCell"},
    {"oneArrayInTwoCells", 1, "mexhost:sharedOutput"},
    {"returnInput", 1, ""},  // the host hands back a copy
    {"throwException", 1, "mexhost:escapedException"},
    {"readPastCell", 1, "mexhost:cellIndex"},
    {"failAfterOutput", 1, "misbehave:late"},
    {"destroyInput", 1, "mexhost:destroyForeign"},
    {"useAfterDestroy", 1, "mexhost:deadArray"},
    {"askAboutNull", 1, "mexhost:nullArray"},
    {"leaveSlotEmpty", -3, ""},  // a negative count of outputs is taken as none
};

TEST(StandInHost, ReportsEachMisuseAndFreesWhatTheCallCreated)
{
    for (const Misuse& m : misuses) {
        SCOPED_TRACE(std::string(m.what) + ", nlhs " + std::to_string(m.nlhs));
        const ArrayPtr what = text(m.what), number = support::scalar(7);
        const size_t before = standin::live_arrays();
        {
            standin::CallOutcome o = fixtures().call("misbehave", m.nlhs, {what.get(), number.get()});
            EXPECT_EQ(o.ok, *m.identifier == '\0') << o.message;
            EXPECT_EQ(o.identifier, m.identifier) << o.message;
            if (!o.ok) {
                EXPECT_TRUE(o.outputs.empty());
            }
        }
        EXPECT_EQ(standin::live_arrays(), before);
    }
}

TEST(StandInHost, AChangedInputIsNamedEvenWhenThePluginEndsInAnError)
{
    for (const char* name : {"changeInput", "changeInputThenFail"}) {
        SCOPED_TRACE(name);
        const ArrayPtr what = text(name), number = support::scalar(7);
        const standin::CallOutcome o = fixtures().call("misbehave", 1, {what.get(), number.get()});
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.host_fault);
        EXPECT_EQ(o.message, "misbehave changed input 2");
    }
}

TEST(StandInHost, AnOutputKeptFromAnEarlierCallIsNotTheCallsToReturn)
{
    // The first call hands its output over; the plug-in keeps a pointer to
    // it and returns it again, while the caller still holds it.
    const ArrayPtr what = text("returnKeptOutput");
    standin::CallOutcome first = fixtures().call("misbehave", 1, {what.get()});
    ASSERT_TRUE(first.ok) << first.message;
    const size_t before = standin::live_arrays();
    const standin::CallOutcome again = fixtures().call("misbehave", 1, {what.get()});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.identifier, "mexhost:foreignOutput") << again.message;
    EXPECT_EQ(standin::live_arrays(), before);
    // The caller's array is still whole.
    EXPECT_EQ(mxGetM(first.outputs[0].get()), 1u);
}

TEST(StandInHost, RefusesToStoreIntoACellTheCallDidNotCreate)
{
    // The input cell would hold an array the host frees when the call ends.
    const ArrayPtr what = text("storeIntoInputCell");
    const ArrayPtr cell(standin::create_cell(1, 1));
    const size_t before = standin::live_arrays();
    const standin::CallOutcome o = fixtures().call("misbehave", 1, {what.get(), cell.get()});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, "mexhost:foreignCell") << o.message;
    EXPECT_EQ(mxGetCell_730(cell.get(), 0), nullptr);
    EXPECT_EQ(standin::live_arrays(), before);
}

// Restores the memory limit when a test ends.
struct MemoryLimit {
    explicit MemoryLimit(size_t bytes) : saved(standin::memory_limit()) { standin::set_memory_limit(bytes); }
    ~MemoryLimit() { standin::set_memory_limit(saved); }
    size_t saved;
};

constexpr size_t MB = size_t{1} << 20;

TEST(StandInHost, TheMemoryLimitIsABudgetForAllArraysOfACall)
{
    struct Case {
        double rows, elements;  // misbehave('makeRows', rows, elements): rows of 8 * elements bytes
        size_t matrix_elements; // a second input, copied for the unchanged-input check
        bool fits;
        const char* why;
    };
    const Case cases[] = {
        {3, 1 << 20, 0, true, "24 MB in all"},
        {17, 1 << 20, 0, false, "17 rows of 8 MB: each under the limit, together over it"},
        {1, 5 << 20, 0, false, "one row of 40 MB"},
        {1, 3 << 20, 2 << 20, false, "24 MB made, 16 MB of input copied"},
        {1, 3 << 20, 1 << 18, true, "24 MB made, 2 MB of input copied"},
    };
    const MemoryLimit limit(32 * MB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ArrayPtr what = text("makeRows"), rows = support::scalar(c.rows), n = support::scalar(c.elements);
        const ArrayPtr extra = support::matrix(1, c.matrix_elements);
        const size_t before = standin::live_arrays();
        {
            const standin::CallOutcome o = fixtures().call("misbehave", 1, {what.get(), rows.get(), n.get(), extra.get()});
            EXPECT_EQ(o.ok, c.fits) << o.message;
            if (!c.fits) {
                EXPECT_EQ(o.identifier, "mexhost:outOfMemory");
                EXPECT_EQ(o.message, "Out of memory.");
                EXPECT_TRUE(o.host_fault);
            }
        }
        EXPECT_EQ(standin::live_arrays(), before);
    }
}

TEST(StandInHost, ArraysHandedToTheCallerLeaveTheBudget)
{
    const MemoryLimit limit(32 * MB);
    const ArrayPtr what = text("makeRows"), rows = support::scalar(3), n = support::scalar(1 << 20);
    std::vector<standin::CallOutcome> kept;
    for (int i = 0; i < 4; ++i) {
        kept.push_back(fixtures().call("misbehave", 1, {what.get(), rows.get(), n.get()}));
        ASSERT_TRUE(kept.back().ok) << "call " << i << ": " << kept.back().message;
    }
}

TEST(StandInHost, AnAbsurdCountOfOutputsIsRefusedBeforeAnythingIsSized)
{
    const ArrayPtr what = text("leaveSlotEmpty");
    const int counts[] = {INT_MAX, 1 << 20, 4097};
    for (int nlhs : counts) {
        const standin::CallOutcome o = fixtures().call("misbehave", nlhs, {what.get()});
        EXPECT_FALSE(o.ok) << nlhs;
        EXPECT_TRUE(o.host_fault) << nlhs;
        EXPECT_EQ(o.identifier, "mexhost:tooManyOutputs") << nlhs << ": " << o.message;
    }
    // The largest count taken still reaches the plug-in.
    const standin::CallOutcome o = fixtures().call("misbehave", 4096, {what.get()});
    EXPECT_EQ(o.identifier, "mexhost:unassignedOutputs") << o.message;
}

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define NUMTBX_ASAN 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#  define NUMTBX_ASAN 1
#endif

#if !defined(_WIN32) && !defined(NUMTBX_ASAN)
// With the address space capped and no budget of its own, the host runs out
// in its own bookkeeping of ten million arrays: the call still ends as out of
// memory, with everything freed, instead of aborting. Run in a child process,
// whose address space alone is capped (the sanitizers need theirs whole).
TEST(StandInHost, RunningOutInTheBookkeepingEndsTheCall)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const ArrayPtr bases = support::matrix(10000, 1000);
        standin::set_memory_limit(SIZE_MAX);
        const struct rlimit cap = {600000000, 600000000};
        setrlimit(RLIMIT_AS, &cap);
        const size_t before = standin::live_arrays();
        bool ok = true;
        {
            const standin::CallOutcome o = support::loader().call("bitrevOrder", 0, {bases.get()});
            ok = !o.ok && o.host_fault && o.identifier == "mexhost:outOfMemory" && o.message == "Out of memory.";
        }
        std::_Exit(ok && standin::live_arrays() == before ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the call did not end as out of memory, or left arrays alive";
}
#endif

TEST(StandInHost, CountsWhatACallCreatesAndReturns)
{
    const ArrayPtr dropping = text("dropArrays"), late = text("failAfterOutput");
    standin::CallOutcome o = fixtures().call("misbehave", 1, {dropping.get()});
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
    const ArrayPtr what = text("leaveSlotEmpty"), big = support::matrix(1000, 1000);
    const size_t limit = standin::memory_limit();
    standin::set_memory_limit(1 << 20);
    const standin::CallOutcome o = fixtures().call("misbehave", 1, {what.get(), big.get()});
    standin::set_memory_limit(limit);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, "mexhost:outOfMemory");
}

TEST(StandInHost, FindsPluginsByNameOnly)
{
    const char* names[] = {"nosuchplugin", "../fixtures/misbehave", "", "1misbehave", "misbehave.mexa64"};
    for (const char* name : names) {
        const standin::CallOutcome o = fixtures().call(name, 1, {});
        EXPECT_FALSE(o.ok) << name;
        EXPECT_EQ(o.identifier, "mexhost:undefinedFunction") << name;
    }
}

TEST(StandInHost, AFileWithoutAnEntryPointIsAClearError)
{
    const standin::CallOutcome o = fixtures().call("nomex", 1, {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, "mexhost:undefinedFunction");
    EXPECT_NE(o.message.find("does not export mexFunction"), std::string::npos) << o.message;
}

}  // namespace
