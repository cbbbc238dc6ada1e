// Short texts per language with real-looking identifiers and the findings detection reports for
// them (tests/fixtures/recognizers/<language>.json), through the detector with the program's
// pattern recognizers and a stand-in NER pipeline that finds no names.

#include "analyzer/analyzer_engine.h"
#include "analyzer/spacy_nlp_engine.h"
#include "core/detection/country_specific_recognizers.h"
#include "core/detection/generic_recognizers.h"
#include "core/detection/presidio_detector.h"
#include "core/models/models_manager.h"

#include "recognizer_harness.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace {

using analyzer::testing::FakePipeline;
using core::detection::PresidioDetector;
using recognizer_testing::fake_pipeline;
using recognizer_testing::Found;

// Folder names under which the models are installed. A language added to the corpus needs an entry
// here, because detector_for looks it up with at(), which throws for an unknown key.
const std::map<QString, QString> &model_by_language() {
    static const std::map<QString, QString> value = {{"it", "it_core_news_lg"},
                                                     {"en", "en_core_web_lg"},
                                                     {"de", "de_core_news_lg"},
                                                     {"fr", "fr_core_news_lg"},
                                                     {"es", "es_core_news_lg"}};
    return value;
}

// A detector for one working language whose installed model is the stand-in pipeline.
std::unique_ptr<PresidioDetector> detector_for(const QString &language,
                                               std::shared_ptr<FakePipeline> pipeline) {
    // The setting and the model folder must be in place before the detector is constructed, since
    // that is when it looks for its languages.
    QSettings().setValue("languages/working", QStringList{language});
    const QString folder =
        QDir(core::models::user_models_dir()).filePath(model_by_language().at(language));
    QDir().mkpath(folder);
    QFile(QDir(folder).filePath("config.cfg")).open(QIODevice::WriteOnly);

    core::detection::DetectorServices services;
    // Ignores the path and hands out the caller's pipeline, so the empty config.cfg is never
    // parsed.
    services.load_pipeline = [pipeline](const QString &) { return pipeline; };
    services.recognizers_for_languages = core::detection::recognizers_for_languages;
    // Dropped findings are of no interest to these tests, so the reasons are discarded.
    services.log_exclusion = [](const QString &, const QString &, const QString &) {};
    return std::make_unique<PresidioDetector>(services);
}

// The entity types of the language's pattern recognizers (the predefined ones of the analyzer
// are not the subject here).
QStringList pattern_types(const QString &language) {
    // The result is passed to detect() as the list of wanted types, which keeps findings of the
    // predefined recognizers out of the comparison.
    QStringList types;
    for (const auto &r : core::detection::recognizers_for_language(language)) {
        types << r->supported_entities();
    }
    return types;
}

// Applied to both sides of the comparison, so the findings in a fixture may be listed in any
// order. Duplicates are kept, so an identifier reported twice still fails.
std::vector<Found> sorted(std::vector<Found> found) {
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return std::tie(a.text, a.entity) < std::tie(b.text, b.entity);
    });
    return found;
}

class FindingsCorpus : public testing::TestWithParam<const char *> {};

// A corpus is a JSON array of objects with a "text" and its "findings", each finding being an
// array of entity type, text and score. An entry with an empty "findings" array asserts that the
// text gives nothing.
TEST_P(FindingsCorpus, DetectionReportsTheExpectedFindings) {
    const QString language = GetParam();
    auto detector = detector_for(language, fake_pipeline());
    std::ifstream in(VELMORA_FIXTURES_DIR "/recognizers/" + language.toStdString() + ".json");
    // If the file cannot be opened, the parser meets empty input and throws, so a missing corpus
    // fails the test instead of passing with no entries.
    const nlohmann::json corpus = nlohmann::json::parse(in);
    // Guards against a truncated corpus, for which the loop would check little or nothing.
    ASSERT_GE(corpus.size(), 8u);
    for (const auto &entry : corpus) {
        const QString text = QString::fromStdString(entry.at("text").get<std::string>());
        std::vector<Found> expected;
        for (const auto &f : entry.at("findings")) {
            expected.push_back({QString::fromStdString(f[0].get<std::string>()),
                                QString::fromStdString(f[1].get<std::string>()),
                                f[2].get<double>()});
        }
        std::vector<Found> found;
        // The inner braces initialise the options with the entity list as their first member; the
        // rest keep their defaults.
        for (const auto &entity : detector->detect(text, language, {pattern_types(language)})) {
            found.push_back({entity.entity_type(), entity.text(), entity.score()});
        }
        EXPECT_EQ(sorted(found), sorted(expected)) << "text: " << text.toStdString();
    }
}

