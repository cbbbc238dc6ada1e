/*
 * Checks that an Anonymizer built from a session and a provider alone falls back on the detector
 * shared by the process. With no model installed the construction throws; once a model folder
 * exists and the shared services are replaced with fakes, it succeeds and a person is replaced
 * through that detector. The fakes have to be in place before the text is anonymized, because they
 * supply the pipeline.
 */
#include "core/anonymization/anonymizer.h"

#include "../../analyzer/fake_pipeline.h"
#include "../process_state.h"
#include "base/errors.h"
#include "core/detection/presidio_detector.h"
#include "core/models/models_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace core {
namespace {

using anonymization::AliasProvider;
using anonymization::AliasStyle;
using detection::PresidioDetector;

// An empty config.cfg in the model's folder is enough for the model to count as installed here,
// because the test replaces the loading of the pipeline.
void install_italian_model() {
    const QString folder =
        QDir(models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"));
    ASSERT_FALSE(QFileInfo(folder).isSymLink());  // never write through a link to a fixture
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(QDir(folder).filePath(QStringLiteral("config.cfg"))).open(QIODevice::WriteOnly);
}

// The anonymizer built without a detector uses the shared one, and finds what its pipelines
// find: here a stand-in Italian pipeline that knows one person.
class AnonymizerSharedDetectorTest : public test_support::ProcessStateTest {};

TEST_F(AnonymizerSharedDetectorTest, TakesTheProcessWideDetector) {
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{"it"});
    auto session = std::make_shared<anonymization::Session>();
    auto provider = std::make_shared<AliasProvider>(AliasStyle::PLACEHOLDER);
    EXPECT_THROW(anonymization::Anonymizer(session, provider),
                 base::RuntimeError);  // no model installed

    install_italian_model();
    // A reference, not a copy: the functions assigned below reach the shared detector itself.
    detection::DetectorServices &services = PresidioDetector::default_services();
    services.load_pipeline = [](const QString &) {
        return std::make_shared<analyzer::testing::FakePipeline>(
            std::vector<std::pair<QString, QString>>{{"Mario Rossi", "PER"}});
    };
    // No pattern recognizers, so the only finding is the person from the fake pipeline.
    services.recognizers_for_languages = [](const QStringList &) {
        return detection::PatternRecognizers();
    };
    anonymization::Anonymizer anonymizer(session, provider);
    EXPECT_EQ(anonymizer.detector(), PresidioDetector::instance());
    EXPECT_EQ(anonymizer.anonymize(QString::fromUtf8("Ciao 😀 Mario Rossi!")),
              QString::fromUtf8("Ciao 😀 [PERSONA_1]!"));
}

}  // namespace
}  // namespace core
