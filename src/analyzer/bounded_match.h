#pragma once

// Global matching in time linear in the text. A backtracking search tries every start position,
// and from each it may read to the end of a long run (a ledger of comma-grouped digits read by
// the amount pattern): quadratic time, and past a few hundred kilobytes the engine's stack runs
// out and the search ends as if nothing more were there. Here each search sees a bounded window
// of the text. Partial matching tells when an attempt reached the window's end, so that it is
// repeated in a window that starts there: on ordinary texts the matches are exactly those of
// QRegularExpression::globalMatch. Only an attempt that reads further than a window from its
// start is decided with the window's end as the end of the text; a match that reaches that end
// is followed up to MAX_MATCH_LENGTH.

#include <QRegularExpression>
#include <QStringView>

#include <vector>

namespace analyzer {

// In UTF-16 units.
inline constexpr qsizetype MATCH_WINDOW = 1024;
inline constexpr qsizetype MAX_MATCH_LENGTH = 16 * 1024;

// The non-empty matches of `regex` in `text`, in text order, each searched from the end of the
// previous one. The matches refer to `text`, which must outlive them. Throws base::RuntimeError
// when the engine fails (its stack or match limit): never a shorter list instead.
std::vector<QRegularExpressionMatch> bounded_matches(const QRegularExpression &regex,
                                                     QStringView text);

}  // namespace analyzer
