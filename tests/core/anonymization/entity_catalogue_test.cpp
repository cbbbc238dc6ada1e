/*
 * Pins down the tables of entity types, the choice of types by language and the labels shown for
 * them. Types are the base list followed by the lists of the chosen languages, and the chosen
 * languages are read from the application's QSettings. Labels come from the loaded translation
 * catalogue, with a built-in text behind it. Settings and catalogue outlive a single test, so the
 * tests that change them put them back.
 */
#include "core/anonymization/entity_catalogue.h"

#include "base/paths.h"
#include "core/i18n.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace core::detection {
namespace {

class EntityCatalogueTest : public ::testing::Test {
protected:
    // QSettings is persistent, so without this a language choice would leak into later tests and
    // later runs.
    void TearDown() override { QSettings().remove(QStringLiteral("languages/working")); }

    static void set_working_languages(const QStringList &codes) {
        QSettings().setValue(QStringLiteral("languages/working"), codes);
    }
};

TEST_F(EntityCatalogueTest, TablesHoldFortyTwoDistinctTypesWithLabels) {
    QSet<QString> types(anonymization::BASE_ENTITY_TYPES().begin(),
                        anonymization::BASE_ENTITY_TYPES().end());
    // `total` counts every entry and `types` only distinct ones, so both being 42 proves that no
    // type is listed twice, within a country or across countries. The base list gives 13, the
    // countries 29.
    qsizetype total = anonymization::BASE_ENTITY_TYPES().size();
    for (const QStringList &country : anonymization::COUNTRY_SPECIFIC_ENTITY_TYPES()) {
        total += country.size();
        types.unite(QSet<QString>(country.begin(), country.end()));
    }
    EXPECT_EQ(anonymization::BASE_ENTITY_TYPES().size(), 13);
    EXPECT_EQ(total, 42);
    EXPECT_EQ(types.size(), 42);
    EXPECT_EQ(QSet<QString>(anonymization::ENTITY_LABELS().keyBegin(),
                            anonymization::ENTITY_LABELS().keyEnd()),
              types);
}

TEST_F(EntityCatalogueTest, TypesOfLanguagesComeBaseFirstThenByCodeOrder) {
    const QStringList it_en = anonymization::get_entity_types_for_languages({"it", "en"});
    ASSERT_EQ(it_en.size(), 29);
    // The list is laid out as 13 base types, then 9 for "it" at 13 to 21, then 7 for "en" from 22
    // on, 29 in all.
    EXPECT_EQ(it_en.mid(0, 13), anonymization::BASE_ENTITY_TYPES());
    EXPECT_EQ(it_en.mid(13, 9), anonymization::COUNTRY_SPECIFIC_ENTITY_TYPES()["it"]);
    EXPECT_EQ(it_en.mid(22), anonymization::COUNTRY_SPECIFIC_ENTITY_TYPES()["en"]);
    // The country lists follow the order of the codes passed in, and the repeated "en" adds
    // nothing.
    const QStringList en_it = anonymization::get_entity_types_for_languages({"en", "it", "en"});
    EXPECT_EQ(en_it.mid(13, 7), anonymization::COUNTRY_SPECIFIC_ENTITY_TYPES()["en"]);
    EXPECT_EQ(en_it.size(), 29);
    EXPECT_EQ(anonymization::get_entity_types_for_languages({}),
              anonymization::BASE_ENTITY_TYPES());
    // An unknown code, an upper-case one and an empty one are ignored without an error: codes are
    // matched case-sensitively.
    EXPECT_EQ(anonymization::get_entity_types_for_languages({"pt", "IT", ""}),
              anonymization::BASE_ENTITY_TYPES());
    for (const char *code : {"pt", "IT", ""})
        EXPECT_TRUE(anonymization::country_specific_entity_types_for_language(code).isEmpty());
}

TEST_F(EntityCatalogueTest, SelectedLanguagesComeFromTheWorkingLanguages) {
    set_working_languages({"de", "fr"});
    // This object points at another application's settings and gets no value here, yet the answer
    // is the list stored in the default QSettings.
    QSettings other(QStringLiteral("Elsewhere"), QStringLiteral("Other"));
    EXPECT_EQ(anonymization::get_selected_language_codes(&other), (QStringList{"de", "fr"}));
    const QStringList types = anonymization::get_entity_types_for_selected_languages();
    EXPECT_EQ(types.size(), 13 + 4 + 4);
    EXPECT_EQ(types.mid(13, 4), anonymization::COUNTRY_SPECIFIC_ENTITY_TYPES()["de"]);
}

TEST_F(EntityCatalogueTest, LabelsPreferTheCatalogueText) {
    QTemporaryDir locales;
    const auto write = [&](const char *name, const QByteArray &json) {
        test_support::write_file(QDir(locales.path()).filePath(QString::fromLatin1(name)), json);
    };
    // Covers the entries that do not count as a translation: an empty text, and a text that merely
    // repeats its key. Both fall back to the built-in label.
    write("en.json",
          R"({"entity.PERSON": "People", "entity.LOCATION": "", "entity.URL": "entity.URL"})");
    init_i18n(QStringLiteral("en"), locales.path());
    EXPECT_EQ(anonymization::get_entity_label("PERSON"), QStringLiteral("People"));
    EXPECT_EQ(anonymization::get_entity_label("LOCATION"), QStringLiteral("Indirizzi e luoghi"));
    EXPECT_EQ(anonymization::get_entity_label("URL"), QStringLiteral("URL web"));
    // Neither type has an entry in this catalogue, and both show their own code.
    EXPECT_EQ(anonymization::get_entity_label("NRP"), QStringLiteral("NRP"));
    EXPECT_EQ(anonymization::get_entity_label("FORCED"), QStringLiteral("FORCED"));
    // The catalogue is program-wide, so the regular one is loaded again for the tests that follow.
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    init_i18n(QStringLiteral("en"), base::app_dir() + QStringLiteral("/locales"));
}

}  // namespace
}  // namespace core::detection
