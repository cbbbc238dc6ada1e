/*
 * Converts feature strings to a map and back; normalizing is the round trip, with the map's key
 * order sorting the names. For example, "B=2,1|A=x" becomes "A=x|B=1,2".
 */
#include "nlp/morphology.h"

#include <QStringList>

namespace nlp {

std::map<QString, QString> morph_to_map(const QString &features) {
    std::map<QString, QString> out;
    if (features.isEmpty() || features == QLatin1String("_")) return out;
    for (const QString &feature : features.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype eq = feature.indexOf(QLatin1Char('='));
        // Drops pieces with no equals sign or no name before it; of a repeated name, the last
        // values win.
        if (eq <= 0) continue;
        QStringList values = feature.mid(eq + 1).split(QLatin1Char(','));
        values.sort();
        out[feature.left(eq)] = values.join(QLatin1Char(','));
    }
    return out;
}

QString morph_from_map(const std::map<QString, QString> &features) {
    QStringList parts;
    for (const auto &[name, value] : features) parts << name + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('|'));
}

QString normalize_morph(const QString &features) { return morph_from_map(morph_to_map(features)); }

}  // namespace nlp
