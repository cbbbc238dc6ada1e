/*
 * Builds a pattern only if its expression compiles and its score is in range; the trial
 * compilation uses no flags and is thrown away.
 */
#include "analyzer/pattern.h"

#include "analyzer/regex_flags.h"
#include "base/errors.h"

#include <QRegularExpression>

namespace analyzer {

Pattern::Pattern(QString name, QString regex, double score)
    : name_(std::move(name)), regex_(std::move(regex)), score_(score) {
    const QRegularExpression compiled = compiled_regex(regex_, 0);
    if (!compiled.isValid()) {
        throw base::ValueError(
            QStringLiteral("Invalid regex pattern: %1 (%2)").arg(regex_, compiled.errorString()));
    }
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(score_ >= 0.0 && score_ <= 1.0)) {
        throw base::ValueError(
            QStringLiteral("Invalid score for pattern %1: %2").arg(name_).arg(score_));
    }
}

}  // namespace analyzer
