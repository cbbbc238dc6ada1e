#pragma once

// The single entry through which the detector obtains the pattern recognizers of its languages.

#include "analyzer/pattern_recognizer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace core::detection {

using PatternRecognizers = std::vector<std::shared_ptr<analyzer::PatternRecognizer>>;

// New recognizer objects for one language; empty for a code without recognizers.
PatternRecognizers recognizers_for_language(const QString &language_code);
// The recognizers of each code, concatenated in the order of the codes.
PatternRecognizers recognizers_for_languages(const QStringList &language_codes);

}  // namespace core::detection
