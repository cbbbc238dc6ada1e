/*
 * Turns JSON rows into findings, and findings into text with one line each.
 */
#include "findings.h"

namespace test_support {

std::vector<Finding> findings_from_json(const QJsonArray &array) {
    std::vector<Finding> findings;
    for (const auto &value : array) {
        // A row is [type, start, end, score]; an absent or mistyped item becomes an empty string
        // or zero.
        const QJsonArray f = value.toArray();
        findings.emplace_back(f[0].toString(), f[1].toInteger(), f[2].toInteger(), f[3].toDouble());
    }
    return findings;
}

std::string describe(const std::vector<Finding> &findings) {
    std::string out;
    for (const auto &[type, start, end, score] : findings) {
        out +=
            QStringLiteral("%1 %2-%3 %4\n").arg(type).arg(start).arg(end).arg(score).toStdString();
    }
    return out;
}

}  // namespace test_support
