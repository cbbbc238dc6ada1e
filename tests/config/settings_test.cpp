/*
 * Checks how environment variables become an AppConfig, from defaults and selections to number
 * parsing, error messages and the cached configuration. ConfigTest first unsets the listed
 * variables, then each test layers its own values on top with ScopedEnv and calls load_from_env or
 * reload_config. Scopes are undone from the innermost outwards, so the shell's own values return
 * last. The parsing helpers are tested directly, without touching the environment.
 */
#include "config/settings.h"

#include "base/errors.h"
#include "config/env_values.h"
#include "expect_error.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

namespace {

using test_support::ScopedEnv;

// Names unset before each ConfigTest body, so that a value in the developer's shell cannot change
// an expected result. A name left out of this list keeps whatever value the shell gave it.
constexpr const char *kConfigVariables[] = {"VELMORA_ENV",
                                            "TESSERACT_URL_WIN",
                                            "TESSERACT_URL",
                                            "TESSERACT_VERSION",
                                            "TESSERACT_SIZE_MB",
                                            "SPACY_IT_MODEL_VERSION",
                                            "SPACY_IT_MODEL_URL",
                                            "SPACY_IT_MODEL_SIZE_MB",
                                            "SPACY_EN_MODEL_VERSION",
                                            "SPACY_EN_MODEL_URL",
                                            "SPACY_EN_MODEL_SIZE_MB",
                                            "SPACY_DE_MODEL_VERSION",
                                            "SPACY_DE_MODEL_URL",
                                            "SPACY_DE_MODEL_SIZE_MB",
                                            "SPACY_FR_MODEL_VERSION",
                                            "SPACY_FR_MODEL_URL",
                                            "SPACY_FR_MODEL_SIZE_MB",
                                            "SPACY_ES_MODEL_VERSION",
                                            "SPACY_ES_MODEL_URL",
                                            "SPACY_ES_MODEL_SIZE_MB",
                                            "SPACY_AVAILABLE_MODELS",
                                            "OCR_OSD_URL",
                                            "OCR_OSD_SIZE_MB",
                                            "OCR_ITALIAN_URL",
                                            "OCR_ITALIAN_SIZE_MB",
                                            "OCR_ENGLISH_URL",
                                            "OCR_ENGLISH_SIZE_MB",
                                            "OCR_GERMAN_URL",
                                            "OCR_GERMAN_SIZE_MB",
                                            "OCR_FRENCH_URL",
                                            "OCR_FRENCH_SIZE_MB",
                                            "OCR_SPANISH_URL",
                                            "OCR_SPANISH_SIZE_MB",
                                            "OCR_AVAILABLE_LANG_CODES",
                                            "DOWNLOAD_TIMEOUT_SECONDS",
                                            "DOWNLOAD_MAX_RETRIES",
                                            "DOWNLOAD_VERIFY_SSL",
                                            "DEBUG_MODE",
                                            "LOG_LEVEL",
                                            "CACHE_DIR_NAME",
                                            "ENABLE_CACHE"};

// Every test starts from an environment without configuration variables.
class ConfigTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so the variables are cleared again every
    // time, whatever an earlier test did.
    ConfigTest() {
        for (const char *name : kConfigVariables) env_.set(name, std::nullopt);
    }
    // Outlives the ScopedEnv objects inside a test body. Those go back to the cleared state first,
    // and only then does this one restore the shell's values.
    ScopedEnv env_;
};

// Keeps the order of the models, so comparing the result checks their order as well as the
// selection.
QStringList names(const config::AppConfig &config) {
    QStringList out;
    for (const auto &model : config.spacy_models) out << model.name;
    return out;
}

QStringList codes(const config::AppConfig &config) {
    QStringList out;
    for (const auto &language : config.ocr_languages) out << language.code;
    return out;
}

