/*
 * Locates NER model packages on disk and describes the two built-in ones. A lookup tries the
 * folder beside the executable first and the user models folder second, and the installed check is
 * just that lookup with its path dropped. Nothing is cached except the two static records, so a
 * package added or removed while the program runs shows up at the next call.
 */
#include "core/models/models_manager.h"

#include "base/paths.h"
#include "base/text.h"
#include "config/models.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace core::models {

namespace {

bool holds_config(const QString &folder) {
    return QFileInfo::exists(base::join_path(folder, QStringLiteral("config.cfg")));
}

}  // namespace

const ModelInfo &ITALIAN_MODEL() {
    static const ModelInfo model{
        QStringLiteral("it_core_news_lg"), QStringLiteral("3.7.0"),
        config::spacy_package_url(QStringLiteral("it_core_news_lg"), QStringLiteral("3.7.0")), 260,
        std::nullopt};
    return model;
}

const ModelInfo &ENGLISH_MODEL() {
    static const ModelInfo model{
        QStringLiteral("en_core_web_lg"), QStringLiteral("3.7.0"),
        config::spacy_package_url(QStringLiteral("en_core_web_lg"), QStringLiteral("3.7.0")), 730,
        std::nullopt};
    return model;
}

QString user_models_dir() { return base::user_data_dir(QStringLiteral("models")); }

QString exe_dir() { return base::app_dir(); }

std::optional<QString> installed_model_path(const ModelInfo &model) {
    const QString bundled =
        base::join_path(base::join_path(exe_dir(), QStringLiteral("models")), model.name);
    // A bundled copy is accepted on existence alone and hides whatever the user folder holds.
    if (QFileInfo::exists(bundled)) return bundled;

    const QString package = base::join_path(user_models_dir(), model.name);
    if (!QFileInfo(package).isDir()) return std::nullopt;

    const QString versioned =
        base::join_path(package, model.name + QLatin1Char('-') + model.version);
    if (holds_config(versioned)) return versioned;

    // Reached only without the exact version. Names are compared as text, not as version numbers:
    // with "it_core_news_lg-3.10.0" and "it_core_news_lg-3.6.0" present, 3.10.0 is answered
    // because "1" sorts before "6". Sorting here makes the choice independent of the order in
    // which the file system lists entries.
    QStringList entries = QDir(package).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        return base::text::lower(a) < base::text::lower(b);
    });
    for (const QString &entry : entries) {
        const QString candidate = base::join_path(package, entry);
        if (QFileInfo(candidate).isDir() && holds_config(candidate)) return candidate;
    }
    if (holds_config(package)) return package;
    return std::nullopt;
}

bool is_model_installed(const ModelInfo &model) { return installed_model_path(model).has_value(); }

}  // namespace core::models
