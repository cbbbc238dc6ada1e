/*
 * Checks which pattern recognizers a language code selects, and in which order. Recognizers are
 * reduced to "entity/language" labels and compared with fixed lists, so a changed order fails just
 * like a missing entry. In the lists a language's own types come first, followed by three shared
 * ones: BIC code, monetary amount and five-digit postal code.
 */
#include "core/detection/country_specific_recognizers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using core::detection::recognizers_for_language;
using core::detection::recognizers_for_languages;

// Takes the first supported type of each recognizer, which must therefore have at least one.
QStringList entities_and_languages(const core::detection::PatternRecognizers &recognizers) {
    QStringList out;
    for (const auto &r : recognizers) {
        out << r->supported_entities().front() + '/' + r->supported_language();
    }
    return out;
}

const QStringList &italian_entities() {
    static const QStringList value = {
        "IT_CODICE_FISCALE/it", "IT_PARTITA_IVA/it", "IT_IBAN/it",         "IT_TARGA/it",
        "IT_ADDRESS/it",        "IT_PHONE/it",       "IT_IUV/it",          "IT_IUR/it",
        "IT_PAYMENT_CODE/it",   "BIC_CODE/it",       "MONETARY_AMOUNT/it", "POSTAL_CODE_5/it"};
    return value;
}

const QStringList &english_entities() {
    static const QStringList value = {"US_SSN/en",          "US_DRIVER_LICENSE/en",
                                      "US_BANK_ROUTING/en", "US_EIN/en",
                                      "UK_NINO/en",         "UK_VAT/en",
                                      "UK_UTR/en",          "BIC_CODE/en",
                                      "MONETARY_AMOUNT/en", "POSTAL_CODE_5/en"};
    return value;
}

TEST(RecognizerSelection, LanguagesInTheOrderOfTheCodes) {
    EXPECT_EQ(entities_and_languages(recognizers_for_languages({"it", "en"})),
              italian_entities() + english_entities());
    EXPECT_EQ(entities_and_languages(recognizers_for_languages({"en", "it"})),
              english_entities() + italian_entities());
    EXPECT_EQ(
        entities_and_languages(recognizers_for_language("de")),
        QStringList({"DE_PERSONALSTEUERNNUMMER/de", "DE_IBAN/de", "DE_KREDITOR_ID/de",
                     "DE_USTIDNR/de", "BIC_CODE/de", "MONETARY_AMOUNT/de", "POSTAL_CODE_5/de"}));
    // The language's own recognizers plus the three shared ones.
    EXPECT_EQ(recognizers_for_language("fr").size(), 4u + 3u);
    EXPECT_EQ(recognizers_for_language("es").size(), 5u + 3u);
}

// Codes are matched by exact case: "IT" selects nothing although "it" does.
TEST(RecognizerSelection, UnknownCodesGiveNothing) {
    for (const QString code : {"IT", "", "pt"}) {
        EXPECT_TRUE(recognizers_for_language(code).empty()) << code.toStdString();
    }
    EXPECT_TRUE(recognizers_for_languages({}).empty());
}

// A repeated code is not merged: 12 Italian recognizers twice make 24. The list keeps all objects
// alive while the addresses are compared, so no address can be reused.
TEST(RecognizerSelection, EveryCallBuildsNewObjects) {
    const auto twice = recognizers_for_languages({"it", "it"});
    ASSERT_EQ(twice.size(), 24u);
    QSet<const void *> distinct;
    for (const auto &r : twice) distinct.insert(r.get());
    EXPECT_EQ(distinct.size(), 24);
}

}  // namespace
