/*
 * Checks how texts are looked up, formatted and switched between languages, and that the shipped
 * catalogues agree with each other and with the sources. The fixture's cases work on small
 * catalogues written into a temporary folder, while the plain cases need no folder or read the
 * source tree. The loaded catalogues belong to the process: init_i18n and set_language replace
 * them and t reads them, so a case has to load its own before it asks for a text.
 */
#include "core/i18n.h"

#include "base/errors.h"
#include "base/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace {

class I18nTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two files differ on purpose: some keys are only here, some texts are empty in
        // Italian, and one key has an object for its value.
        test_support::write_file(dir_.filePath("en.json"),
              R"({"greeting": "Hello", "count": "{n} of {total}", "one": "n={n}",
                  "braces": "{{literal}} {n}", "positional": "item {0}",
                  "spec": "[{n:>4}]", "digits": "{n:d}", "bad": "open { brace", "empty_it": "English text",
                  "only_en": "Only English", "nested": {"key": "ignored"}})");
        test_support::write_file(dir_.filePath("it.json"),
              R"({"greeting": "Ciao", "empty_it": "", "both_empty": "", "città": "Città ✓"})");
    }
    // Later tests of the process see the catalogues beside the program again.
    void TearDown() override { core::init_i18n("en", QDir(base::app_dir()).filePath("locales")); }
    QTemporaryDir dir_;
};

TEST_F(I18nTest, FallsBackToEnglishThenToTheKey) {
    core::init_i18n("it", dir_.path());
    EXPECT_EQ(core::get_language(), "it");
    EXPECT_EQ(core::t("greeting"), "Ciao");
    // An empty text counts as missing: English has one for this key, but none for "both_empty",
    // which ends at the key itself.
    EXPECT_EQ(core::t("empty_it"), "English text");
    EXPECT_EQ(core::t("only_en"), "Only English");
    EXPECT_EQ(core::t("both_empty"), "both_empty");
    EXPECT_EQ(core::t("missing.key", {{"n", 1}}), "missing.key");
    EXPECT_EQ(core::t("città"), "Città ✓");
    // Keys are looked up whole; the dot does not lead into the object under "nested".
    EXPECT_EQ(core::t("nested.key"), "nested.key");

    core::init_i18n("fr", dir_.path());  // no fr.json: English throughout, no error
    EXPECT_EQ(core::get_language(), "fr");
    EXPECT_EQ(core::t("greeting"), "Hello");
}

TEST_F(I18nTest, FormatsOnlyWithNamedArguments) {
    core::init_i18n("en", dir_.path());
    struct Case {
        const char *key;
        base::FormatArgs args;
        const char *expected;
    };
    // Without arguments a text comes back untouched, doubled braces included. With some, a name
    // that is not supplied leaves the whole text unformatted, so "{n} of {total}" keeps even its
    // "{n}". Spare arguments are ignored, and "{n:>4}" pads 7 to four characters.
    const Case cases[] = {
        {"one", {{"n", 3}}, "n=3"},
        {"count", {{"n", 3}}, "{n} of {total}"},
        {"count", {{"n", 3}, {"total", 5}, {"unused", "x"}}, "3 of 5"},
        {"positional", {{"n", 1}}, "item {0}"},
        {"braces", {}, "{{literal}} {n}"},
        {"braces", {{"n", 2}}, "{literal} 2"},
        {"spec", {{"n", 7}}, "[   7]"},
        {"bad", {}, "open { brace"},
    };
    for (const Case &c : cases) EXPECT_EQ(core::t(c.key, c.args), c.expected) << c.key;
    // The lone brace that passed without arguments is an error as soon as formatting takes place.
    EXPECT_THROW(core::t("bad", {{"n", 1}}), base::ValueError);
    EXPECT_THROW(core::t("digits", {{"n", QStringLiteral("text")}}), base::ValueError);
}

TEST_F(I18nTest, UnreadableCataloguesFail) {
    // In turn: a byte order mark, a byte that is not UTF-8, JSON cut short, and an array where an
    // object is needed.
    for (const QByteArray &content :
         {QByteArray("\xEF\xBB\xBF{\"a\": \"b\"}"), QByteArray("{\"a\": \"caf\xE9\"}"),
          QByteArray("{\"a\": "), QByteArray("[\"a\"]")}) {
        test_support::write_file(dir_.filePath("de.json"), content);
        EXPECT_THROW(core::init_i18n("de", dir_.path()), base::ValueError) << content.toStdString();
        // The folder, the language and the English catalogue were already replaced.
        EXPECT_EQ(core::get_language(), "de");
        EXPECT_EQ(core::t("greeting"), "Hello");
    }
}

TEST_F(I18nTest, SetLanguageSwitchesAndStores) {
    core::init_i18n("en", dir_.path());
    core::set_language("it");
    EXPECT_EQ(core::t("greeting"), "Ciao");
    EXPECT_EQ(QSettings().value("ui/language").toString(), "it");
    // False switches without storing, so the setting keeps the language set before.
    core::set_language("en", false);
    EXPECT_EQ(core::t("greeting"), "Hello");
    EXPECT_EQ(QSettings().value("ui/language").toString(), "it");
}

