// How mexhost shows an outcome: the host's display of a variable and the
// JSON document.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "mexhost_run.h"
#include "show.h"

namespace {

// The array a literal stands for.
standin::ArrayPtr value(const std::string& literal)
{
    // The literal becomes the only argument of a call text: "[1 2 3]" is read from "f([1 2 3])"
    // and comes back as input 0.
    support::LiteralCall call = support::literal_call("f(" + literal + ")");
    // The index is checked, so a call without inputs throws here. The move is spelled out because
    // a plain return does not move an element reached through a local.
    return std::move(call.inputs.at(0));
}

// A successful outcome with one output, filled in by hand, so the JSON tests need no real call to
// produce it.
standin::CallOutcome returned(const std::string& literal)
{
    standin::CallOutcome out;
    out.ok = true;
    out.outputs.push_back(value(literal));
    return out;
}

// Whole texts are compared, so column widths, entry order and blank lines count as much as the
// digits.
TEST(ShowValue, EachFormatShowsTheValueAsTheHostDoes)
{
    using mexhost::Format;
    struct Case {
        const char* literal;
        Format format;
        const char* body;  // between "x =\n\n" and the closing blank line
    };
    // Elements that need a common scale are divided by the power of ten of the largest: [2345.678
    // 2] over 10^3 gives 2.3457 and 0.0020, whereas the lone 12345.678 carries its own exponent.
    // Integer columns are two wider than the widest element: 100 takes three characters, so int8
    // columns take five. One complex element gives the others an imaginary part too, hence 3.0000
    // + 0.0000i. The uint64 row is 2^64 - 1, which a double would round up to 2^64, so its digits
    // must not pass through one.
    const Case table[] = {
        // short: whole numbers as integers, else four decimals, zeros as 0
        {"[1 2 3]", Format::Short, "     1     2     3\n"},
        {"[1 -20; 300 4]", Format::Short, "     1   -20\n   300     4\n"},
        {"0.8", Format::Short, "    0.8000\n"},
        {"[0.5 0 -2.25]", Format::Short, "    0.5000         0   -2.2500\n"},
        {"[1 NaN -Inf]", Format::Short, "     1   NaN  -Inf\n"},
        {"1e-20", Format::Short, "   1.0000e-20\n"},
        {"12345.678", Format::Short, "   1.2346e+04\n"},
        {"[2345.678 2]", Format::Short, "   1.0e+03 *\n\n    2.3457    0.0020\n"},
        {"[1.5e-5 1e-6]", Format::Short, "   1.0e-05 *\n\n    1.5000    0.1000\n"},
        // a scale below the least normal double: 10^-323 is the last power of
        // ten a double holds, and 4.94e-324 / 1e-323 = 0.494
        {"[4.9406564584124654e-324 0]", Format::Short, "   1.0e-323 *\n\n    0.4941         0\n"},
        {"[1e-310 -3e-311]", Format::Short, "   1.0e-310 *\n\n    1.0000   -0.3000\n"},
        {"1+2i", Format::Short, "   1 + 2i\n"},
        {"[0.5-0.25i 3]", Format::Short, "   0.5000 - 0.2500i   3.0000 + 0.0000i\n"},
        {"int8([1 -2 100])", Format::Short, "    1   -2  100\n"},
        {"[true false]", Format::Short, "  1  0\n"},
        {"'abc'", Format::Short, "    'abc'\n"},
        {"['ab'; 'cd']", Format::Short, "  2x2 char array\n\n    'ab'\n    'cd'\n"},
        {"[]", Format::Short, "     []\n"},
        {"zeros(1, 0)", Format::Short, "  1x0 empty double row vector\n"},
        {"zeros(0, 1)", Format::Short, "  0x1 empty double column vector\n"},
        {"zeros(0, 3)", Format::Short, "  0x3 empty double matrix\n"},
        {"''", Format::Short, "  0x0 empty char array\n"},
        {"sparse([0 2; 3 0])", Format::Short, "   (2,1)        3\n   (1,2)        2\n"},
        {"sparse(1, 2)", Format::Short, "   All zero sparse: 1x2\n"},
        // long: 17 significant digits
        {"[0.8 -2]", Format::Long, "   0.80000000000000004                    -2\n"},
        {"single(0.1)", Format::Long, "   0.100000001\n"},
        {"uint64(18446744073709551615)", Format::Long, "  18446744073709551615\n"},
        // hex: the bits of each element
        {"[0.8; -0]", Format::Hex, "   3fe999999999999a\n   8000000000000000\n"},
        {"single(1)", Format::Hex, "   3f800000\n"},
        {"int16([-1 2])", Format::Hex, "   ffff   0002\n"},
    };
    for (const Case& c : table) {
        // A failed expectation does not stop the loop, so the trace tells which row it belongs to.
        SCOPED_TRACE(c.literal);
        const standin::ArrayPtr a = value(c.literal);
        // The body stands between the header and one closing blank line: 0.8 must give "x =\n\n
        // 0.8000\n\n".
        EXPECT_EQ(support::shown("x", a.get(), c.format), std::string("x =\n\n") + c.body + "\n");
    }
}

// Cells come in column order, {2,1} before {1,2}, and a nested cell extends the name of the one
// that holds it. The unfilled cell of cell(1, 1) shows as [], where the JSON document has null.
TEST(ShowValue, CellArraysShowTheirSizeAndEachCell)
{
    const standin::ArrayPtr c = value("{1, 'ab'; cell(1, 1), {}}");
    EXPECT_EQ(support::shown("c", c.get(), mexhost::Format::Short),
              "c =\n\n  2x2 cell array\n\n"
              "c{1,1} =\n\n     1\n\n"
              "c{2,1} =\n\n  1x1 cell array\n\n"
              "c{2,1}{1,1} =\n\n     []\n\n"
              "c{1,2} =\n\n    'ab'\n\n"
              "c{2,2} =\n\n  0x0 empty cell array\n\n");
}

// Elements run down the columns, so [0.8 NaN; -Inf -0] lists -Inf second. The hex strings keep
// what text can lose, such as the sign bit of a NaN, and are as wide as the class: 16 digits for a
// double, 2 for an int8. Sparse rows and columns count from 1.
TEST(ToJson, OutputsCarryClassSizeBitsAndText)
{
    struct Case {
        const char* literal;
        const char* json;  // the one output
    };
    const Case table[] = {
        {"[0.8 NaN; -Inf -0]",
         R"({"class": "double", "size": [2, 2], "hex": ["3fe999999999999a", "fff0000000000000", "fff8000000000000", "8000000000000000"], "text": ["0.80000000000000004", "-Inf", "NaN", "-0"]})"},
        {"1e-20", R"({"class": "double", "size": [1, 1], "hex": ["3bc79ca10c924223"], "text": ["9.9999999999999995e-21"]})"},
        {"1-2i",
         R"({"class": "double", "size": [1, 1], "hex": ["3ff0000000000000"], "text": ["1"], "imag_hex": ["c000000000000000"], "imag_text": ["-2"]})"},
        {"single(0.1)", R"({"class": "single", "size": [1, 1], "hex": ["3dcccccd"], "text": ["0.100000001"]})"},
        {"int8([-1 5])", R"({"class": "int8", "size": [1, 2], "hex": ["ff", "05"], "text": ["-1", "5"]})"},
        {"true", R"({"class": "logical", "size": [1, 1], "hex": ["01"], "text": ["1"]})"},
        {"'a\"'", R"({"class": "char", "size": [1, 2], "hex": ["0061", "0022"], "text": ["a", "\""]})"},
        {"[]", R"({"class": "double", "size": [0, 0], "hex": [], "text": []})"},
        {"{1, cell(1, 1), {}}",
         R"({"class": "cell", "size": [1, 3], "cells": [{"class": "double", "size": [1, 1], "hex": ["3ff0000000000000"], "text": ["1"]}, {"class": "cell", "size": [1, 1], "cells": [null]}, {"class": "cell", "size": [0, 0], "cells": []}]})"},
        {"sparse([0 2; 3 0])",
         R"({"class": "double", "size": [2, 2], "sparse": true, "rows": [2, 1], "columns": [1, 2], "hex": ["4008000000000000", "4000000000000000"], "text": ["3", "2"]})"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(support::json_of(returned(c.literal)), std::string("{\"outputs\": [") + c.json + "], \"error\": null}");
    }
}

TEST(ToJson, SlotOneOnlyWhenFilledAndErrorsEscaped)
{
    standin::CallOutcome none;
    none.ok = true;
    // A successful call may still hold an empty first slot, which must give an empty list, not a
    // null entry.
    none.outputs.emplace_back(nullptr);
    EXPECT_EQ(support::json_of(none), R"({"outputs": [], "error": null})");

    standin::CallOutcome two = returned("1");
    two.outputs.push_back(value("2"));
    EXPECT_EQ(support::json_of(two),
              R"({"outputs": [{"class": "double", "size": [1, 1], "hex": ["3ff0000000000000"], "text": ["1"]}, )"
              R"({"class": "double", "size": [1, 1], "hex": ["4000000000000000"], "text": ["2"]}], "error": null})");

    standin::CallOutcome failed;
    failed.message = "say \"no\"\\\n\t\x01 \xc3\xa9 \xff";
    failed.identifier = "a:b";
    EXPECT_EQ(support::json_of(failed),
              "{\"outputs\": [], \"error\": {\"message\": \"say \\\"no\\\"\\\\\\u000a\\u0009\\u0001 \xc3\xa9 \xc3\xbf\", "
              "\"identifier\": \"a:b\"}}");
}

}  // namespace
