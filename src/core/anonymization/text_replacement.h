#pragma once

// Replacing originals by aliases, or aliases by originals, in a whole text: one needle after
// another in the given order, each everywhere from left to right without overlap. Text that a
// replacement inserted is never searched again, so a later needle can neither change an
// inserted text nor match across its edges.
//
// In HTML a character may be written as a character reference (&amp;, &#39;, &#x27;): the
// search compares the decoded characters and inserted text is escaped. The text between the
// tags is searched through inline formatting ("<b>Mario</b> Rossi"), whose tags stay after the
// text put in; other tags (paragraphs, line breaks, cells) keep texts apart. The inside of each
// tag (attribute values) is searched on its own. Plain text and Markdown
// compare raw characters. In every form the invisible format characters (soft hyphen,
// zero-width space and joiners) are passed over on both sides, so one inside a word does not
// hide it; inside a match they are replaced with it.

#include "core/anonymization/session.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core::anonymization {

enum class TextForm { PLAIN, HTML };

struct Replacement {
    QString needle;  // an empty needle changes nothing
    QString replacement;
};

// A range of the text, in code points, replaced before any needle is looked for.
struct SpanReplacement {
    qsizetype start;
    qsizetype end;
    QString replacement;
};

struct ReplacementRules {
    // A needle is found only where no letter, digit or mark touches it (on a side where the
    // needle itself ends in one).
    bool whole_words = false;
    // Disjoint; only for TextForm::PLAIN. Needles are not searched inside them.
    std::vector<SpanReplacement> spans{};
};

// All needles are found in one pass over the text, so the cost hardly grows with their number.
QString replace_in_order(const QString &text, const std::vector<Replacement> &replacements,
                         TextForm form, const ReplacementRules &rules = {});

// The indexes of the needles that occur in the text more often once every run of blanks, line
// ends and tags counts as one blank: those that replace_in_order leaves somewhere, split by a
// line end or a paragraph. Attribute values are not counted.
std::vector<size_t> needles_missed(const QString &text,
                                   const std::vector<Replacement> &replacements, TextForm form);

// The session's mappings as needles, less the excluded originals and types and, when
// `enabled_types` is given, the types outside it other than "FORCED"; an original that holds
// blanks also without them. Longest needle first; in a tie, the originals in session order,
// then those without blanks.
std::vector<Replacement> mapping_replacements(
    const std::vector<Mapping> &mappings, const QSet<QString> &excluded_originals,
    const QSet<QString> &excluded_categories,
    const std::optional<QStringList> &enabled_types = std::nullopt);

}  // namespace core::anonymization