TEST_F(I18nTest, AvailableLanguagesInTableOrder) {
    core::init_i18n("en", dir_.path());
    test_support::write_file(dir_.filePath("pt.json"), "{}");
    using Pairs = QList<std::pair<QString, QString>>;
    // pt.json lies in the folder and still is not offered, so a file alone does not add a
    // language.
    EXPECT_EQ(core::available_languages(), (Pairs{{"en", "English"}, {"it", "Italiano"}}));
    QTemporaryDir empty;
    core::init_i18n("en", empty.path());
    // English is offered even where the folder holds no catalogue; t then has only keys to give.
    EXPECT_EQ(core::available_languages(), (Pairs{{"en", "English"}}));
    EXPECT_EQ(core::t("greeting"), "greeting");
}

TEST(I18n, LanguageOfTheLocaleName) {
    const QSet<QString> supported{"it", "en"};
    // The part before the underscore decides, and case counts: "IT_it" matches nothing.
    EXPECT_EQ(core::language_of_locale("it_CH", supported), "it");
    EXPECT_EQ(core::language_of_locale("en_GB", supported), "en");
    EXPECT_EQ(core::language_of_locale("pt_BR", supported), "");
    EXPECT_EQ(core::language_of_locale("C", supported), "");
    EXPECT_EQ(core::language_of_locale("it", supported), "it");
    EXPECT_EQ(core::language_of_locale("IT_it", supported), "");
}

TEST(I18n, ShippedCataloguesLoadAndHoldTheSameKeys) {
    const QString locales = QStringLiteral(VELMORA_SOURCE_DIR) + "/locales";
    core::init_i18n("en", locales);
    ASSERT_EQ(core::available_languages().size(), 5);
    const auto keys_of = [&locales](const QString &code) {
        QFile file(locales + "/" + code + ".json");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // QJsonObject gives its keys sorted, so their order within the files plays no part.
        return QJsonDocument::fromJson(file.readAll()).object().keys();
    };
    const QStringList english = keys_of("en");
    EXPECT_TRUE(english.contains("splash.tagline.first_run"));
    EXPECT_TRUE(english.contains("entity.IT_CODICE_FISCALE"));
    for (const auto &[code, name] : core::available_languages()) {
        EXPECT_NO_THROW(core::init_i18n(code, locales)) << code.toStdString();
        EXPECT_EQ(keys_of(code), english) << code.toStdString();
    }
}

// Reads the file itself instead of asking t, whose fallback to English would hide a text that is
// missing.
QJsonObject shipped_catalogue(const QString &code) {
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR) + "/locales/" + code + ".json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << code.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The names of a text's replacement fields; doubled braces are no field.
QSet<QString> fields_of(QString text) {
    // Doubled braces go first: "{{literal}} {n}" becomes "literal {n}" and yields "n" alone.
    text.replace(QLatin1String("{{"), QString()).replace(QLatin1String("}}"), QString());
    QSet<QString> fields;
    // The first group stops at a colon, so "{n:>4}" gives "n" without its format.
    static const QRegularExpression field(QStringLiteral(R"(\{([^{}:]*)(:[^{}]*)?\})"));
    for (auto it = field.globalMatch(text); it.hasNext();)
        fields.insert(it.next().captured(1));
    return fields;
}

TEST(I18n, ShippedCataloguesFillTheSameFieldsInEveryLanguage) {
    const QJsonObject english = shipped_catalogue("en");
    for (const QString code : {"it", "de", "fr", "es"}) {
        const QJsonObject catalogue = shipped_catalogue(code);
        for (auto it = english.begin(); it != english.end(); ++it) {
            EXPECT_FALSE(catalogue.value(it.key()).toString().isEmpty())
                << code.toStdString() << " " << it.key().toStdString();
            EXPECT_EQ(fields_of(catalogue.value(it.key()).toString()),
                      fields_of(it.value().toString()))
                << code.toStdString() << " " << it.key().toStdString();
        }
    }
}

// Every key that the program's sources pass to t as a literal is in the catalogues (the test
// above holds the five files to the same keys).
TEST(I18n, EveryKeyTheSourcesAskForIsInTheCatalogues) {
    const QJsonObject english = shipped_catalogue("en");
    // The word boundary lets "core::t(" through but not "format(", and a line break may follow the
    // parenthesis. Keys built at run time are not seen.
    static const QRegularExpression call(
        QStringLiteral(R"re(\bt\(\s*QStringLiteral\("([^"]+)"\))re"));
    int found = 0;
    QDirIterator files(QStringLiteral(VELMORA_SOURCE_DIR) + "/src", {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = call.globalMatch(source); it.hasNext();) {
            const QString key = it.next().captured(1);
            ++found;
            EXPECT_TRUE(english.contains(key)) << key.toStdString() << " in "
                                               << files.filePath().toStdString();
        }
    }
    // Without a lower bound the test would also pass with a pattern or a folder that finds
    // nothing.
    EXPECT_GT(found, 100);
}

}  // namespace
