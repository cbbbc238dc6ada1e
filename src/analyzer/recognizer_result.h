#pragma once

#include <QString>

namespace analyzer {

// One finding of a recognizer: offsets are code points into the analysed text, end exclusive.
struct RecognizerResult {
    QString entity_type;
    qsizetype start = 0;
    qsizetype end = 0;
    double score = 0.0;
    // Filled by the engine: which recognizer produced the result.
    QString recognizer_name;
    QString recognizer_identifier;

    qsizetype length() const { return end - start; }
    bool contained_in(const RecognizerResult &other) const {
        return start >= other.start && end <= other.end;
    }
    // Equality over the four main fields, as the de-duplication needs.
    friend bool operator==(const RecognizerResult &a, const RecognizerResult &b) {
        return a.entity_type == b.entity_type && a.start == b.start && a.end == b.end &&
               a.score == b.score;
    }
};

}  // namespace analyzer
