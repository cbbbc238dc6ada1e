#pragma once

// Runs pattern recognizers over a text, alone or through the analyzer engine with the stand-in
// NER pipeline of the analyzer tests (tokens at blanks, punctuation split off, lemma = lower
// case), so that the context-word rule applies as in detection.

#include "../../../analyzer/fake_pipeline.h"
#include "core/detection/pattern_recognizers.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
// Each module's test instantiates RecognizerTable with its rows.
struct Case {
    const char *label;
    std::function<core::detection::RecognizerPtr()> make;
    QString text;
    std::vector<Found> expected;
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.label; }
};

class RecognizerTable : public testing::TestWithParam<Case> {};

std::string case_label(const testing::TestParamInfo<Case> &info);

// The stand-in pipeline with the function words of the test texts as stop words.
std::shared_ptr<analyzer::testing::FakePipeline> fake_pipeline(
    std::vector<std::pair<QString, QString>> entities = {});

// The recognizer's own results (no context words), ordered by start, then entity.
std::vector<Found> found_by(const core::detection::RecognizerPtr &recognizer, const QString &text);

// The results of the analyzer engine over `recognizers` for `language`, context words applied,
// at or above `threshold`, ordered by start, then entity.
std::vector<Found> analyzed(const std::vector<core::detection::RecognizerPtr> &recognizers,
                            const QString &language, const QString &text, double threshold = 0.0);

// The entity type of each recognizer, in list order, checking that all serve `language`.
QStringList entities_for(const std::vector<core::detection::RecognizerPtr> &recognizers,
                         const QString &language);

}  // namespace recognizer_testing
