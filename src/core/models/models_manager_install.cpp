// Installation of NER model packages into the user models folder, and its clean-up.

#include "base/log.h"
#include "base/paths.h"
#include "core/models/downloads.h"
#include "core/models/language_manager.h"
#include "core/models/models_manager.h"
#include "core/models/models_manager_internal.h"
#include "core/models/zip_extraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace core::models {

namespace {

base::log::Logger &logger() { return base::log::get_logger(QStringLiteral("core.models_manager")); }

ModelInfo model_of(const ModelVariant &variant) {
    return {variant.spacy_model_name, variant.model_version, variant.url, variant.size_mb,
            std::nullopt};
}

// Resolves links and ".." so that two spellings of one place compare equal. Qt returns an empty
// string when the path does not exist; the absolute path then stands in, so the result is not
// empty merely because the entry is missing.
QString canonical(const QString &path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

// The added slash makes this a test on whole folder names: "/data/models-old/x" does not lie in
// "/data/models", and a folder does not lie in itself. Both sides are resolved first, so a link
// inside the folder that points elsewhere is judged by its destination.
bool lies_in(const QString &path, const QString &folder) {
    return canonical(path).startsWith(canonical(folder) + QLatin1Char('/'));
}

// The error code overload keeps a failed deletion from throwing, which matters in the catch blocks
// below: there an exception would replace the error being reported.
void remove_quietly(const QString &path) {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path.toStdU16String()), ignored);
}

// Turns the error code into base::OSError, the type that put_in_place catches to undo a
// half-finished replacement.
void rename_or_throw(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error) {
        throw base::OSError(QStringLiteral("[Errno %1] %2: '%3' -> '%4'")
                                .arg(error.value())
                                .arg(QString::fromStdString(error.message()), from, to));
    }
}

// Puts the unpacked package folder in place: it replaces the old one, which moves into `staging`
// and is deleted with it. Only the requested package is taken: another model's folder in the
// same archive must never replace that model's files, so every other top-level entry is left in
// `staging`. An archive without the package installs nothing.
void put_in_place(const QString &staging, const QString &unpacked, const QString &models_dir,
                  const QString &name) {
    const QString fresh = QDir(unpacked).filePath(name);
    const QFileInfo fresh_info(fresh);
    // isDir() follows links, so a link to a folder passes it and has to be refused separately;
    // otherwise the link itself would be moved into the models folder as the package.
    if (!fresh_info.isDir() || fresh_info.isSymLink()) {
        throw base::RuntimeError(QStringLiteral("Il file scaricato per '") + name +
                                 QStringLiteral("' non contiene la cartella del modello ") + name +
                                 QStringLiteral(": nessun modello è stato installato."));
    }
    QStringList ignored = QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                   QDir::Hidden | QDir::System, QDir::Name);
    ignored.removeOne(name);
    if (!ignored.isEmpty()) {
        logger().info(QStringLiteral("Installazione di %1: voci dell'archivio ignorate: %2")
                          .arg(name, ignored.join(QStringLiteral(", "))));
    }
    const QString package = QDir(models_dir).filePath(name);
    const QString previous = QDir(staging).filePath(QStringLiteral("previous"));
    // exists() follows links and is false for a link whose destination is gone. Such a link still
    // occupies the name, so it counts as something to move aside.
    const bool replacing = QFileInfo::exists(package) || QFileInfo(package).isSymLink();
    // The old folder has to go first, because a rename cannot replace a folder that has files in
    // it. It is only moved, not deleted, so it can still be brought back if the next step fails.
    if (replacing) rename_or_throw(package, previous);
    try {
        rename_or_throw(fresh, package);
    } catch (const base::OSError &) {
        // The old package must leave `staging` before the exception reaches the caller, whose
        // QTemporaryDir deletes that folder with everything in it. The first error is then passed
        // on.
        if (replacing) rename_or_throw(previous, package);
        throw;
    }
}

}  // namespace

QList<ModelInfo> _get_selected_models() { return required_spacy_models(); }

QList<ModelInfo> missing_models() {
    QList<ModelInfo> missing;
    for (const ModelInfo &model : _get_selected_models()) {
        if (!is_model_installed(model)) missing.append(model);
    }
    return missing;
}

