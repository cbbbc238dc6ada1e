/*
 * Checks the catalogue of languages and spaCy model variants, and what is derived from it together
 * with the user's settings. Most tests store a variant or a list of working languages in
 * QSettings, then ask for the effective model, the required packages or the OCR languages. Others
 * lay out files in a folder to see how transformer models, Tesseract data and installed packages
 * are recognised. Stored values are interpreted when they are read, so a changed setting takes
 * effect on the next call.
 */
#include "core/models/language_manager.h"

#include "../process_state.h"
#include "core/i18n.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace {

QStringList codes_of(const QList<core::models::LanguageModel> &rows) {
    QStringList codes;
    for (const auto &row : rows) codes << row.code;
    return codes;
}

// The expected default depends on the locale of the machine, so it is worked out here and not
// written as a constant. A locale outside the five languages gives "en".
QString system_default() {
    const QString language =
        core::language_of_locale(QLocale::system().name(), {"it", "en", "de", "fr", "es"});
    return language.isEmpty() ? QStringLiteral("en") : language;
}

// Every test starts with an empty settings store and no installed model.
class LanguageManagerTest : public test_support::ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a stray model is reported
        // as such and not as a series of odd mismatches.
        ASSERT_FALSE(core::models::is_trf_bundled()) << "a transformer model lies beside the tests";
    }
};

TEST_F(LanguageManagerTest, CatalogueLookups) {
    ASSERT_EQ(core::models::AVAILABLE_LANGUAGES().size(), 5);
    // Five languages with four variants each. Fatal, because an element is read by index at the
    // end of the test.
    ASSERT_EQ(core::models::AVAILABLE_MODEL_VARIANTS().size(), 20);
    // Codes are matched with their letter case, and an unknown or empty code gives no value.
    EXPECT_FALSE(core::models::get_language_by_code("IT"));
    EXPECT_FALSE(core::models::get_language_by_code(""));
    const auto fr = core::models::get_language_by_code("fr");
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->name, "French (Français)");
    EXPECT_EQ(fr->tesseract_code, "fra");
    EXPECT_TRUE(fr->url.endsWith("/fr_core_news_lg-3.7.0/fr_core_news_lg-3.7.0-py3-none-any.whl"));
    // This lookup knows only the package in the language's own entry, the "lg" one for Italian;
    // packages of other variants are not found.
    EXPECT_FALSE(core::models::get_language_by_spacy_name("it_core_news_sm"));
    EXPECT_EQ(core::models::get_language_by_spacy_name("it_core_news_lg")->code, "it");

    EXPECT_TRUE(core::models::get_model_variants_for_language("pt").isEmpty());
    QStringList keys;
    for (const auto &v : core::models::get_model_variants_for_language("es")) keys << v.variant_key;
    EXPECT_EQ(keys, QStringList({"sm", "md", "lg", "trf"}));
    for (const auto &v : core::models::AVAILABLE_MODEL_VARIANTS()) {
        EXPECT_EQ(v.requires_gpu, v.variant_key == "trf");
        EXPECT_TRUE(v.url.endsWith("/" + v.spacy_model_name + "-3.7.0-py3-none-any.whl"));
        if (v.variant_key == "trf") {
            // A "trf" variant has no spaCy package of its own: it names the one in the language's
            // entry and differs in size and in needing a GPU.
            EXPECT_EQ(v.spacy_model_name,
                      core::models::get_language_by_code(v.language_code)->spacy_model_name);
            EXPECT_EQ(v.size_mb, 700);
        }
    }
    EXPECT_EQ(core::models::AVAILABLE_MODEL_VARIANTS()[2].label, "Large (lg) — Consigliato");
}

// An unknown or empty stored key gives "lg", as does a missing one. A language without variants,
// such as "pt", gives nothing even when a key is stored for it.
TEST_F(LanguageManagerTest, SelectedVariantFallsBackToTheDefault) {
    struct Case {
        const char *language;
        std::optional<QString> stored;
        std::optional<QString> expected_key;
    };
    const Case cases[] = {
        {"fr", std::nullopt, "lg"}, {"de", "md", "md"}, {"en", "trf", "trf"},
        {"it", "xl", "lg"},         {"it", "", "lg"},   {"it", "LG", "lg"},
        {"pt", "lg", std::nullopt},
    };
    for (const Case &c : cases) {
        QSettings().clear();
        if (c.stored) core::models::set_selected_variant(c.language, *c.stored);
        const auto selected = core::models::get_selected_variant(c.language);
        // Fatal, because the expected key is dereferenced below whenever a variant was found.
        ASSERT_EQ(selected.has_value(), c.expected_key.has_value()) << c.language;
        if (selected) {
            EXPECT_EQ(selected->variant_key, *c.expected_key) << c.language;
            EXPECT_EQ(selected->language_code, c.language);
        }
    }
    // Storing does not validate: "xl" is kept as written, and the fallback happens only on
    // reading.
    core::models::set_selected_variant("es", "xl");
    EXPECT_EQ(QSettings().value("models/es/variant").toString(), "xl");
}

