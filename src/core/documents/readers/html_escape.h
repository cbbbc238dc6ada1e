#pragma once

#include <QString>

namespace core::documents::readers {

// Escapes text for an HTML fragment: "&" first, then "<", ">", '"' and "'" (as "&#x27;").
// Line feeds, tabs and everything else stay.
QString html_escape(const QString &text);

}  // namespace core::documents::readers
