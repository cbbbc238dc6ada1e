#pragma once

// Findings as the comparisons with presidio-analyzer see them: type, start, end and a score
// rounded to six decimals, so that both sides print alike.

#include <QJsonArray>
#include <QString>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace test_support {

using Finding = std::tuple<QString, qsizetype, qsizetype, double>;

// Appends the analyzer's results (anything with entity_type, start, end and score).
template <class Results>
void add_findings(std::vector<Finding> &findings, const Results &results) {
    for (const auto &r : results) {
        findings.emplace_back(r.entity_type, r.start, r.end, std::round(r.score * 1e6) / 1e6);
    }
}

// An expected file's findings: [type, start, end, score] arrays.
std::vector<Finding> findings_from_json(const QJsonArray &array);

// One finding a line, for a readable difference.
std::string describe(const std::vector<Finding> &findings);

}  // namespace test_support