TEST_F(LanguageManagerTest, TransformerFolderNeedsItsConfig) {
    QTemporaryDir app;
    EXPECT_FALSE(core::models::has_transformer_model(app.path()));
    test_support::write_file(app.filePath("models_hf_ner"), {});  // a file, not a folder
    EXPECT_FALSE(core::models::has_transformer_model(app.path()));
    QFile::remove(app.filePath("models_hf_ner"));
    QDir().mkpath(app.filePath("models_hf_ner"));
    EXPECT_FALSE(core::models::has_transformer_model(app.path()));
    // An empty config.json is enough: the check looks for the file and does not read it.
    test_support::write_file(app.filePath("models_hf_ner/config.json"), {});
    EXPECT_TRUE(core::models::has_transformer_model(app.path()));
}

TEST_F(LanguageManagerTest, EffectiveModelTakesTheVariantsPackage) {
    core::models::set_selected_variant("en", "md");
    core::models::set_selected_variant("it", "trf");
    const auto en = core::models::effective_language_model("en");
    ASSERT_TRUE(en);
    // The package name, version, address and size come from the "md" variant, at index 1 in the
    // order sm, md, lg, trf. The language name, Tesseract code and locale stay those of the
    // catalogue entry.
    EXPECT_EQ(*en, (core::models::LanguageModel{
                       "en", "English", "en_core_web_md", "eng", "3.7.0",
                       core::models::get_model_variants_for_language("en")[1].url, 40, "en_US",
                       std::nullopt}));
    const auto it = core::models::effective_language_model("it");
    // With "trf" the package is still the "lg" one, but the size is the variant's 700, not the 540
    // that required_spacy_models() reports for Italian.
    EXPECT_EQ(it->spacy_model_name, "it_core_news_lg");
    EXPECT_EQ(it->size_mb, 700);
    EXPECT_FALSE(core::models::effective_language_model("xx"));
}

TEST_F(LanguageManagerTest, WorkingLanguagesFromTheStore) {
    struct Case {
        std::optional<QVariant> stored;
        QStringList expected;
    };
    // A missing key or an empty string gives the system default, while a stored empty list stays
    // empty. In a list, empty strings and the number 3 are dropped, but unknown codes and
    // duplicates are kept in order.
    const Case cases[] = {
        {std::nullopt, {system_default()}},
        {QVariant(QStringLiteral("it")), {"it"}},
        {QVariant(QString()), {system_default()}},
        {QVariant(QStringList{"fr", "", "xx", "fr"}), {"fr", "xx", "fr"}},
        {QVariant(QVariantList{QStringLiteral("de"), 3, QStringLiteral("es")}), {"de", "es"}},
        {QVariant(QStringList{}), {}},
    };
    for (const Case &c : cases) {
        QSettings().clear();
        if (c.stored) QSettings().setValue("languages/working", *c.stored);
        EXPECT_EQ(core::models::get_working_languages(), c.expected);
    }
    QSettings().setValue("languages/working", QStringList{"fr", "", "xx", "fr"});
    // Turning codes into catalogue entries drops "xx", which has none; the repeated "fr" remains.
    EXPECT_EQ(codes_of(core::models::working_language_objects()), QStringList({"fr", "fr"}));
    EXPECT_EQ(core::models::default_working_languages(), QStringList{system_default()});
}

// An empty list must not fall back to the system language, and "osd" is not requested on its own
// either.
TEST_F(LanguageManagerTest, EmptyWorkingListRequiresNothing) {
    QSettings().setValue("languages/working", QStringList{});
    EXPECT_TRUE(core::models::working_language_objects().isEmpty());
    EXPECT_TRUE(core::models::required_spacy_models().isEmpty());
    EXPECT_TRUE(core::models::required_ocr_languages().isEmpty());
}

