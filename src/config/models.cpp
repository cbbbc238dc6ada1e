/*
 * Formats a configuration as short text showing just its environment and debug flag, and builds
 * model download addresses.
 */
#include "config/models.h"

namespace config {

QString to_text(const AppConfig &config) {
    return QStringLiteral("AppConfig(environment='%1', debug=%2)")
        .arg(config.environment, config.debug ? QStringLiteral("True") : QStringLiteral("False"));
}

QString spacy_package_url(const QString &name, const QString &version) {
    // Names both the release folder and the wheel inside it, for example en_core_web_lg-3.7.1.
    const QString package = name + QLatin1Char('-') + version;
    return QStringLiteral("https://github.com/explosion/spacy-models/releases/download/") +
           package + QLatin1Char('/') + package + QStringLiteral("-py3-none-any.whl");
}

}  // namespace config
