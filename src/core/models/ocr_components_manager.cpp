/*
 * Turns the OCR part of the configuration into process-wide tables and answers where OCR files
 * live and whether they are present. The tables are function-local statics filled on first use,
 * and the three named languages are looked up in the language table, so asking for one of them
 * builds that table too. The presence checks are not cached: each call looks at the disk or asks
 * the document reader again, so a finished installation counts at once.
 */
#include "core/models/ocr_components_manager.h"

#include "base/paths.h"
#include "config/settings.h"
#include "core/documents/readers/ocr_reader.h"

#include <QDir>
#include <QFileInfo>

namespace core::models {

namespace {

TesseractBundle get_tesseract_bundle() {
    // Holding the shared pointer keeps this configuration alive while the reference below points
    // into it.
    const std::shared_ptr<const config::AppConfig> configuration = config::current_config();
    const config::TesseractConfig &tesseract = configuration->tesseract;
    return {tesseract.version, tesseract.url, tesseract.size_mb, tesseract.sha256};
}

QList<TesseractLanguage> get_ocr_languages() {
    QList<TesseractLanguage> languages;
    const std::shared_ptr<const config::AppConfig> configuration = config::current_config();
    for (const config::OCRLanguageConfig &entry : configuration->ocr_languages) {
        languages.append({entry.code, entry.display_name, entry.url, entry.size_mb});
    }
    return languages;
}

// Returns a copy of the entry. A code that is not configured gives nullopt, and the callers'
// statics keep that answer for the process as well.
std::optional<TesseractLanguage> find_language(const QString &code) {
    for (const TesseractLanguage &language : DEFAULT_LANGUAGES()) {
        if (language.code == code) return language;
    }
    return std::nullopt;
}

}  // namespace

const TesseractBundle &TESSERACT_BUNDLE() {
    // If building the value throws, the static stays uninitialised and the next call tries again.
    static const TesseractBundle bundle = get_tesseract_bundle();
    return bundle;
}

const QList<TesseractLanguage> &DEFAULT_LANGUAGES() {
    static const QList<TesseractLanguage> languages = get_ocr_languages();
    return languages;
}

const std::optional<TesseractLanguage> &LANG_ITALIAN() {
    static const std::optional<TesseractLanguage> language = find_language(QStringLiteral("ita"));
    return language;
}

const std::optional<TesseractLanguage> &LANG_ENGLISH() {
    static const std::optional<TesseractLanguage> language = find_language(QStringLiteral("eng"));
    return language;
}

const std::optional<TesseractLanguage> &LANG_OSD() {
    static const std::optional<TesseractLanguage> language = find_language(QStringLiteral("osd"));
    return language;
}

QString user_tesseract_dir() { return base::user_data_dir(QStringLiteral("tesseract")); }

QString user_tessdata_dir() {
    const QString path = base::join_path(user_tesseract_dir(), QStringLiteral("tessdata"));
    base::make_dirs(path);
    return path;
}

QString user_tesseract_exe() {
#ifdef Q_OS_WIN
    return base::join_path(user_tesseract_dir(), QStringLiteral("tesseract.exe"));
#else
    return base::join_path(user_tesseract_dir(), QStringLiteral("tesseract"));
#endif
}

bool is_language_installed(const QString &code) {
    const QString file_name = code + QStringLiteral(".traineddata");
    // The user folder is tried first, so the reader's folder is resolved only when the file is not
    // there.
    if (QFileInfo::exists(QDir(user_tessdata_dir()).filePath(file_name))) return true;
    const QString resolved = documents::readers::resolve_tessdata_dir();
    // The empty check has to come first: QDir treats an empty path as the current directory, so a
    // data file that happened to lie there would count as installed.
    return !resolved.isEmpty() && QFileInfo::exists(QDir(resolved).filePath(file_name));
}

bool is_tesseract_runtime_installed() {
    return !documents::readers::resolve_tesseract_cmd().isEmpty();
}

}  // namespace core::models
