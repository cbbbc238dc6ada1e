// The batch command line: what it accepts, its defaults, and the two failures behind which the
// parser's own lines stand.

#include "base/errors.h"
#include "core/batch/batch_args_internal.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Holds the outcome of one parse. Either args is set and failure stays empty, or the parser threw,
// args stays empty and failure carries the exception's message. The two text fields can be filled
// in both cases.
struct Parsed {
    std::optional<batch::BatchArgs> args;
    QString failure;
    QString standard_output;
    QString standard_error;
};

// Puts the word velmora in front, where the program's name stands in a real command line, so the
// tests list just the arguments that follow it.
Parsed parse(const QStringList &arguments) {
    Parsed parsed;
    try {
        // The output strings are members of parsed and are filled by reference, so whatever the
        // parser wrote before a throw is still there when parsed is returned.
        parsed.args = batch::parse_batch_args(QStringList{"velmora"} + arguments,
                                              parsed.standard_output, parsed.standard_error);
    } catch (const base::ValueError &error) {
        // An exception of another type is not caught here and fails the test that called parse.
        parsed.failure = error.message();
    }
    return parsed;
}

TEST(BatchArgs, DefaultsAndFilesInOrder) {
    const Parsed parsed = parse({"--batch", "--out", "results", "a.pdf", "b.docx"});
    // Ends the test when nothing was parsed, since dereferencing the empty optional below would be
    // undefined.
    ASSERT_TRUE(parsed.args) << parsed.failure.toStdString();
    const batch::BatchArgs &args = *parsed.args;
    EXPECT_TRUE(args.batch);
    EXPECT_EQ(args.files, (QStringList{"a.pdf", "b.docx"}));
    EXPECT_EQ(args.out, "results");
    EXPECT_EQ(args.format, "auto");
    // style and report are optionals, so false means the option was absent, which is not the same
    // as an empty value.
    EXPECT_FALSE(args.style);
    EXPECT_FALSE(args.session_per_file);
    EXPECT_FALSE(args.verbose);
    EXPECT_FALSE(args.report);
    EXPECT_TRUE(parsed.standard_output.isEmpty());
    EXPECT_TRUE(parsed.standard_error.isEmpty());
}

TEST(BatchArgs, EveryOptionInAnyOrderWithPathsAsTyped) {
    // The bare "--" ends the options, so "--odd-name" after it counts as a file. Files are
    // gathered from between the options in the order typed, and "../in/x.txt" is neither cleaned
    // nor made absolute. Values come both after a space ("--out o") and after an equals sign
    // ("--format=txt").
    const Parsed parsed =
        parse({"../in/x.txt", "--report=", "--style", "placeholder", "--verbose", "--format=txt",
               "--session-per-file", "--out", "o", "./y.md", "--batch", "--", "--odd-name"});
    ASSERT_TRUE(parsed.args) << parsed.failure.toStdString();
    const batch::BatchArgs &args = *parsed.args;
    EXPECT_EQ(args.files, (QStringList{"../in/x.txt", "./y.md", "--odd-name"}));
    EXPECT_EQ(args.format, "txt");
    EXPECT_EQ(args.style, QString("placeholder"));
    EXPECT_TRUE(args.session_per_file);
    EXPECT_TRUE(args.verbose);
    EXPECT_EQ(args.report, QString(""));  // empty, not absent: the processor ignores it
}

TEST(BatchArgs, ParseErrorsWriteUsageAndErrorThenFailWithStatusTwo) {
    // Pairs a command line with a piece of the error it must give. The piece is matched with
    // contains, so text that follows it, such as a list of choices, is left open.
    const struct {
        QStringList arguments;
        const char *error;
    } cases[] = {
        {{"--batch", "a.pdf"}, "the following arguments are required: --out"},
        {{"--batch"}, "the following arguments are required: --out"},
        {{"--batch", "--out", "o", "--format", "docx", "a"}, "argument --format: invalid choice"},
        {{"--batch", "--out", "o", "--style", "char_scrambler", "a"},
         "argument --style: invalid choice"},
        {{"--batch", "a", "--out"}, "argument --out: expected one argument"},
        {{"--batch", "--out", "--verbose", "a"}, "argument --out: expected one argument"},
        {{"--batch", "--out", "o", "--frobnicate", "a"}, "unrecognized arguments: --frobnicate"},
        {{"--batch=1", "--out", "o", "a"}, "argument --batch: ignored explicit argument '1'"},
    };
    for (const auto &c : cases) {
        const Parsed parsed = parse(c.arguments);
        // The exception tells the status alone; the reason is found in the error text, so both are
        // checked.
        EXPECT_EQ(parsed.failure, "Argument parsing failed: 2")
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(parsed.standard_error.startsWith("usage: velmora [-h] [--batch] --out OUT"));
        EXPECT_TRUE(parsed.standard_error.contains(QString("velmora: error: ") + c.error))
            << parsed.standard_error.toStdString();
        EXPECT_TRUE(parsed.standard_output.isEmpty());
    }
}

TEST(BatchArgs, HelpGoesToStandardOutputAndStillFailsWithStatusZero) {
    for (const QString &help : {QString("-h"), QString("--help")}) {
        // --out is missing here, yet the status is 0: help ends the parse before the required
        // options are checked.
        const Parsed parsed = parse({"--batch", help});
        EXPECT_EQ(parsed.failure, "Argument parsing failed: 0");
        EXPECT_TRUE(parsed.standard_error.isEmpty());
        // Each text must stand unbroken in the help, so a line wrap inside one of them fails the
        // check.
        for (const char *text :
             {"Velmora batch mode for processing multiple documents",
              "List of file paths to anonymize", "Enable batch mode",
              "Output directory for anonymized files", "Output format (default: auto)",
              "Anonymization style (optional)", "Create a separate session for each file",
              "Enable verbose output", "Path to JSON report file (optional)"}) {
            EXPECT_TRUE(parsed.standard_output.contains(text)) << text;
        }
    }
}

TEST(BatchArgs, BatchWithoutFilesFailsAfterTheParserChecks) {
    // --out is given, so the required-option check passes and the missing files are what remains
    // to report. The message is a sentence of its own, without a status number.
    EXPECT_EQ(parse({"--batch", "--out", "o"}).failure,
              "--batch flag specified but no files given");
    // Without the flag an empty file list is no error.
    const Parsed parsed = parse({"--out", "o"});
    ASSERT_TRUE(parsed.args);
    EXPECT_FALSE(parsed.args->batch);
}

}  // namespace
}  // namespace core
