/*
 * Exercises brace_format, which fills named fields in a text in the manner of Python's str.format.
 * One table pairs texts and arguments with exact results, and the other tests tie each kind of
 * failure to its exception type, so callers can tell a missing argument from a malformed text.
 */
#include "base/brace_format.h"

#include "base/errors.h"

#include <gtest/gtest.h>

namespace {

using base::brace_format;

TEST(BraceFormat, FillsNamedFieldsWithSpecifications) {
    struct Case {
        const char *text;
        base::FormatArgs args;
        const char *expected;
    };
    // In {v:08.3f} the value 12.345 takes six characters and is filled with zeros to eight, giving
    // 0012.345. The seven digits of 1234567 already exceed the width of {n:05d} and stay as they
    // are.
    const Case cases[] = {
        {"{n} di {total}", {{"n", 3}, {"total", 10}}, "3 di 10"},
        {"{{literal}} {n}", {{"n", 1}}, "{literal} 1"},
        {"{x:>5}|{x:<5}|{x:^5}", {{"x", "ab"}}, "   ab|ab   | ab  "},
        {"{v:.1f}% {v:08.3f}", {{"v", 12.345}}, "12.3% 0012.345"},
        {"{n:,} {n:05d} {n:+d}", {{"n", 1234567}}, "1,234,567 1234567 +1234567"},
        {"{s:.3}", {{"s", "abcdef"}}, "abc"},
        {"{f}", {{"f", 3.0}}, "3.0"},
        {"{r!r}", {{"r", "x"}}, "'x'"},
        {"{unused_is_fine}", {{"unused_is_fine", "ok"}, {"other", 1}}, "ok"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(brace_format(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected))
            << c.text;
}

// Positional fields have nothing to refer to, so they raise IndexError. {n[0]} raises KeyError
// even though n is given.
TEST(BraceFormat, MissingAndPositionalFieldsRaiseTheirOwnKinds) {
    EXPECT_THROW(brace_format("{n} {total}", {{"n", 1}}), base::KeyError);
    EXPECT_THROW(brace_format("{0}", {{"n", 1}}), base::IndexError);
    EXPECT_THROW(brace_format("{}", {{"n", 1}}), base::IndexError);
    EXPECT_THROW(brace_format("{n[0]}", {{"n", 1}}), base::KeyError);
}

TEST(BraceFormat, MalformedTextsAndUnsuitableSpecsAreValueErrors) {
    EXPECT_THROW(brace_format("a } b", {{"n", 1}}), base::ValueError);
    EXPECT_THROW(brace_format("{n", {{"n", 1}}), base::ValueError);
    EXPECT_THROW(brace_format("{s:d}", {{"s", "text"}}), base::ValueError);
    EXPECT_THROW(brace_format("{n:.2d}", {{"n", 1}}), base::ValueError);
}

}  // namespace
