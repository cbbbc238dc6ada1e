#pragma once

// Reading and writing dates with the strptime directives %d %m %Y %y %B, as the standard
// strptime reads them: one or two digits for day and month, any letter case for English month
// names, runs of white space for a blank, and nothing left over.

#include <QDate>
#include <QString>

#include <optional>

namespace core::detection {

// The date the whole text gives under the format, or none (no match or no calendar date).
std::optional<QDate> parse_date(const QString &text, const QString &format);
// Day and month with two digits, %Y with four, %y with two, %B capitalised in English.
QString format_date(const QDate &date, const QString &format);

}  // namespace core::detection
