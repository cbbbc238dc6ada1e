#pragma once

// Building blocks shared by the recognizer modules of each country.

#include "analyzer/pattern_recognizer.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace core::detection {

using RecognizerPtr = std::shared_ptr<analyzer::PatternRecognizer>;

struct RecognizerSpec {
    QString entity;
    std::vector<analyzer::Pattern> patterns;
    QStringList context;
    QString language;
    analyzer::PatternRecognizer::Validator validator = {};  // empty: no validator
    int regex_flags = analyzer::DEFAULT_REGEX_FLAGS;
};

RecognizerPtr make_recognizer(RecognizerSpec spec);

// A case-sensitive expression for the validators' extraction searches (Unicode classes, as the
// recognizers' own patterns).
QRegularExpression extraction(const QString &pattern);

// The captured groups 1..n joined, for extractions whose separators drop out.
QString joined_groups(const QRegularExpressionMatch &match);

// True when every code point equals the first (and the text is not empty).
bool all_same_character(const QString &text);

// The text without the blank character U+0020 (other white space stays).
QString without_blanks(const QString &text);

}  // namespace core::detection
