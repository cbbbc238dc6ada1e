#pragma once

// Morphological features as spaCy keeps them: "Feat=Val|Feat=Val" with the features sorted by
// name and multiple values ("Val1,Val2") sorted too.

#include <QString>

#include <map>

namespace nlp {

QString normalize_morph(const QString &features);
std::map<QString, QString> morph_to_map(const QString &features);
QString morph_from_map(const std::map<QString, QString> &features);

}  // namespace nlp
