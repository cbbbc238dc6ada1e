#pragma once

// Runs pattern recognizers over a text, alone or through the analyzer engine with a stand-in
// NER pipeline (blank-separated tokens, punctuation split off, lemma = lower case), so that the
// context-word rule applies as in detection.

#include "analyzer/ner_pipeline.h"
#include "core/detectors/pattern_recognizers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

namespace recognizer_testing {

struct Found {
    QString entity;
    QString text;
    double score;
    friend bool operator==(const Found &a, const Found &b) {
        return a.entity == b.entity && a.text == b.text && qAbs(a.score - b.score) < 1e-9;
    }
    friend void PrintTo(const Found &f, std::ostream *os) {
        *os << '{' << f.entity.toStdString() << ", \"" << f.text.toStdString() << "\", " << f.score
            << '}';
    }
};

// One row of a recognizer table: a factory, a text and what the recognizer alone finds in it.
struct Case {
    const char *label;
    std::function<core::detectors::RecognizerPtr()> make;
    QString text;
    std::vector<Found> expected;
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.label; }
};

// Tokens at white space with punctuation split off, lemma = lower case, a few function words
// flagged as stop words; no entities. Remembers the last text it read.
class BlankTokenPipeline : public analyzer::NerPipeline {
public:
    nlp::Doc process(const QString &text) const override;
    mutable QString last_text;
};

// The recognizer's own results (no context words), ordered by start, then entity.
std::vector<Found> found_by(const core::detectors::RecognizerPtr &recognizer, const QString &text);

// The results of the analyzer engine over `recognizers` for `language`, context words applied,
// at or above `threshold`, ordered by start, then entity.
std::vector<Found> analyzed(const std::vector<core::detectors::RecognizerPtr> &recognizers,
                            const QString &language, const QString &text, double threshold = 0.0);

}  // namespace recognizer_testing
