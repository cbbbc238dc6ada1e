/*
 * Turns a pipeline's JSON description into three strings, read in one pass over the whole file.
 * The first problem found throws, so a returned value has all of its fields non-empty.
 */
#include "nlp/meta.h"

#include "base/errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace nlp {

PipelineMeta PipelineMeta::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::RuntimeError(QStringLiteral("%1: cannot read the pipeline description: %2")
                                     .arg(path, file.errorString()));
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error leaves a null document, which is no object either, so this one test catches
    // broken JSON as well as a valid top-level array.
    if (!json.isObject()) {
        throw base::RuntimeError(
            QStringLiteral("%1: not a JSON object (%2)").arg(path, error.errorString()));
    }
    const QJsonObject object = json.object();
    const auto field = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty()) {
            throw base::RuntimeError(QStringLiteral("%1: \"%2\" is missing or not a string")
                                         .arg(path, QLatin1String(key)));
        }
        return value.toString();
    };
    return {field("lang"), field("name"), field("version")};
}

}  // namespace nlp