TEST_F(ConfigTest, DefaultsWithNoVariableSet) {
    const config::AppConfig c = config::load_from_env();
    EXPECT_EQ(c.environment, "development");
    EXPECT_FALSE(c.debug);
    EXPECT_EQ(c.log_level, "INFO");
    EXPECT_EQ(c.cache_dir_name, "Velmora");
    EXPECT_TRUE(c.enable_cache);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments. A null QString equals an empty one, so this asks for an empty default address.
    EXPECT_EQ(c.tesseract, (config::TesseractConfig{"5.5.0", QString(), 60, 30, 3, std::nullopt}));
    EXPECT_EQ(c.download, (config::DownloadConfig{30, 3, true, false, std::nullopt}));

    // ASSERT rather than EXPECT, because the lines below index into the list and a shorter one
    // would be read out of range.
    ASSERT_EQ(names(c), QStringList({"it_core_news_lg", "en_core_web_lg", "de_core_news_lg",
                                     "fr_core_news_lg", "es_core_news_lg"}));
    const config::SpacyModelConfig &en = c.spacy_models[1];
    EXPECT_EQ(en.version, "3.7.1");
    EXPECT_EQ(en.size_mb, 580);
    EXPECT_FALSE(en.sha256.has_value());
    // The version appears twice in the address, once in the folder and once in the file name, and
    // both have to agree with the version field.
    EXPECT_TRUE(en.url.endsWith("/en_core_web_lg-3.7.1/en_core_web_lg-3.7.1-py3-none-any.whl"))
        << en.url.toStdString();
    EXPECT_EQ(c.spacy_models[0].size_mb, 540);

    ASSERT_EQ(codes(c), QStringList({"osd", "ita", "eng", "deu", "fra", "spa"}));
    const config::OCRLanguageConfig &osd = c.ocr_languages[0];
    EXPECT_EQ(osd.display_name, "Orientation Script Detect");
    // Language sizes are decimal megabytes, so they are compared with the tolerance of DOUBLE_EQ,
    // while the model sizes are compared exactly.
    EXPECT_DOUBLE_EQ(osd.size_mb, 0.01);
    EXPECT_TRUE(osd.url.endsWith("/tesseract-ocr/tessdata_fast/raw/main/osd.traineddata"));
    EXPECT_EQ(c.ocr_languages[4].display_name, "Francais");
    EXPECT_DOUBLE_EQ(c.ocr_languages[1].size_mb, 2.6);

    EXPECT_EQ(config::to_text(c), "AppConfig(environment='development', debug=False)");
}

TEST_F(ConfigTest, EnvironmentNameIsLowerCasedAndChecked) {
    struct Case {
        const char *value;
        const char *environment;  // nullptr: the build fails with `message`
        const char *message;
    };
    // The name is lower-cased but not trimmed, so " test" is refused with its blank still in the
    // message. An empty variable is an error too and does not fall back to development. "Bogus"
    // shows that the message carries the lower-cased name.
    const Case cases[] = {
        {"Production", "production", nullptr},
        {"TEST", "test", nullptr},
        {" test", nullptr, "VELMORA_ENV non riconosciuto:  test"},
        {"", nullptr, "VELMORA_ENV non riconosciuto: "},
        {"Bogus", nullptr, "VELMORA_ENV non riconosciuto: bogus"},
    };
    for (const Case &c : cases) {
        // Lives for one turn of the loop, so the variable is unset again before the next case.
        ScopedEnv env{{"VELMORA_ENV", QByteArray(c.value)}};
        if (c.environment) {
            EXPECT_EQ(config::load_from_env().environment, c.environment) << c.value;
        } else {
            EXPECT_EQ(
                test_support::error_message<base::ValueError>([] { config::load_from_env(); }),
                c.message)
                << c.value;
        }
    }
}

TEST_F(ConfigTest, SelectionsKeepTableOrderAndMatchExactly) {
    {
        // Blanks around names and empty entries are dropped. The result follows the built-in
        // table, so Italian comes first although English was written first. The inner block ends
        // this scope, so neither selection reaches the loops below.
        ScopedEnv env{{"SPACY_AVAILABLE_MODELS", " en_core_web_lg , it_core_news_lg,,"},
                      {"OCR_AVAILABLE_LANG_CODES", "ita"}};
        const config::AppConfig c = config::load_from_env();
        EXPECT_EQ(names(c), QStringList({"it_core_news_lg", "en_core_web_lg"}));
        EXPECT_EQ(codes(c), QStringList({"ita"}));
    }
    // Names are matched with their case, and unknown ones are not reported by themselves. What
    // counts is that nothing is left: a wrong case, bare commas, an empty value and an unknown
    // name all give the same error.
    for (const char *value : {"EN_CORE_WEB_LG", ",,,", "", " , ", "xx_core_news_sm"}) {
        ScopedEnv env{{"SPACY_AVAILABLE_MODELS", QByteArray(value)}};
        EXPECT_EQ(test_support::error_message<base::ValueError>([] { config::load_from_env(); }),
                  "SPACY_AVAILABLE_MODELS non può risultare vuoto")
            << value;
    }
    // The model selection is unset here and passes with its defaults, so the error that appears is
    // the one for the languages.
    for (const char *value : {"ITA", ""}) {
        ScopedEnv env{{"OCR_AVAILABLE_LANG_CODES", QByteArray(value)}};
        EXPECT_EQ(test_support::error_message<base::ValueError>([] { config::load_from_env(); }),
                  "OCR_AVAILABLE_LANG_CODES non può risultare vuoto")
            << value;
    }
}

