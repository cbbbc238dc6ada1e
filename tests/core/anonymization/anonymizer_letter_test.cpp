// The anonymization core over the real detector with a tiny trained Italian pipeline: a letter
// goes out without its personal data and comes back whole.

#include "core/anonymization/anonymizer.h"
#include "core/anonymization/deanonymizer.h"
#include "core/detection/presidio_detector.h"
#include "core/models/models_manager.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "../process_state.h"
#include "fixture_files.h"

namespace core {
namespace {

using anonymization::AliasProvider;
using anonymization::AliasStyle;
using detection::PresidioDetector;

// gtest's ASSERT macros return without a value, so only EXPECT compiles in a function that returns
// a string.
QString letter() {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/core/detectors/lettera.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

class AnonymizerLetterTest : public test_support::ProcessStateTest {};

TEST_F(AnonymizerLetterTest, LetterLeavesWithoutItsDataAndComesBackWhole) {
    // The working language and the model folder are both in place before the detector is built, so
    // they are ready whenever it reads them.
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{"it"});
    // A copy of the tiny pipeline as the Italian model (the fixture removes it again).
    const QString folder =
        QDir(models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"));
    ASSERT_TRUE(test_support::copy_tree(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), folder));
    // The session is the only link between the two directions: the anonymizer registers its pairs
    // there and the DeAnonymizer below reads them to put the originals back.
    auto session = std::make_shared<anonymization::Session>();
    anonymization::Anonymizer anonymizer(
        session, std::make_shared<AliasProvider>(AliasStyle::PLACEHOLDER),
        std::make_shared<PresidioDetector>(detection::DetectorServices::defaults()));
    // The emoji is one code point but two UTF-16 units, so from here on each code point offset is
    // at least one less than the QString index. Confusing the two would put the replacements one
    // place off and leave pieces of the data behind.
    const QString original = QString::fromUtf8("😀 ") + letter();
    const QString anonymized = anonymizer.anonymize(original);

    // Guards against a detector that finds next to nothing: the round trip alone would also pass
    // on a text left unchanged.
    EXPECT_GE(session->mapping_count(), 10);
    for (const char *data : {"Mario Rossi", "Giulia Bianchi", "IT60X0542811101000000123456",
                             "mario.rossi@azienda.it", "3471234567", "Anna Esposito"})
        EXPECT_FALSE(anonymized.contains(QLatin1String(data))) << data;
    EXPECT_EQ(anonymization::DeAnonymizer(session).deanonymize(anonymized), original)
        << anonymized.toStdString();
}

// Characters outside the Basic Multilingual Plane on every line, so that some stand at every
// edge where the recognizers cut a long text.
TEST_F(AnonymizerLetterTest, ALongChatWithEmojiOnEveryLineIsAnonymized) {
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{"it"});
    const QString folder =
        QDir(models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"));
    ASSERT_TRUE(test_support::copy_tree(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), folder));
    auto session = std::make_shared<anonymization::Session>();
    anonymization::Anonymizer anonymizer(
        session, std::make_shared<AliasProvider>(AliasStyle::PLACEHOLDER),
        std::make_shared<PresidioDetector>(detection::DetectorServices::defaults()));
    const QStringList lines = {
        QString::fromUtf8("ciao come stai 👍"),
        QString::fromUtf8("[12/03/2024, 18:04] Mario Rossi: ci vediamo alle 8 😀😀"),
        QString::fromUtf8("scrivimi a mario.rossi@azienda.it 🎉 o chiama il 3471234567"),
        QString::fromUtf8("ok 𝄞 a domani, saluti da Giulia Bianchi 🙏"),
    };
    QString chat;
    // size() counts UTF-16 units, so whole lines are added until the text reaches 102400 units;
    // the four lines take turns through the remainder.
    for (int i = 0; chat.size() < 100 * 1024; ++i) chat += lines[i % lines.size()] + u'\n';
    const QString anonymized = anonymizer.anonymize(chat);
    // Both values recur every fourth line, so one missed repetition anywhere in the text fails the
    // check.
    for (const char *data : {"mario.rossi@azienda.it", "3471234567"})
        EXPECT_FALSE(anonymized.contains(QLatin1String(data))) << data;
    // The thumbs-up stands only in the first line, which holds no personal data; a changed count
    // means that a replacement damaged its neighbours.
    EXPECT_EQ(anonymized.count(QString::fromUtf8("👍")), chat.count(QString::fromUtf8("👍")));
    EXPECT_EQ(anonymization::DeAnonymizer(session).deanonymize(anonymized), chat);
}

}  // namespace
}  // namespace core
