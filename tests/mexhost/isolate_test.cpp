// The bytes an isolated call's outcome travels in between two processes.
#include <string>

#include <gtest/gtest.h>

#include "isolate.h"
#include "mexhost_run.h"

namespace {

TEST(IsolatedOutcome, EveryClassAndShapeComesBackTheSame)
{
    // The ten arguments include values a plain comparison would blur, such as -0 and NaN, and
    // shapes with no elements, such as uint8([]) and zeros(0, 3). The cell nests another cell and
    // leaves a slot without an array.
    const support::LiteralCall made = support::literal_call(
        "f([1 -0 NaN; Inf 2 3], 1-2i, single([1.5 2]), int64(-5), uint8([]), 'h\xc3\xa9', [true false], "
        "{1, {'a', []}; cell(1, 0), int16(7)}, sparse([0 2; 3 0]), zeros(0, 3))");
    standin::CallOutcome sent;
    sent.ok = true;
    sent.arrays_created = 12;
    sent.arrays_returned = 11;
    sent.arrays_leaked = 1;
    // made keeps ownership of its arrays, so sent gets a copy of each; both can then free their
    // own.
    for (const mxArray* a : made.input_pointers()) sent.outputs.emplace_back(standin::duplicate(a));
    sent.outputs.emplace_back(nullptr);  // an empty slot stays empty

    std::string bytes;
    mexhost::write_outcome(bytes, sent);
    standin::CallOutcome got;
    ASSERT_TRUE(mexhost::read_outcome(bytes, got));
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.arrays_created, 12u);
    EXPECT_EQ(got.arrays_returned, 11u);
    EXPECT_EQ(got.arrays_leaked, 1u);
    ASSERT_EQ(got.outputs.size(), sent.outputs.size());
    // The last slot is null, so the loop stops one short of it: with 11 slots k runs from 0 to 9.
    for (size_t k = 0; k + 1 < sent.outputs.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(got.outputs[k]);
        EXPECT_EQ(mxIsSparse(got.outputs[k].get()), mxIsSparse(sent.outputs[k].get()));
        EXPECT_TRUE(standin::same_contents(got.outputs[k].get(), sent.outputs[k].get()));
    }
    EXPECT_FALSE(got.outputs.back());

    // Every cut short is refused, as is anything after the end.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // A fresh outcome for each cut keeps one failed read from colouring the next. The cuts
        // fall at 0, 7, 14 and so on, so empty input must be refused too.
        standin::CallOutcome partial;
        EXPECT_FALSE(mexhost::read_outcome(bytes.substr(0, cut), partial)) << cut;
    }
    standin::CallOutcome longer;
    EXPECT_FALSE(mexhost::read_outcome(bytes + "x", longer));
}

TEST(IsolatedOutcome, AnErrorKeepsItsTextAndIdentifier)
{
    // ok is left unset here, and the check for false below relies on its default.
    standin::CallOutcome sent;
    // The line break and the two-byte letter must both come through unchanged.
    sent.message = "Three input!\nsecond line \xc3\xa9";
    sent.identifier = "numtbx:pairstat:nargin";
    sent.host_fault = true;
    sent.arrays_created = 3;
    std::string bytes;
    mexhost::write_outcome(bytes, sent);
    standin::CallOutcome got;
    ASSERT_TRUE(mexhost::read_outcome(bytes, got));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.message, sent.message);
    EXPECT_EQ(got.identifier, sent.identifier);
    EXPECT_TRUE(got.host_fault);
    EXPECT_EQ(got.arrays_created, 3u);
    EXPECT_TRUE(got.outputs.empty());
}

}  // namespace