TEST_F(ConfigTest, OcrRuntimeAddressPrefersTheWindowsVariableWhenNotEmpty) {
    struct Case {
        std::optional<QByteArray> url_win;
        std::optional<QByteArray> url;
        QString expected;
    };
    // Read while both variables are unset, so it holds the default that the third case expects.
    const QString built_in = config::load_from_env().tesseract.url;
    // An empty TESSERACT_URL_WIN counts as missing and passes the choice on to TESSERACT_URL. With
    // that one unset as well, the built-in address is used.
    const Case cases[] = {
        {"https://a/win.zip", "https://b/other.zip", "https://a/win.zip"},
        {"", "https://b/other.zip", "https://b/other.zip"},
        {"", std::nullopt, built_in},
        {std::nullopt, "", ""},
    };
    for (const Case &c : cases) {
        ScopedEnv env{{"TESSERACT_URL_WIN", c.url_win}, {"TESSERACT_URL", c.url}};
        EXPECT_EQ(config::load_from_env().tesseract.url, c.expected);
    }
}

TEST_F(ConfigTest, OcrRuntimeDigestIsReadWithoutBlanks) {
    // An unset, empty or blank digest all mean that there is none. Otherwise the outer blanks go
    // and the letter case stays, so " AbC " becomes "AbC".
    const std::pair<std::optional<QByteArray>, std::optional<QString>> cases[] = {
        {std::nullopt, std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {" AbC ", "AbC"}};
    for (const auto &[value, expected] : cases) {
        ScopedEnv env{{"TESSERACT_SHA256", value}};
        EXPECT_EQ(config::load_from_env().tesseract.sha256, expected);
    }
}

TEST(ConfigValues, WholeAndDecimalNumbers) {
    // Blanks around a number and a leading sign are accepted. Decimals may also use an exponent or
    // leave out the digits on one side of the point.
    EXPECT_EQ(config::parse_whole_number(" 60 "), 60);
    EXPECT_EQ(config::parse_whole_number("-5"), -5);
    EXPECT_EQ(config::parse_whole_number("+0"), 0);
    EXPECT_DOUBLE_EQ(config::parse_decimal_number(" 2.6\t"), 2.6);
    EXPECT_DOUBLE_EQ(config::parse_decimal_number("1e-2"), 0.01);
    EXPECT_DOUBLE_EQ(config::parse_decimal_number("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(config::parse_decimal_number("3."), 3.0);

    // Blanks inside a number, a base prefix and an exponent are refused. 99999999999 consists of
    // digits only but does not fit into 32 bits, and it gets the same message as the malformed
    // texts.
    for (const char *bad : {"60.5", "", " ", "abc", "6 0", "0x10", "1e3", "99999999999"}) {
        // The message quotes the text as it was given, blanks included, in the wording of Python's
        // int().
        EXPECT_EQ(test_support::error_message<base::ValueError>(
                      [bad] { config::parse_whole_number(bad); }),
                  QStringLiteral("invalid literal for int() with base 10: '%1'").arg(bad));
    }
    // "nan" and "inf" are refused here, although Python's float() accepts them. A decimal comma is
    // an error and is not read as a point.
    for (const char *bad : {"2,6", "", "abc", "1e", ".", "nan", "inf", "1.2.3"}) {
        EXPECT_EQ(test_support::error_message<base::ValueError>(
                      [bad] { config::parse_decimal_number(bad); }),
                  QStringLiteral("could not convert string to float: '%1'").arg(bad));
    }
}

TEST(ConfigValues, FlagIsTrueOnlyForTheWordTrue) {
    // The case of the word is ignored, but unlike the numbers a flag is not trimmed, so " true"
    // counts as false. Other words give false without an error.
    for (const char *value : {"true", "TRUE", "True"}) EXPECT_TRUE(config::parse_flag(value));
    for (const char *value : {"1", "yes", "on", "", " true"})
        EXPECT_FALSE(config::parse_flag(value));
}

TEST_F(ConfigTest, VariablesReachTheirFields) {
    // Values are taken without a range check, so a timeout of -5 gets through. "yes" turns the
    // certificate check off, since only the word true turns a flag on. An empty LOG_LEVEL stays
    // empty instead of becoming INFO, and CACHE_DIR_NAME keeps its blanks.
    ScopedEnv env{{"TESSERACT_SIZE_MB", " 60 "},
                  {"DOWNLOAD_TIMEOUT_SECONDS", "-5"},
                  {"DOWNLOAD_MAX_RETRIES", "0"},
                  {"DOWNLOAD_VERIFY_SSL", "yes"},
                  {"DEBUG_MODE", "TRUE"},
                  {"ENABLE_CACHE", ""},
                  {"LOG_LEVEL", ""},
                  {"CACHE_DIR_NAME", " Cache "},
                  {"SPACY_IT_MODEL_VERSION", "3.8.0"},
                  {"OCR_ITALIAN_SIZE_MB", "4"}};
    const config::AppConfig c = config::load_from_env();
    // The timeout and the retries appear in both structures and come from the same two variables.
    // The address is compared with itself and so is not tested here.
    EXPECT_EQ(c.tesseract, (config::TesseractConfig{"5.5.0", c.tesseract.url, 60, -5, 0, std::nullopt}));
    EXPECT_EQ(c.download, (config::DownloadConfig{-5, 0, false, false, std::nullopt}));
    EXPECT_TRUE(c.debug);
    EXPECT_FALSE(c.enable_cache);
    EXPECT_EQ(c.log_level, "");
    EXPECT_EQ(c.cache_dir_name, " Cache ");
    EXPECT_EQ(config::to_text(c), "AppConfig(environment='development', debug=True)");
    // Setting the version does not move the default address, which names its own version.
    EXPECT_EQ(c.spacy_models[0].version, "3.8.0");
    EXPECT_TRUE(c.spacy_models[0].url.endsWith("/it_core_news_lg-3.7.0-py3-none-any.whl"));
    EXPECT_DOUBLE_EQ(c.ocr_languages[1].size_mb, 4.0);
}

TEST_F(ConfigTest, MalformedNumberFailsEvenForAnEntryLeftOut) {
    // The German model is not selected, yet its size still has to be a number. A bad value
    // therefore fails the load even when its entry would be dropped.
    ScopedEnv env{{"SPACY_AVAILABLE_MODELS", "it_core_news_lg"}, {"SPACY_DE_MODEL_SIZE_MB", "abc"}};
    EXPECT_EQ(test_support::error_message<base::ValueError>([] { config::load_from_env(); }),
              "invalid literal for int() with base 10: 'abc'");
    // Laid over the first scope: unsetting the German size removes the first error, so the load
    // gets as far as the Spanish language size. The texts differ because model sizes are whole
    // numbers and language sizes are decimals.
    ScopedEnv ocr{{"SPACY_DE_MODEL_SIZE_MB", std::nullopt},
                  {"OCR_AVAILABLE_LANG_CODES", "ita"},
                  {"OCR_SPANISH_SIZE_MB", "2,6"}};
    EXPECT_EQ(test_support::error_message<base::ValueError>([] { config::load_from_env(); }),
              "could not convert string to float: '2,6'");
}

TEST_F(ConfigTest, CurrentConfigIsCachedAndReloadReplacesIt) {
    ScopedEnv env{{"VELMORA_ENV", "bogus"}};
    EXPECT_EQ(test_support::error_message<base::ValueError>([] { config::reload_config(); }),
              "VELMORA_ENV non riconosciuto: bogus");

    // Hides the rejected name from the scope above and also takes back the direct qputenv calls
    // below when the test ends.
    ScopedEnv reloaded{{"VELMORA_ENV", std::nullopt}};
    // The argument is written to the environment as given, "TEST", while the configuration holds
    // the lower-cased name.
    const auto first = config::reload_config(QStringLiteral("TEST"));
    EXPECT_EQ(qgetenv("VELMORA_ENV"), "TEST");
    EXPECT_EQ(first->environment, "test");

    // Later changes of the environment are not seen, and a failed reload keeps the cache.
    qputenv("VELMORA_ENV", "production");
    EXPECT_EQ(config::current_config(), first);
    // The name is stored before it is checked, so after the failure the variable holds "staging"
    // although the cache still holds the test configuration.
    EXPECT_EQ(test_support::error_message<base::ValueError>(
                  [] { config::reload_config(QStringLiteral("staging")); }),
              "VELMORA_ENV non riconosciuto: staging");
    EXPECT_EQ(config::current_config(), first);
    EXPECT_EQ(qgetenv("VELMORA_ENV"), "staging");
    // A reload without an argument reads the variable, so the rejected name has to be replaced
    // first.
    qputenv("VELMORA_ENV", "production");
    // ScopedEnv restores variables but not the cache, so this configuration stays current for
    // later tests in the same process. A test that uses current_config() should reload first.
    EXPECT_EQ(config::reload_config()->environment, "production");
}

TEST_F(ConfigTest, GetEnvironmentReadsTheVariableEachTime) {
    EXPECT_EQ(config::get_environment(), config::EnvironmentType::DEVELOPMENT);
    ScopedEnv env{{"VELMORA_ENV", "Production"}};
    EXPECT_EQ(config::get_environment(), config::EnvironmentType::PRODUCTION);
    // Each call to set saves the value it replaces, so changing the variable twice in one scope
    // still ends at the original state.
    env.set("VELMORA_ENV", "staging");
    // This message differs from the one of load_from_env: it quotes the name and lists the
    // accepted ones, in the order that list_environments returns.
    EXPECT_EQ(test_support::error_message<base::ValueError>([] { config::get_environment(); }),
              "VELMORA_ENV 'staging' non riconosciuto. Disponibili: development, test, production");
    EXPECT_EQ(config::list_environments(), QStringList({"development", "test", "production"}));
}

}  // namespace