TEST_F(LanguageManagerTest, RequiredModelsPreferTheConfiguredPackage) {
    // Four codes give three models: "xx" is skipped and the second "en" is kept, so models[2]
    // equals models[0].
    QSettings().setValue("languages/working", QStringList{"en", "it", "xx", "en"});
    core::models::set_selected_variant("en", "md");
    auto models = core::models::required_spacy_models();
    ASSERT_EQ(models.size(), 3);
    EXPECT_EQ(models[0],
              (core::models::ModelInfo{"en_core_web_md", "3.7.0",
                                       core::models::get_model_variants_for_language("en")[1].url,
                                       40, std::nullopt}));
    EXPECT_EQ(models[1].name, "it_core_news_lg");
    // No variant is stored for Italian, so the default "lg" applies. It is the package of the
    // language's own entry, whose size of 540 is reported.
    EXPECT_EQ(models[1].size_mb, 540);
    EXPECT_EQ(models[2], models[0]);

    // Both keys lead to en_core_web_lg, the package in the English entry, so version 3.7.1 and
    // size 580 come from that entry. The variant's own address ends in 3.7.0.
    for (const char *key : {"lg", "trf"}) {
        core::models::set_selected_variant("en", key);
        models = core::models::required_spacy_models();
        EXPECT_EQ(models[0].version, "3.7.1") << key;
        EXPECT_EQ(models[0].size_mb, 580) << key;
        EXPECT_TRUE(models[0].url.endsWith("/en_core_web_lg-3.7.1-py3-none-any.whl")) << key;
    }
}

TEST_F(LanguageManagerTest, RequiredOcrLanguagesPutOsdFirst) {
    QSettings().setValue("languages/working", QStringList{"de", "es"});
    QStringList codes;
    for (const auto &language : core::models::required_ocr_languages()) codes << language.code;
    EXPECT_EQ(codes, QStringList({"osd", "deu", "spa"}));
    QSettings().setValue("languages/working", QStringList{"xx"});
    // "osd" only accompanies a known language; a list with nothing but unknown codes requires
    // nothing.
    EXPECT_TRUE(core::models::required_ocr_languages().isEmpty());
}

TEST_F(LanguageManagerTest, OcrLanguageStringFromTheDataFolder) {
    struct Case {
        QStringList files;
        QStringList working;
        QString expected;
    };
    // "osd" comes first when its file exists, then the working languages that have a file, in
    // working order: "it", "en" gives "osd+ita+eng" and leaves out deu. If that yields nothing,
    // all the languages found are joined alphabetically, as in "deu+fra". Names are lowered, but
    // the extension must be in small letters, and a folder that bears it does not count.
    const Case cases[] = {
        {{"osd.traineddata", "eng.traineddata", "ita.traineddata", "deu.traineddata"},
         {"it", "en"},
         "osd+ita+eng"},
        {{"fra.traineddata", "deu.traineddata"}, {"it"}, "deu+fra"},
        {{"osd.traineddata", "deu.traineddata"}, {"it"}, "osd"},
        {{"ITA.traineddata"}, {"it"}, "ita"},
        {{"ita.TRAINEDDATA", "notes.txt", "sub.traineddata/x"}, {"it"}, ""},
        {{"osd.traineddata", "eng.traineddata"}, {}, "osd"},
        {{"spa.traineddata", "eng.traineddata"}, {}, "eng+spa"},
    };
    for (const Case &c : cases) {
        QTemporaryDir tessdata;
        for (const QString &file : c.files) test_support::write_file(tessdata.filePath(file), {});
        QSettings().setValue("languages/working", c.working);
        EXPECT_EQ(core::models::tesseract_lang_string_in(tessdata.path()), c.expected)
            << c.files.join(",").toStdString();
    }
    EXPECT_EQ(core::models::tesseract_lang_string_in("/nonexistent/tessdata"), "");
}

TEST_F(LanguageManagerTest, InstalledLanguagesFollowTheSelectedVariant) {
    const QString models = core::models::user_models_dir();
    // An installed package is recognised by this layout: a folder with the package name, in it one
    // with name and version, and in that a config.cfg, which may be empty.
    test_support::write_file(models + "/en_core_web_md/en_core_web_md-3.7.0/config.cfg", {});
    core::models::set_selected_variant("en", "md");
    EXPECT_TRUE(core::models::installed_language_codes().contains("en"));
    core::models::set_selected_variant("en", "lg");
    // The files on disk have not changed; English stops counting as installed because the selected
    // variant now asks for another package.
    EXPECT_FALSE(core::models::installed_language_codes().contains("en"));
    // Removed so that later tests again find no installed model.
    QDir(models + "/en_core_web_md").removeRecursively();
}

}  // namespace
