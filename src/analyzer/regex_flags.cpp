/*
 * Translates numeric flags into Qt options and keeps compiled expressions in a process-wide cache
 * keyed by pattern and flags.
 */
#include "analyzer/regex_flags.h"

#include "base/python_regex.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace analyzer {

QRegularExpression::PatternOptions to_pattern_options(int flags) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (flags & IGNORECASE) options |= QRegularExpression::CaseInsensitiveOption;
    if (flags & MULTILINE) options |= QRegularExpression::MultilineOption;
    if (flags & DOTALL) options |= QRegularExpression::DotMatchesEverythingOption;
    return options;
}

QRegularExpression compiled_regex(const QString &pattern, int flags) {
    static std::mutex mutex;
    static QHash<std::pair<QString, int>, QRegularExpression> cache;
    // The lock is held through compilation, so two threads asking for the same new expression
    // compile it once.
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find({pattern, flags});
    if (found == cache.end()) {
        QRegularExpression regex = base::python_regex(pattern, to_pattern_options(flags));
        regex.optimize();
        found = cache.insert({pattern, flags}, regex);
    }
    // The copy is made before the lock is released; a reference could dangle once an insertion
    // rehashes the table.
    return *found;
}

}  // namespace analyzer
