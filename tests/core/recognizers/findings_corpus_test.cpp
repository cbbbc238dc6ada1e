// Short texts per language with real-looking identifiers and the findings detection must report
// for them (tests/fixtures/recognizers/<language>.json).

#include "core/detectors/country_specific_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace {

using recognizer_testing::Found;

// Puts findings in order by text, then entity. Both sides of the comparison pass through here, so
// the order of the entries in a fixture carries no meaning.
std::vector<Found> sorted(std::vector<Found> found) {
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return std::tie(a.text, a.entity) < std::tie(b.text, b.entity);
    });
    return found;
}

class FindingsCorpus : public testing::TestWithParam<const char *> {};

TEST_P(FindingsCorpus, DetectionReportsTheExpectedFindings) {
    const QString language = GetParam();
    std::ifstream in(VELMORA_FIXTURES_DIR "/recognizers/" + language.toStdString() + ".json");
    const nlohmann::json corpus = nlohmann::json::parse(in);
    // With an empty corpus the loop below would check nothing and the test would pass.
    ASSERT_GE(corpus.size(), 8u);
    for (const auto &entry : corpus) {
        const QString text = QString::fromStdString(entry.at("text").get<std::string>());
        std::vector<Found> expected;
        // A finding is stored as an array of entity, text and score, the order of the members of
        // Found.
        for (const auto &f : entry.at("findings")) {
            expected.push_back({QString::fromStdString(f[0].get<std::string>()),
                                QString::fromStdString(f[1].get<std::string>()),
                                f[2].get<double>()});
        }
        // The fixtures have to list findings that score 0.5 or more; weaker ones are not reported.
        const auto found = recognizer_testing::analyzed(
            core::detectors::recognizers_for_language(language), language, text, 0.5);
        EXPECT_EQ(sorted(found), sorted(expected)) << "text: " << text.toStdString();
    }
}

// The lambda names each instance after its language, so a failure shows "it" or "de" instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Languages, FindingsCorpus, testing::Values("it", "en", "de", "fr", "es"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
