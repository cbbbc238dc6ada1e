/*
 * Checks that findings are dropped when their whole normalised text is a stop word of the given
 * language or a user word, and that the built-in tables hold normalised entries. The helper wraps
 * plain strings as findings, runs the filter and returns the surviving values in order.
 */
#include "core/detection/stop_words.h"

#include <gtest/gtest.h>

namespace {

using core::detection::filter_stop_words;

struct Finding {
    QString value;
    QString text() const { return value; }
};

QStringList kept(const QStringList &texts, const QString &language,
                 const QSet<QString> &user_words = {}) {
    std::vector<Finding> findings;
    for (const QString &t : texts) findings.push_back({t});
    QStringList result;
    for (const Finding &f : filter_stop_words(findings, language, user_words)) {
        result << f.value;
    }
    return result;
}

TEST(StopWords, WholeNormalisedTextsOfTheLanguageAreRemoved) {
    // Case, outer blanks and trailing stops or colons are ignored, but a doubled inner blank,
    // extra words or a final carriage return keep the finding.
    EXPECT_EQ(kept({"IVA", "iva", "IVA:", " Codice Fiscale ", "c.f.", "C.F", "Codice  Fiscale",
                    "Iva 22%", "Mario Rossi", "Codice Fiscale\r", "Codice Fiscale\n"},
                   "it"),
              QStringList({"Codice  Fiscale", "Iva 22%", "Mario Rossi", "Codice Fiscale\r"}));
    EXPECT_EQ(kept({"Rechnung"}, "de"), QStringList());
    EXPECT_EQ(kept({"Rechnung"}, "it"), QStringList({"Rechnung"}));
    // A language without a table removes nothing.
    EXPECT_EQ(kept({"IVA", "Rechnung"}, "pt"), QStringList({"IVA", "Rechnung"}));
    EXPECT_EQ(
        kept({QStringLiteral("n°"), QStringLiteral("N°."), QStringLiteral("ÉCHANTILLON")}, "fr"),
        QStringList());
    // User words are normalised too: "Rossi." removes "ROSSI".
    EXPECT_EQ(kept({"ROSSI", "Bianchi"}, "en", {"Rossi."}), QStringList({"Bianchi"}));
    EXPECT_EQ(kept({}, "it"), QStringList());
}

TEST(StopWords, TablesCollapseCaseAndTrailingStopVariants) {
    // These are sizes after variants have merged, so adding a new word changes them.
    const std::pair<const char *, int> sizes[] = {
        {"it", 155}, {"en", 118}, {"de", 90}, {"fr", 109}, {"es", 100}};
    for (const auto &[language, size] : sizes) {
        EXPECT_EQ(core::detection::NORMALIZED_BASE_BY_LANG().at(language).size(), size) << language;
    }
    EXPECT_TRUE(core::detection::NORMALIZED_BASE_BY_LANG().at("de").contains("ust.-idnr"));
    EXPECT_EQ(core::detection::_normalize_for_match(QStringLiteral(" ;STRASSE.\t")),
              QStringLiteral("strasse"));
}

}  // namespace
