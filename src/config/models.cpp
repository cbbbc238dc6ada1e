#include "config/models.h"

namespace config {

namespace {
const QString kModelReleaseUrl =
    QStringLiteral("https://github.com/explosion/spacy-models/releases/download");
}

QString to_text(const AppConfig &config) {
    return QStringLiteral("AppConfig(environment='%1', debug=%2)")
        .arg(config.environment, config.debug ? QStringLiteral("True") : QStringLiteral("False"));
}

QString spacy_package_url(const QString &name, const QString &version) {
    const QString package = name + QLatin1Char('-') + version;
    return kModelReleaseUrl + QLatin1Char('/') + package + QLatin1Char('/') + package +
           QStringLiteral("-py3-none-any.whl");
}

}  // namespace config
