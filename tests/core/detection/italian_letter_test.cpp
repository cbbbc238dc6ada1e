// The detection engine over a real (tiny, trained) Italian pipeline on a committed letter,
// checked against presidio-analyzer run with the same pipeline (tools/detect_oracle.py).

#include "analyzer/analyzer_engine.h"
#include "analyzer/spacy_nlp_engine.h"
#include "base/errors.h"
#include "core/detection/presidio_detector.h"
#include "core/models/models_manager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

#include "../process_state.h"
#include "findings.h"
#include "fixture_files.h"

#include <algorithm>
#include <tuple>

namespace {

using core::detection::DetectedEntity;
using core::detection::PresidioDetector;
using test_support::Finding;

constexpr char kPipeline[] = VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike";

// A failed open is recorded but the function still returns, with an empty string. ASSERT_TRUE
// cannot be used here because it needs a function returning void.
QString read(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString letter() { return read(VELMORA_FIXTURES_DIR "/core/detectors/lettera.txt"); }

// A copy of the tiny pipeline installed as the Italian model of the user models folder.
void install_italian_pipeline() {
    // The old folder goes first so that no files from an earlier install mix with the copy.
    const QString folder = QDir(core::models::user_models_dir()).filePath("it_core_news_lg");
    QDir(folder).removeRecursively();
    // A failure here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(test_support::copy_tree(kPipeline, folder));
}

TEST(ItalianLetter, AnalyzerAgreesWithPresidioOnTheSamePipeline) {
    // The engine is put together by hand from the fixture pipeline, with no installed model or
    // settings involved, so a difference points at analysis itself.
    auto pipelines = std::make_shared<analyzer::PipelineMap>();
    pipelines->emplace_back("it", analyzer::load_spacy_pipeline(kPipeline));
    const analyzer::AnalyzerEngine engine(std::make_shared<analyzer::SpacyNlpEngine>(pipelines),
                                          {"it"});
    // These types and the 0.5 threshold belong with the stored findings: changing them here calls
    // for a matching expected file.
    const QStringList entities = {"PERSON",        "LOCATION",     "ORGANIZATION", "DATE_TIME",
                                  "EMAIL_ADDRESS", "PHONE_NUMBER", "CREDIT_CARD",  "URL",
                                  "IP_ADDRESS",    "IBAN_CODE"};
    std::vector<Finding> ours;
    test_support::add_findings(ours, engine.analyze(letter(), "it", entities, 0.5));
    const auto expected = QJsonDocument::fromJson(
        read(VELMORA_FIXTURES_DIR "/core/detectors/lettera_presidio.json").toUtf8());
    std::vector<Finding> presidio = test_support::findings_from_json(expected.array());
    // Order is not under test, so both sides are sorted before they are compared.
    std::sort(ours.begin(), ours.end());
    std::sort(presidio.begin(), presidio.end());
    EXPECT_EQ(test_support::describe(ours), test_support::describe(presidio));
}

class ItalianDetector : public test_support::ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // The temporary QSettings is destroyed at the end of the statement, which writes the value
        // out before a test builds its detector.
        QSettings().setValue("languages/working", QStringList{"it"});
    }
};

TEST_F(ItalianDetector, FindsThePersonalDataOfTheLetterInItsOffsets) {
    // Has to come before the detector is built, since building needs an installed model.
    install_italian_pipeline();
    PresidioDetector detector(core::detection::DetectorServices::defaults());
    const QString text = letter();
    const auto found = detector.detect(text);
    for (const DetectedEntity &f : found) {
        // mid counts UTF-16 units. Within the BMP each character is one unit, so offsets counted
        // in characters select the same text.
        EXPECT_EQ(f.text(), text.mid(f.start(), f.end() - f.start()));  // the letter is in the BMP
    }
    // Ranges exclude their end: 0 to 6 covers characters 0 through 5. The list is a minimum, so
    // further findings do not fail the test, and scores are left out of the match.
    const std::vector<std::tuple<QString, qsizetype, qsizetype>> wanted = {
        {"LOCATION", 0, 6},          {"PERSON", 39, 53},          {"PERSON", 66, 77},
        {"LOCATION", 87, 91},        {"LOCATION", 102, 108},      {"PERSON", 115, 126},
        {"LOCATION", 138, 144},      {"PERSON", 160, 172},        {"IBAN_CODE", 229, 256},
        {"PERSON", 270, 281},        {"IBAN_CODE", 299, 332},     {"LOCATION", 354, 360},
        {"EMAIL_ADDRESS", 381, 403}, {"EMAIL_ADDRESS", 408, 438}, {"PHONE_NUMBER", 520, 530},
        {"PERSON", 551, 564},
    };
    for (const auto &[type, start, end] : wanted) {
        const bool present = std::any_of(found.begin(), found.end(), [&](const DetectedEntity &f) {
            return f.entity_type() == type && f.start() == start && f.end() == end;
        });
        EXPECT_TRUE(present) << type.toStdString() << " " << start << "-" << end << " "
                             << text.mid(start, end - start).toStdString();
    }
    // Findings ascend by start, and at the same start the higher score comes first. Ties in both
    // may stand in either order.
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.start() < b.start() || (a.start() == b.start() && a.score() > b.score());
    }));
}

TEST_F(ItalianDetector, TheSharedInstanceIsBuiltOnceAndReplacedOnlyByASuccessfulReload) {
    PresidioDetector::default_services() = core::detection::DetectorServices::defaults();
    // The failed build must not be remembered: once the model is installed, the next call has to
    // succeed.
    EXPECT_THROW(PresidioDetector::instance(), base::RuntimeError);  // nothing installed yet
    install_italian_pipeline();
    // Held across the reload, so it can be compared with its replacement and used again
    // afterwards.
    const auto first = PresidioDetector::instance();
    EXPECT_EQ(PresidioDetector::instance(), first);
    PresidioDetector::reload();
    const auto second = PresidioDetector::instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->supported_languages(), QStringList({"it"}));  // the old one still works
    // With the models gone the reload cannot build a detector. It must throw and leave the current
    // instance in place, which the last line checks.
    QDir(core::models::user_models_dir()).removeRecursively();
    EXPECT_THROW(PresidioDetector::reload(), base::RuntimeError);
    EXPECT_EQ(PresidioDetector::instance(), second);
}

}  // namespace
