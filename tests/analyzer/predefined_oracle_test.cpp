// The predefined recognizers against presidio-analyzer's on a committed corpus
// (tools/analyzer_oracle.py writes the expected findings, before context words).

#include "analyzer/predefined/predefined_recognizers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

using Finding = std::tuple<QString, qsizetype, qsizetype, double>;

std::vector<Finding> sorted(std::vector<Finding> findings) {
    std::sort(findings.begin(), findings.end());
    return findings;
}

std::vector<Finding> ours(const QString &language, const QString &text) {
    static std::map<QString, std::vector<std::shared_ptr<analyzer::EntityRecognizer>>> cache;
    auto &recognizers = cache[language];
    if (recognizers.empty()) recognizers = analyzer::predefined::predefined_recognizers({language});
    std::vector<Finding> findings;
    for (const auto &recognizer : recognizers) {
        for (const auto &r : recognizer->analyze(text, recognizer->supported_entities(), {})) {
            findings.emplace_back(r.entity_type, r.start, r.end, std::round(r.score * 1e6) / 1e6);
        }
    }
    return sorted(findings);
}

std::string describe(const std::vector<Finding> &findings) {
    QStringList parts;
    for (const auto &[type, start, end, score] : findings) {
        parts << QStringLiteral("%1 %2-%3 %4").arg(type).arg(start).arg(end).arg(score);
    }
    return parts.join(QStringLiteral("; ")).toStdString();
}

// Where we differ on purpose: findings only one side makes.
struct KnownDifference {
    int line;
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
    ASSERT_EQ(cases.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString language = lines[i].section('\t', 0, 0);
        const QString text = lines[i].section('\t', 1);
        std::vector<Finding> expected;
        for (const auto &value : cases[i].toObject()["findings"].toArray()) {
            const QJsonArray f = value.toArray();
            expected.emplace_back(f[0].toString(), f[1].toInteger(), f[2].toInteger(),
                                  f[3].toDouble());
        }
        std::vector<Finding> found = ours(language, text);
        expected = sorted(expected);
        drop_known_differences(static_cast<int>(i + 1), found, expected);
        EXPECT_EQ(describe(found), describe(expected))
            << "line " << i + 1 << ": " << text.toStdString();
    }
}

}  // namespace
