/*
 * Pins the rules of the records that readers and writers exchange: how an output mode converts to
 * and from its text, which modes a loaded document offers, and which constructor arguments may be
 * left out. The modes follow from two inputs alone, the Markdown text and the preservation flag.
 * Some of the checks run at compile time, so breaking them stops the build instead of failing a
 * test.
 */
#include "core/documents/readers/document_models.h"

#include "base/errors.h"
#include "expect_error.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace core::documents::readers {
namespace {

LoadedDocument loaded(const QString &markdown, bool preserve, const QString &html = {}) {
    return LoadedDocument("text", markdown, html, "txt", std::nullopt, preserve);
}

TEST(OutputModeTest, ConvertsToAndFromItsText) {
    EXPECT_EQ(OutputMode::from_text("markdown"), OutputMode::MARKDOWN);
    EXPECT_TRUE(OutputMode(OutputMode::PRESERVED) == QStringLiteral("preserved"));
    // The comparison with text is case-sensitive.
    EXPECT_FALSE(OutputMode(OutputMode::PLAIN) == QStringLiteral("Plain"));
    for (OutputMode mode : OutputMode::members()) {
        EXPECT_EQ(OutputMode::from_text(mode.to_text()), mode);
    }
    EXPECT_EQ(test_support::error_message<base::ValueError>([&] { OutputMode::from_text("rich"); }),
              "'rich' is not a valid OutputMode");
}

TEST(LoadedDocumentTest, OffersModesByMarkdownAndPreservation) {
    const OutputModes plain{OutputMode::PLAIN};
    const OutputModes plain_markdown{OutputMode::PLAIN, OutputMode::MARKDOWN};
    const OutputModes plain_preserved{OutputMode::PLAIN, OutputMode::PRESERVED};
    EXPECT_EQ(loaded("", false).available_output_modes(), plain);
    // A single space is enough to offer Markdown: the text is tested for being empty, not blank.
    // HTML without the flag adds no mode, as the case two lines below shows.
    EXPECT_EQ(loaded(" ", false).available_output_modes(), plain_markdown);
    EXPECT_EQ(loaded("", true, "<p>x</p>").available_output_modes(), plain_preserved);
    EXPECT_EQ(loaded("", false, "<p>x</p>").available_output_modes(), plain);
    const OutputModes all = loaded("# T", true).available_output_modes();
    EXPECT_EQ(
        std::vector<OutputMode>(all.begin(), all.end()),
        (std::vector<OutputMode>{OutputMode::PLAIN, OutputMode::MARKDOWN, OutputMode::PRESERVED}));
}

TEST(DocumentRecordsTest, RequireEveryFieldButWarningsAndShareNoWarningList) {
    // Four strings alone must not build: a caller has to state the source path, if only as
    // nullopt, and the preservation flag. Warnings may be left out.
    static_assert(!std::is_constructible_v<LoadedDocument, QString, QString, QString, QString>);
    static_assert(std::is_constructible_v<LoadedDocument, QString, QString, QString, QString,
                                          std::nullopt_t, bool>);
    static_assert(
        !std::is_constructible_v<AnonymizedDocument, QString, QString, QString, std::nullopt_t>);
    LoadedDocument first = loaded("", false);
    LoadedDocument second = loaded("", false);
    first.warnings.append("w");
    EXPECT_TRUE(second.warnings.isEmpty());
    EXPECT_FALSE(first.source_path.has_value());

    AnonymizedDocument anonymized("a", "", "", std::nullopt, first.available_output_modes(),
                                  first.warnings);
    // The anonymized record was built from the list as it stood with one entry, so this later one
    // must not reach it.
    first.warnings.append("later");
    EXPECT_EQ(anonymized.warnings, QStringList{"w"});
}

}  // namespace
}  // namespace core::documents::readers
