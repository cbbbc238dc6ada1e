#pragma once

// Replace-all of one text by another in a plain or an HTML source. In HTML a character may be
// written as a character reference (&amp;, &#39;, &#x27;), so the search compares decoded
// characters and the inserted text is escaped; plain text and Markdown compare raw characters.

#include <QString>

namespace core {

enum class TextForm { PLAIN, HTML };

// Escapes & < > " ' for text content and attribute values alike.
QString html_escape(const QString &text);

// Every occurrence of `needle`, left to right and without overlap, becomes `replacement`;
// inserted text is not searched again. An empty needle changes nothing.
QString replace_all(const QString &text, const QString &needle, const QString &replacement,
                    TextForm form);

}  // namespace core
