#pragma once

// Regular-expression flags with the values Python's re module gives them, so that flag sets
// written as numbers (26 = IGNORECASE | MULTILINE | DOTALL) mean the same here.

#include <QRegularExpression>

namespace analyzer {

enum RegexFlag : int { IGNORECASE = 2, MULTILINE = 8, DOTALL = 16 };

constexpr int DEFAULT_REGEX_FLAGS = IGNORECASE | MULTILINE | DOTALL;

// Always Unicode-aware: \d, \w, \b and \s follow Unicode properties as Python's str patterns do.
QRegularExpression::PatternOptions to_pattern_options(int flags);

// The Python expression compiled (and JIT-optimised) with those flags, once per process: recognizers
// are rebuilt with every detector, and some expressions (URLs) take tens of milliseconds.
QRegularExpression compiled_regex(const QString &pattern, int flags);

}  // namespace analyzer
