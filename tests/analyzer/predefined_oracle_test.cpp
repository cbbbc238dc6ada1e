// The predefined recognizers against presidio-analyzer's on a committed corpus
// (tools/analyzer_oracle.py writes the expected findings, before context words).

#include "analyzer/predefined/predefined_recognizers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include "findings.h"

#include <algorithm>
#include <map>

namespace {

using test_support::Finding;

// Both sides of the comparison pass through here, so the order in which recognizers report does
// not matter.
std::vector<Finding> sorted(std::vector<Finding> findings) {
    std::sort(findings.begin(), findings.end());
    return findings;
}

// Pools the findings of all recognizers for the language. The static cache builds each language's
// recognizers on its first corpus line and reuses them for later ones.
std::vector<Finding> ours(const QString &language, const QString &text) {
    static std::map<QString, std::vector<std::shared_ptr<analyzer::EntityRecognizer>>> cache;
    auto &recognizers = cache[language];
    if (recognizers.empty()) recognizers = analyzer::predefined::predefined_recognizers({language});
    std::vector<Finding> findings;
    for (const auto &recognizer : recognizers) {
        test_support::add_findings(findings,
                                   recognizer->analyze(text, recognizer->supported_entities(), {}));
    }
    return sorted(findings);
}

// Where we differ on purpose: findings only one side makes.
struct KnownDifference {
    // Counts from 1 over the non-empty corpus lines, so adding or removing a line above shifts it.
    int line;
    // True when the finding is in the expected file and not in ours; it picks the list the finding
    // is erased from.
    bool library_only;
    Finding finding;
    const char *why;
};

const KnownDifference kKnownDifferences[] = {
    {15,
     true,
     {"US_DRIVER_LICENSE", 21, 24, 0.3},
     "our licence shapes need at least four characters; \"A12\" is no licence number"},
    {17,
     true,
     {"URL", 61, 68, 0.5},
     "our top-level domains come from the Public Suffix List, which holds \"schmidt\", and the "
     "longest wins; the library's fixed list stops at \"sc\""},
    {17, false, {"URL", 61, 73, 0.5}, "the same span with the longer top-level domain"},
};

void drop_known_differences(int line, std::vector<Finding> &found, std::vector<Finding> &expected) {
    for (const KnownDifference &difference : kKnownDifferences) {
        if (difference.line != line) continue;
        auto &side = difference.library_only ? expected : found;
        const auto at = std::find(side.begin(), side.end(), difference.finding);
        // An entry that no longer matches exactly, score included, fails the test, so the table
        // cannot keep outdated exceptions. The assertion returns from this function only, and the
        // caller still compares the line.
        ASSERT_NE(at, side.end()) << "stale known difference on line " << line << ": "
                                  << difference.why;
        side.erase(at);
    }
}

TEST(PredefinedRecognizers, AgreeWithTheAnalyzerLibraryOnTheCorpus) {
    QFile corpus(VELMORA_FIXTURES_DIR "/analyzer/predefined_corpus.tsv");
    QFile expected_file(VELMORA_FIXTURES_DIR "/analyzer/predefined_expected.json");
    ASSERT_TRUE(corpus.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected_file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(corpus.readAll()).split('\n', Qt::SkipEmptyParts);
    const QJsonArray cases = QJsonDocument::fromJson(expected_file.readAll())["cases"].toArray();
    // The loop reads both lists with one index, so unequal sizes must stop the test here.
    ASSERT_EQ(cases.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString language = lines[i].section('\t', 0, 0);
        // Takes everything after the first tab, so further tabs stay in the text and count towards
        // its offsets.
        const QString text = lines[i].section('\t', 1);
        std::vector<Finding> found = ours(language, text);
        std::vector<Finding> expected =
            sorted(test_support::findings_from_json(cases[i].toObject()["findings"].toArray()));
        drop_known_differences(static_cast<int>(i + 1), found, expected);
        EXPECT_EQ(test_support::describe(found), test_support::describe(expected))
            << "line " << i + 1 << ": " << text.toStdString();
    }
}

}  // namespace
