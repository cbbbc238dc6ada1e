// Installation of the OCR components: the portable runtime archive and the language-data files.

#include "core/models/downloads.h"
#include "core/models/language_manager.h"
#include "core/models/ocr_components_manager.h"
#include "core/models/ocr_components_manager_internal.h"
#include "core/models/zip_extraction.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace core::models {

namespace {

const QString &manual_install_command() {
    static const QString command = QStringLiteral("sudo apt install tesseract-ocr");
    return command;
}

// Removes the archive however the installation ends.
struct ArchiveRemover {
    // Set once when the object is built; the destructor deletes whatever is at this path.
    QString path;
    // QFile::remove reports failure by its return value and does not throw, so this is harmless
    // when the download never created the file, and during stack unwinding.
    ~ArchiveRemover() { QFile::remove(path); }
};

}  // namespace

namespace ocr_components_internal {

// Both configuration checks come before user_tesseract_dir(), which creates its folder, so a
// refused record leaves the disk as it was. After that the archive is downloaded, verified,
// unpacked aside and merged into the target, in that order.
QString install_tesseract_bundle(const TesseractBundle &bundle, const ProgressCallback &on_progress,
                                 const CancelEvent *cancel_event) {
    if (bundle.url.isEmpty()) {
        throw base::RuntimeError(
            QStringLiteral("Tesseract non è disponibile come download automatico su questa "
                           "piattaforma.\nInstallalo manualmente con:\n    ") +
            manual_install_command() + QStringLiteral("\nPoi riavvia Velmora."));
    }
    // The archive holds an executable: it is run only when it is the one that was configured.
    if (!bundle.sha256 || bundle.sha256->isEmpty()) {
        throw base::RuntimeError(
            QStringLiteral("Nessun checksum SHA-256 configurato per l'archivio di Tesseract "
                           "(TESSERACT_SHA256): l'installazione automatica da ") +
            bundle.url + QStringLiteral(" non è consentita."));
    }
    const QString target = user_tesseract_dir();
    // Built before the download starts, so a failed or cancelled download, a wrong checksum and a
    // failed extraction all pass through its destructor. The path names the file that the
    // following steps share.
    const ArchiveRemover archive{QDir(target).filePath(QStringLiteral("tesseract-bundle.zip"))};
    _download_with_progress(bundle.url, archive.path, on_progress, cancel_event,
                            catalogued_bytes(bundle.size_mb));
    // Runs before anything is unpacked, so no content of a mismatching archive reaches the folder.
    // The check above guarantees that the digest can be dereferenced.
    _verify_sha256(archive.path, *bundle.sha256);

    // Unpacking goes to a temporary folder inside the target, so an extraction that breaks off
    // leaves the files of an existing installation alone. The temporary folder is deleted on every
    // way out.
    QTemporaryDir staging(QDir(target).filePath(QStringLiteral(".install-XXXXXX")));
    if (!staging.isValid()) {
        throw base::OSError(QStringLiteral("%1: '%2'").arg(staging.errorString(), target));
    }
    const QString unpacked = QDir(staging.path()).filePath(QStringLiteral("unpacked"));
    ZipExtractionOptions options;
    // The engine has to be started as a program, and on Unix-like systems a file without its
    // executable bit cannot be.
    options.restore_executable_bits = true;
    extract_zip_archive(archive.path, unpacked, options);
    merge_folder_into(unpacked, target);

    const QString executable = user_tesseract_exe();
    // Looks for the engine directly in the target. In an archive that wraps everything in a folder
    // "bin", the engine would land in "bin" and not be found at this path. The merge has already
    // happened by now, so its files stay when this throws.
    if (!QFileInfo::exists(executable)) {
        throw base::RuntimeError(
            QStringLiteral("Bundle Tesseract scaricato ma ") + QFileInfo(executable).fileName() +
            QStringLiteral(" non trovato in ") + QFileInfo(target).absoluteFilePath() +
            QStringLiteral(". Lo ZIP è strutturato correttamente?"));
    }
    return executable;
}

}  // namespace ocr_components_internal

// The two answers are independent: language files are checked even when no engine is found, so the
// caller learns everything that is missing in one call.
std::pair<bool, QList<TesseractLanguage>> missing_ocr_components() {
    const bool runtime_missing = !is_tesseract_runtime_installed();
    QList<TesseractLanguage> missing;
    for (const TesseractLanguage &language : required_ocr_languages()) {
        if (!is_language_installed(language)) missing.append(language);
    }
    return {runtime_missing, missing};
}

bool tesseract_needs_manual_install() {
    if (is_tesseract_runtime_installed()) return false;
    // An address without its digest cannot be installed automatically either.
    const TesseractBundle &bundle = TESSERACT_BUNDLE();
    // Mirrors the two refusals of install_tesseract_bundle and has to change together with them.
    // With an address but no digest, and no engine found, the answer is true, since the automatic
    // installation would throw.
    return bundle.url.isEmpty() || !bundle.sha256 || bundle.sha256->isEmpty();
}

QString tesseract_manual_install_cmd() { return manual_install_command(); }

QString install_tesseract_binary(const ProgressCallback &on_progress,
                                 const CancelEvent *cancel_event) {
    return models::ocr_components_internal::install_tesseract_bundle(TESSERACT_BUNDLE(),
                                                                     on_progress, cancel_event);
}

QString install_language(const TesseractLanguage &lang, const ProgressCallback &on_progress,
                         const CancelEvent *cancel_event) {
    // The file name and folder are the ones is_language_installed tries first, so the language
    // counts as installed once the download has put the file there.
    const QString target =
        QDir(user_tessdata_dir()).filePath(lang.code + QStringLiteral(".traineddata"));
    _download_with_progress(lang.url, target, on_progress, cancel_event,
                            catalogued_bytes(lang.size_mb));
    return target;
}

}  // namespace core::models
