// Every language's recognizers against what presidio-analyzer's PatternRecognizer, with the same
// patterns and python-stdnum / phonenumbers validators, finds in the same texts
// (tools/gen_recognizer_oracle.py writes the expected matches).

#include "core/detection/country_specific_recognizers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <tuple>

namespace {

using Match = std::tuple<std::string, qsizetype, qsizetype, double>;

// Runs each recognizer of the language alone, with no context words, so the scores are those of
// pattern and validator. Overlapping results of different recognizers are all kept.
std::vector<Match> matches_of(const QString &language, const QString &text) {
    std::vector<Match> matches;
    for (const auto &recognizer : core::detection::recognizers_for_language(language)) {
        for (const auto &r : recognizer->analyze(text, recognizer->supported_entities(), {})) {
            matches.emplace_back(r.entity_type.toStdString(), r.start, r.end, r.score);
        }
    }
    // Sorts by entity, start, end and score, so the order of the recognizers has no effect. The
    // expected list is not sorted here, so the fixture must already be in this order.
    std::sort(matches.begin(), matches.end());
    return matches;
}

class OracleMatches : public testing::TestWithParam<const char *> {};

TEST_P(OracleMatches, SameMatchesAndScoresAsThePythonLibraries) {
    // Parsed once and shared by the five language runs. If the file cannot be opened, the parser
    // meets empty input and throws, which fails the test.
    static const nlohmann::json oracle = [] {
        std::ifstream in(VELMORA_FIXTURES_DIR "/recognizers/oracle_matches.json");
        return nlohmann::json::parse(in);
    }();
    const nlohmann::json &entries = oracle.at(GetParam());
    // Keeps an emptied or cut fixture from passing with hardly any comparison made.
    ASSERT_GE(entries.size(), 20u);
    for (const auto &entry : entries) {
        const std::string text = entry.at("text").get<std::string>();
        std::vector<Match> expected;
        for (const auto &r : entry.at("results")) {
            // Each result is an array of entity, start, end and score. The tuples are compared
            // with ==, so scores must be exactly equal, with no tolerance as in Found.
            expected.emplace_back(r[0].get<std::string>(), r[1].get<qsizetype>(),
                                  r[2].get<qsizetype>(), r[3].get<double>());
        }
        EXPECT_EQ(matches_of(GetParam(), QString::fromStdString(text)), expected)
            << "text: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, OracleMatches, testing::Values("it", "en", "de", "fr", "es"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
