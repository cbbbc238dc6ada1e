/*
 * Reads a component's JSON settings and refuses those that ask for a beam wider than one, with
 * errors that name the settings file.
 */
#include "nlp/component_cfg.h"

#include "base/errors.h"

#include <QFile>
#include <QJsonDocument>

namespace nlp {

QJsonObject read_component_cfg(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: cannot read the component settings (%2)")
                                     .arg(path, file.errorString()));
    // Malformed text gives a null document, so the isObject test catches bad syntax as well as an
    // array.
    const QJsonDocument cfg = QJsonDocument::fromJson(file.readAll());
    if (!cfg.isObject())
        throw base::RuntimeError(QStringLiteral("%1: not a JSON object").arg(path));
    return cfg.object();
}

void check_greedy(const QJsonObject &cfg, const QString &path) {
    const int beam_width = cfg.value(QStringLiteral("beam_width")).toInt(1);
    if (beam_width != 1)
        throw base::RuntimeError(
            QStringLiteral("%1: beam_width %2 is not supported, only greedy decoding")
                .arg(path)
                .arg(beam_width));
}

}  // namespace nlp
