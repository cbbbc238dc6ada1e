#pragma once

// The per-component settings file of a trainable component (e.g. parser/cfg, ner/cfg).

#include <QJsonObject>
#include <QString>

namespace nlp {

// Reads the JSON object; throws base::RuntimeError naming the file.
QJsonObject read_component_cfg(const QString &path);
// Only greedy decoding is implemented: raises unless "beam_width" is 1 (or absent).
void check_greedy(const QJsonObject &cfg, const QString &path);

}  // namespace nlp
