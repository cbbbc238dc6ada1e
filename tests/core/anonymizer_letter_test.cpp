// The anonymization core over the real detector with a tiny trained Italian pipeline: a letter
// goes out without its personal data and comes back whole.

#include "core/anonymizer.h"
#include "core/deanonymizer.h"
#include "core/detectors/presidio_detector.h"
#include "core/models_manager.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "process_state.h"

namespace core {
namespace {

using detectors::AliasProvider;
using detectors::AliasStyle;
using detectors::PresidioDetector;

QString letter() {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/core/detectors/lettera.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

class AnonymizerLetterTest : public test_support::ProcessStateTest {};

TEST_F(AnonymizerLetterTest, LetterLeavesWithoutItsDataAndComesBackWhole) {
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{"it"});
    // A copy of the tiny pipeline as the Italian model (the fixture removes it again).
    const QString folder = QDir(user_models_dir()).filePath(QStringLiteral("it_core_news_lg"));
    ASSERT_TRUE(test_support::copy_tree(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), folder));
    auto session = std::make_shared<Session>();
    Anonymizer anonymizer(
        session, std::make_shared<AliasProvider>(AliasStyle::PLACEHOLDER),
        std::make_shared<PresidioDetector>(detectors::DetectorServices::defaults()));
    const QString original = QString::fromUtf8("😀 ") + letter();
    const QString anonymized = anonymizer.anonymize(original);

    EXPECT_GE(session->mapping_count(), 10);
    for (const char *data : {"Mario Rossi", "Giulia Bianchi", "IT60X0542811101000000123456",
                             "mario.rossi@azienda.it", "3471234567", "Anna Esposito"})
        EXPECT_FALSE(anonymized.contains(QLatin1String(data))) << data;
    EXPECT_EQ(DeAnonymizer(session).deanonymize(anonymized), original) << anonymized.toStdString();
}

}  // namespace
}  // namespace core
