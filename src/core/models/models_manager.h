#pragma once

// The NER model store: the description of a downloadable model package, the two built-in
// packages, and where an installed model lives.

#include "core/progress.h"

#include <QList>
#include <QString>

#include <optional>

namespace core::models {

// One downloadable NER model package. `name` is also its folder in the models folders.
struct ModelInfo {
    QString name;
    QString version;
    QString url;
    int size_mb = 0;
    std::optional<QString> sha256;  // hexadecimal, any case; absent or empty: not verified
    bool operator==(const ModelInfo &) const = default;
};

// The two built-in packages, built on first use.
const ModelInfo &ITALIAN_MODEL();
const ModelInfo &ENGLISH_MODEL();

// "models" in the writable application-local data location, created on every call.
// Throws the file system's base::OSError when it cannot be created.
QString user_models_dir();

// The folder of the running executable.
QString exe_dir();

// Where the model can be loaded from: "models/<name>" beside the executable, else a pipeline
// folder (holding "config.cfg") of "<name>" in the user models folder, preferring
// "<name>-<version>", then the first such sub-folder by name ignoring case, then the package
// folder itself. None when the model is not installed. A program without Python has no
// installed model packages, so a bare package name is never answered.
std::optional<QString> installed_model_path(const ModelInfo &model);

bool is_model_installed(const ModelInfo &model);

// --- installation and clean-up ---

// Those of the packages that the working languages require (required_spacy_models()) that are
// not installed, in the same order.
QList<ModelInfo> missing_models();

// Downloads the model's archive to "<name>.whl" in the user models folder, checks its SHA-256
// when the record has one, and unpacks it; returns the package folder "<name>" there. The
// archive is unpacked into a new folder first: the installed package folder (every version it
// holds) is replaced only once that succeeded, and an archive without a package folder of that
// name leaves it as it is. The archive is deleted after unpacking. Throws the download's
// base::RuntimeError (cancelled, all attempts failed) and the checksum error with nothing else
// changed (a mismatching archive stays); base::RuntimeError "Il file scaricato per '<name>' non
// è un archivio ZIP valido. ..." for a file that is not a ZIP archive; the limits' and the file
// system's errors of extract_zip_archive. `cancel_event` counts only while downloading.
QString download_and_install_model(const ModelInfo &model, const ProgressCallback &on_progress = {},
                                   const CancelEvent *cancel_event = nullptr);

// Installed packages in the user models folder of variants that the working languages no longer
// select (a language whose selected package is missing keeps all of its own), each name once.
QList<ModelInfo> get_obsolete_installed_models();

// Deletes the package folder "<model_name>" from the user models folder; false when there is no
// such folder, the name is not a plain folder name, or the deletion failed (logged on
// core.models_manager).
bool remove_model(const QString &model_name);

}  // namespace core::models