// Uses the language code as the test's suffix, so a failure names the corpus file to look at.
INSTANTIATE_TEST_SUITE_P(Languages, FindingsCorpus, testing::Values("it", "en", "de", "fr", "es"),
                         [](const auto &info) { return std::string(info.param); });

TEST(FindingsCorpus, CapitalsReachTheNerPipelineTitleCasedAndTheRecognizersAsWritten) {
    // The stand-in pipeline knows the name only in title case.
    auto detector = detector_for("it", fake_pipeline({{"Mario Rossi", "PER"}}));
    const auto found = detector->detect("Bonifico a MARIO ROSSI, BIC UNCRITMMXXX", "it");
    // The two findings need different forms of the same text: the pipeline knows "Mario Rossi" in
    // title case, while the code is capitals throughout. Both are reported as the caller wrote
    // them.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].entity_type(), "PERSON");
    EXPECT_EQ(found[0].text(), "MARIO ROSSI");
    EXPECT_EQ(found[1].entity_type(), "BIC_CODE");
    EXPECT_EQ(found[1].text(), "UNCRITMMXXX");
    // "Bonifico a MARIO ROSSI, " takes 24 characters and "BIC " four more.
    EXPECT_EQ(found[1].start(), 28);
    EXPECT_EQ(found[1].score(), 1.0);
}

// Records the text it is given; finds nothing.
class RecordingRecognizer : public analyzer::EntityRecognizer {
public:
    // The type "NOTHING" has to appear in the entity list given to analyze(), so that the engine
    // has a reason to select this recognizer.
    RecordingRecognizer() : EntityRecognizer({"NOTHING"}, "Recording", "it") {}
    std::vector<analyzer::RecognizerResult> analyze(const QString &text, const QStringList &,
                                                    const analyzer::NlpArtifacts &) const override {
        seen = text;
        return {};
    }
    // Mutable because analyze() is const and still has to store what it was given.
    mutable QString seen;
};

// Goes below the detector and passes both forms straight to the engine: the text as written first,
// the NER form last. The recorder is not a pattern recognizer, so it must receive the NER form,
// while the BIC recognizer needs the capitals. Both forms have 23 characters, so offsets agree
// without any mapping.
TEST(FindingsCorpus, OnlyPatternRecognizersReadTheTextAsWritten) {
    auto pipelines = std::make_shared<analyzer::PipelineMap>();
    pipelines->emplace_back("it", fake_pipeline({{"Mario Rossi", "PER"}}));
    analyzer::AnalyzerEngine engine(std::make_shared<analyzer::SpacyNlpEngine>(pipelines), {"it"});
    auto recording = std::make_shared<RecordingRecognizer>();
    engine.registry().add_recognizer(recording);
    engine.registry().add_recognizer(core::detection::bic_recognizer("it"));
    const auto results =
        engine.analyze("MARIO ROSSI UNCRITMMXXX", "it", {"NOTHING", "PERSON", "BIC_CODE"}, 0.5,
                       QStringLiteral("Mario Rossi Uncritmmxxx"));
    EXPECT_EQ(recording->seen, "Mario Rossi Uncritmmxxx");
    QStringList types;
    for (const auto &r : results) types << r.entity_type;
    // This is the engine's order and not the reading order: the name starts at 0 and the code at
    // 12.
    EXPECT_EQ(types, QStringList({"BIC_CODE", "PERSON"}));
}

}  // namespace
