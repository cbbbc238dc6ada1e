#include "analyzer/regex_flags.h"

namespace analyzer {

QRegularExpression::PatternOptions to_pattern_options(int flags) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (flags & IGNORECASE) options |= QRegularExpression::CaseInsensitiveOption;
    if (flags & MULTILINE) options |= QRegularExpression::MultilineOption;
    if (flags & DOTALL) options |= QRegularExpression::DotMatchesEverythingOption;
    return options;
}

}  // namespace analyzer