QString download_and_install_model(const ModelInfo &model, const ProgressCallback &on_progress,
                                   const CancelEvent *cancel_event) {
    const QString models_dir = user_models_dir();
    const QString archive = QDir(models_dir).filePath(model.name + QStringLiteral(".whl"));
    // The steps run from harmless to invasive: download, checksum, unpacking into `staging`, and
    // only then the swap. An exception in any of the first three leaves the installed package
    // untouched.
    _download_with_progress(model.url, archive, on_progress, cancel_event,
                            catalogued_bytes(model.size_mb));
    if (model.sha256 && !model.sha256->isEmpty()) _verify_sha256(archive, *model.sha256);

    // A hidden folder beside the package: the lookups never list it, and the renames below stay
    // on one file system.
    QTemporaryDir staging(QDir(models_dir).filePath(QStringLiteral(".install-XXXXXX")));
    const QString unpacked = QDir(staging.path()).filePath(QStringLiteral("unpacked"));
    try {
        // Checked inside the try block so that a staging folder that could not be created also
        // goes through the catch-all below, which deletes the archive.
        if (!staging.isValid()) {
            throw base::OSError(QStringLiteral("%1: '%2'").arg(staging.errorString(), models_dir));
        }
        extract_zip_archive(archive, unpacked);
    } catch (const BadZipFile &error) {
        // This handler has to precede the catch-all, which would otherwise take BadZipFile too.
        // The technical detail goes to the log, while the caller gets a message fit for the user.
        remove_quietly(archive);
        logger().warning(error.message());
        throw base::RuntimeError(QStringLiteral("Il file scaricato per '") + model.name +
                                 QStringLiteral("' non è un archivio ZIP valido. Potrebbe "
                                                "essere corrotto o l'URL errato."));
    } catch (...) {
        remove_quietly(archive);
        throw;
    }
    // The archive is gone before the swap starts, so a failure in put_in_place means downloading
    // again.
    remove_quietly(archive);
    put_in_place(staging.path(), unpacked, models_dir, model.name);
    return QDir(models_dir).filePath(model.name);
}

// Works through each working language on its own: the selected variant must be installed before
// its siblings are considered, so a language is not left without a model by a clean-up that
// follows this list. The records returned come from model_of and carry no digest.
QList<ModelInfo> get_obsolete_installed_models() {
    QList<ModelInfo> obsolete;
    const QString models_dir = user_models_dir();
    for (const QString &code : get_working_languages()) {
        const std::optional<ModelVariant> selected = get_selected_variant(code);
        if (!selected || !is_model_installed(model_of(*selected))) continue;
        for (const ModelVariant &variant : get_model_variants_for_language(code)) {
            // The name is compared as well as the key, because two variants may share one package.
            // Listing such a sibling would offer the selected model's own folder for deletion.
            if (variant.variant_key == selected->variant_key ||
                variant.spacy_model_name == selected->spacy_model_name) {
                continue;
            }
            const ModelInfo candidate = model_of(variant);
            const std::optional<QString> found = installed_model_path(candidate);
            // The lookup answers with a bundled copy first. That copy lies outside the user models
            // folder, where remove_model does its work, so it is not listed.
            if (!found || !lies_in(*found, models_dir)) continue;
            // Languages can share a package, and removal works by name, so a second entry would
            // point to a folder already deleted.
            const bool listed =
                std::any_of(obsolete.cbegin(), obsolete.cend(),
                            [&](const ModelInfo &m) { return m.name == candidate.name; });
            if (!listed) obsolete.append(candidate);
        }
    }
    return obsolete;
}

bool remove_model(const QString &model_name) {
    // A package name is one plain folder name; anything else could reach outside the folder.
    if (model_name.isEmpty() || model_name == QLatin1String(".") ||
        model_name == QLatin1String("..") || model_name.contains(QLatin1Char('/')) ||
        model_name.contains(QLatin1Char('\\'))) {
        return false;
    }
    const QString target = QDir(user_models_dir()).filePath(model_name);
    const QFileInfo info(target);
    // A link to a folder passes isDir() but is refused, so only a real folder directly inside the
    // models folder is deleted.
    if (!info.isDir() || info.isSymLink()) return false;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(target.toStdU16String()), error);
    // remove_all can stop partway, so after a failure some of the package's files may already be
    // gone.
    if (error) {
        logger().error(QStringLiteral("Errore rimozione ") + model_name + QStringLiteral(": ") +
                       QString::fromStdString(error.message()));
        return false;
    }
    return true;
}

}  // namespace core::models
