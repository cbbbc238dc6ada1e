/*
 * Builds the AppConfig from environment variables and shares it through one process-wide pointer.
 * load_from_env checks the environment name, then reads the row tables, where a set variable
 * replaces a row's default and a selection variable filters the result. current_config loads on
 * first use and then returns the same snapshot, so later changes to the environment show up there
 * only after reload_config. A reload swaps the pointer and leaves the old object untouched for
 * those who still hold it.
 */
#include "config/settings.h"

#include "base/errors.h"
#include "base/text.h"
#include "config/env_values.h"

#include <QSet>

#include <array>

namespace config {

namespace {

// The defaults are text because they pass through the same parser as a set variable; default_size
// must therefore be a whole number here.
struct ModelRow {
    const char *name;
    const char *version_variable;
    const char *default_version;
    const char *url_variable;
    const char *size_variable;
    const char *default_size;
};

// The default address of each package names its own default version.
constexpr std::array<ModelRow, 5> kModelRows{{
    {"it_core_news_lg", "SPACY_IT_MODEL_VERSION", "3.7.0", "SPACY_IT_MODEL_URL",
     "SPACY_IT_MODEL_SIZE_MB", "540"},
    {"en_core_web_lg", "SPACY_EN_MODEL_VERSION", "3.7.1", "SPACY_EN_MODEL_URL",
     "SPACY_EN_MODEL_SIZE_MB", "580"},
    {"de_core_news_lg", "SPACY_DE_MODEL_VERSION", "3.7.0", "SPACY_DE_MODEL_URL",
     "SPACY_DE_MODEL_SIZE_MB", "255"},
    {"fr_core_news_lg", "SPACY_FR_MODEL_VERSION", "3.7.0", "SPACY_FR_MODEL_URL",
     "SPACY_FR_MODEL_SIZE_MB", "280"},
    {"es_core_news_lg", "SPACY_ES_MODEL_VERSION", "3.7.0", "SPACY_ES_MODEL_URL",
     "SPACY_ES_MODEL_SIZE_MB", "260"},
}};

// Sizes of this table are parsed as decimals, so "0.01" is valid, unlike in ModelRow.
struct OcrRow {
    const char *code;
    const char *display_name;
    const char *url_variable;
    const char *size_variable;
    const char *default_size;
};

// Row order is the order of the resulting language list, whatever order the selection variable
// uses.
constexpr std::array<OcrRow, 6> kOcrRows{{
    {"osd", "Orientation Script Detect", "OCR_OSD_URL", "OCR_OSD_SIZE_MB", "0.01"},
    {"ita", "Italiano", "OCR_ITALIAN_URL", "OCR_ITALIAN_SIZE_MB", "2.6"},
    {"eng", "English", "OCR_ENGLISH_URL", "OCR_ENGLISH_SIZE_MB", "3.9"},
    {"deu", "Deutsch", "OCR_GERMAN_URL", "OCR_GERMAN_SIZE_MB", "1.5"},
    {"fra", "Francais", "OCR_FRENCH_URL", "OCR_FRENCH_SIZE_MB", "1.1"},
    {"spa", "Espanol", "OCR_SPANISH_URL", "OCR_SPANISH_SIZE_MB", "1.8"},
}};

// The code and ".traineddata" are appended directly, so the closing slash is needed: "ita" ends in
// main/ita.traineddata.
constexpr char kOcrDataUrl[] = "https://github.com/tesseract-ocr/tessdata_fast/raw/main/";

// The portable runtime archive is a Windows build. Elsewhere no archive address is configured by
// default, so a missing OCR runtime is one to install by hand (the system's tesseract package).
#ifdef Q_OS_WIN
constexpr char kDefaultTesseractUrl[] =
    "https://github.com/velmora/velmora/releases/download/tesseract-5.5.0/"
    "tesseract-portable-5.5.0-win64.zip";
#else
constexpr char kDefaultTesseractUrl[] = "";
#endif

// A row added to kModelRows must be named here too, or the default selection drops it.
constexpr char kDefaultModelSelection[] =
    "it_core_news_lg,en_core_web_lg,de_core_news_lg,fr_core_news_lg,es_core_news_lg";
constexpr char kDefaultOcrSelection[] = "osd,ita,eng,deu,fra,spa";

// Returns a reference so that callers can replace the pointer itself; null means that nothing has
// been loaded yet.
std::shared_ptr<const AppConfig> &config_cache() {
    static std::shared_ptr<const AppConfig> cache;
    return cache;
}

// Case is ignored but blanks are not: "Production" is accepted, " test" is not. A variable set to
// an empty value does not become "development" and is rejected by the callers.
QString lowered_environment() {
    return base::text::lower(env_text("VELMORA_ENV", QStringLiteral("development")));
}

// Expects text already lower-cased. An unknown name gives no value, and each caller throws with
// its own message.
std::optional<EnvironmentType> environment_from_text(const QString &text) {
    if (text == QLatin1String("development")) return EnvironmentType::DEVELOPMENT;
    if (text == QLatin1String("test")) return EnvironmentType::TEST;
    if (text == QLatin1String("production")) return EnvironmentType::PRODUCTION;
    return std::nullopt;
}

// Comma-separated names, blanks around each removed, empty pieces dropped.
QSet<QString> selection(const char *variable, const QString &fallback) {
    // A set merges duplicates but loses the order, so callers walk their own candidates and only
    // test membership: "ita, eng,,ita" gives ita and eng.
    QSet<QString> names;
    for (const QString &piece : env_text(variable, fallback).split(QLatin1Char(','))) {
        const QString name = base::text::strip(piece);
        if (!name.isEmpty()) names.insert(name);
    }
    return names;
}

TesseractConfig load_tesseract() {
    const std::optional<QString> windows_url = env_value("TESSERACT_URL_WIN");
    TesseractConfig tesseract;
    tesseract.version = env_text("TESSERACT_VERSION", QStringLiteral("5.5.0"));
    // TESSERACT_URL_WIN is consulted on every platform and wins when it is not empty. Set but
    // empty, it falls through to TESSERACT_URL, whose own empty value is kept and means no
    // archive.
    tesseract.url = windows_url && !windows_url->isEmpty()
                        ? *windows_url
                        : env_text("TESSERACT_URL", kDefaultTesseractUrl);
    tesseract.size_mb = env_whole_number("TESSERACT_SIZE_MB", QStringLiteral("60"));
    tesseract.timeout_seconds = env_whole_number("DOWNLOAD_TIMEOUT_SECONDS", QStringLiteral("30"));
    tesseract.max_retries = env_whole_number("DOWNLOAD_MAX_RETRIES", QStringLiteral("3"));
    // A blank digest counts as absent, so sha256 stays without a value instead of holding an empty
    // text.
    const QString digest = base::text::strip(env_text("TESSERACT_SHA256", QString()));
    if (!digest.isEmpty()) tesseract.sha256 = digest;
    return tesseract;
}

// Every row is read, so a malformed variable fails even for a model the selection drops.
QList<SpacyModelConfig> load_spacy_models() {
    QList<SpacyModelConfig> candidates;
    for (const ModelRow &row : kModelRows) {
        SpacyModelConfig model;
        model.name = QString::fromLatin1(row.name);
        model.version = env_text(row.version_variable, QString::fromLatin1(row.default_version));
        // The default address uses the row's default version, not model.version, so choosing
        // another version requires setting the URL variable as well.
        model.url =
            env_text(row.url_variable,
                     spacy_package_url(model.name, QString::fromLatin1(row.default_version)));
        model.size_mb = env_whole_number(row.size_variable, QString::fromLatin1(row.default_size));
        candidates.append(model);
    }
    const QSet<QString> wanted = selection("SPACY_AVAILABLE_MODELS", kDefaultModelSelection);
    QList<SpacyModelConfig> models;
    for (const SpacyModelConfig &model : candidates) {
        if (wanted.contains(model.name)) models.append(model);
    }
    // Names that match no row are ignored, so this throws only when nothing is left:
    // "it_core_news_lg,other" keeps one model, while "other" or an empty value throws.
    if (models.isEmpty()) {
        throw base::ValueError(QStringLiteral("SPACY_AVAILABLE_MODELS non può risultare vuoto"));
    }
    return models;
}

QList<OCRLanguageConfig> load_ocr_languages() {
    QList<OCRLanguageConfig> candidates;
    for (const OcrRow &row : kOcrRows) {
        OCRLanguageConfig language;
        language.code = QString::fromLatin1(row.code);
        language.display_name = QString::fromLatin1(row.display_name);
        language.url = env_text(row.url_variable,
                                kOcrDataUrl + language.code + QStringLiteral(".traineddata"));
        language.size_mb =
            env_decimal_number(row.size_variable, QString::fromLatin1(row.default_size));
        candidates.append(language);
    }
    const QSet<QString> wanted = selection("OCR_AVAILABLE_LANG_CODES", kDefaultOcrSelection);
    QList<OCRLanguageConfig> languages;
    for (const OCRLanguageConfig &language : candidates) {
        // The comparison is case-sensitive: "ITA" does not select "ita".
        if (wanted.contains(language.code)) languages.append(language);
    }
    if (languages.isEmpty()) {
        throw base::ValueError(QStringLiteral("OCR_AVAILABLE_LANG_CODES non può risultare vuoto"));
    }
    return languages;
}

}  // namespace

QString to_text(EnvironmentType environment) {
    switch (environment) {
        case EnvironmentType::DEVELOPMENT:
            return QStringLiteral("development");
        case EnvironmentType::TEST:
            return QStringLiteral("test");
        case EnvironmentType::PRODUCTION:
            return QStringLiteral("production");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

AppConfig load_from_env() {
    AppConfig config;
    config.environment = lowered_environment();
    // Checked first, so an unknown environment is reported before a malformed number elsewhere.
    if (!environment_from_text(config.environment)) {
        throw base::ValueError(QStringLiteral("VELMORA_ENV non riconosciuto: ") +
                               config.environment);
    }
    config.tesseract = load_tesseract();
    config.spacy_models = load_spacy_models();
    config.ocr_languages = load_ocr_languages();
    // load_tesseract reads the same two variables for timeout and retries; keep the fallbacks
    // equal in both places, or the records disagree when the variables are unset.
    config.download.timeout_seconds =
        env_whole_number("DOWNLOAD_TIMEOUT_SECONDS", QStringLiteral("30"));
    config.download.max_retries = env_whole_number("DOWNLOAD_MAX_RETRIES", QStringLiteral("3"));
    config.download.verify_ssl = env_flag("DOWNLOAD_VERIFY_SSL", QStringLiteral("true"));
    config.download.min_rate_kbps =
        env_whole_number("DOWNLOAD_MIN_RATE_KBPS", QStringLiteral("32"));
    config.pdf_max_pages = env_whole_number("PDF_MAX_PAGES", QStringLiteral("2000"));
    config.debug = env_flag("DEBUG_MODE", QStringLiteral("false"));
    config.log_level = env_text("LOG_LEVEL", QStringLiteral("INFO"));
    config.cache_dir_name = env_text("CACHE_DIR_NAME", QStringLiteral("Velmora"));
    config.enable_cache = env_flag("ENABLE_CACHE", QStringLiteral("true"));
    return config;
}

std::shared_ptr<const AppConfig> current_config() {
    std::shared_ptr<const AppConfig> &cache = config_cache();
    // The assignment happens only after a successful load, so an exception leaves the cache empty
    // and the next call tries again.
    if (!cache) cache = std::make_shared<const AppConfig>(load_from_env());
    return cache;
}

std::shared_ptr<const AppConfig> reload_config(const std::optional<QString> &environment) {
    // Must come before the load, which reads the variable back. If the load then throws, the
    // previous configuration stays cached but the variable keeps its new value. Without an
    // argument the environment is read again as it stands.
    if (environment) qputenv("VELMORA_ENV", environment->toUtf8());
    config_cache() = std::make_shared<const AppConfig>(load_from_env());
    return config_cache();
}

// Reads the variable afresh instead of the cached configuration, so the two can differ until
// reload_config runs.
EnvironmentType get_environment() {
    const QString name = lowered_environment();
    if (const std::optional<EnvironmentType> environment = environment_from_text(name)) {
        return *environment;
    }
    throw base::ValueError(QStringLiteral("VELMORA_ENV '") + name +
                           QStringLiteral("' non riconosciuto. Disponibili: development, test, "
                                          "production"));
}

// A new environment has to be added here, in both conversions between text and EnvironmentType,
// and in the message of get_environment.
QStringList list_environments() {
    return {QStringLiteral("development"), QStringLiteral("test"), QStringLiteral("production")};
}

}  // namespace config
