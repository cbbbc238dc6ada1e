#pragma once

// Replacing originals by aliases, or aliases by originals, in a whole text: one needle after
// another in the given order, each everywhere from left to right without overlap. Text that a
// replacement inserted is never searched again, so a later needle can neither change an
// inserted text nor match across its edges.
//
// In HTML a character may be written as a character reference (&amp;, &#39;, &#x27;): the
// search compares the decoded characters and inserted text is escaped. Plain text and Markdown
// compare raw characters.

#include <QString>

#include <vector>

namespace core {

enum class TextForm { PLAIN, HTML };

struct Replacement {
    QString needle;  // an empty needle changes nothing
    QString replacement;
};

// All needles are found in one pass over the text, so the cost hardly grows with their number.
QString replace_in_order(const QString &text, const std::vector<Replacement> &replacements,
                         TextForm form);

}  // namespace core
