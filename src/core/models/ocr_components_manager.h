#pragma once

// OCR components: the portable runtime archive and the language-data files, their tables built
// from the configuration, the user's OCR folders and the presence checks.

#include "core/progress.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace core::models {

// The portable OCR runtime archive; an empty `url` means it must be installed by hand. It is
// installed only when `sha256` is given and matches.
struct TesseractBundle {
    QString version;
    QString url;
    int size_mb = 0;
    std::optional<QString> sha256;
    bool operator==(const TesseractBundle &) const = default;
};

// One OCR language-data file, "<code>.traineddata".
struct TesseractLanguage {
    QString code;
    QString display_name;
    QString url;
    double size_mb = 0.0;
    bool operator==(const TesseractLanguage &) const = default;
};

// Built from the configuration on first use and kept for the process (a changed configuration
// counts at the next start). The first use throws the configuration's base::ValueError.
const TesseractBundle &TESSERACT_BUNDLE();
const QList<TesseractLanguage> &DEFAULT_LANGUAGES();
// The first entry of DEFAULT_LANGUAGES with exactly that code, if any.
const std::optional<TesseractLanguage> &LANG_ITALIAN();
const std::optional<TesseractLanguage> &LANG_ENGLISH();
const std::optional<TesseractLanguage> &LANG_OSD();

// "tesseract" in the writable application-local data location, created on every call.
QString user_tesseract_dir();
// "tesseract/tessdata", created on every call.
QString user_tessdata_dir();
// The engine executable in user_tesseract_dir() ("tesseract", "tesseract.exe" on Windows);
// only the folder is created.
QString user_tesseract_exe();

// Whether the data file of this code exists in user_tessdata_dir() or, failing that, in the
// language-data folder that document reading resolves.
bool is_language_installed(const QString &code);
template <typename Language>
bool is_language_installed(const Language &language) {
    return is_language_installed(language.code);
}

// Whether document reading finds an OCR engine anywhere.
bool is_tesseract_runtime_installed();

// --- installation ---

// (no OCR engine found, the working languages' OCR data files that are not installed); the
// files in the order of required_ocr_languages().
std::pair<bool, QList<TesseractLanguage>> missing_ocr_components();
// No engine found, and no runtime archive address with its SHA-256 configured.
bool tesseract_needs_manual_install();
// "sudo apt install tesseract-ocr"
QString tesseract_manual_install_cmd();

// Downloads TESSERACT_BUNDLE()'s archive to "tesseract-bundle.zip" in user_tesseract_dir(),
// checks its SHA-256, unpacks it there (over files of the same names; the language data already
// there stays) and returns user_tesseract_exe(). Throws base::RuntimeError: the manual-install
// message when no address is configured (nothing created); a refusal before any download when
// no digest is configured; the download's errors; the checksum error (the archive is deleted);
// "Bundle Tesseract scaricato ma <exe> non trovato in <folder>. ..." when the archive has no
// engine at its top level. A refused or damaged archive leaves nothing of itself on disk.
QString install_tesseract_binary(const ProgressCallback &on_progress = {},
                                 const CancelEvent *cancel_event = nullptr);

// Downloads the language's data file to "<code>.traineddata" in user_tessdata_dir(), replacing
// an existing one, and returns its path. Throws the download's errors.
QString install_language(const TesseractLanguage &lang, const ProgressCallback &on_progress = {},
                         const CancelEvent *cancel_event = nullptr);

}  // namespace core::models
