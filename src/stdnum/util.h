#pragma once

// Input clean-up shared by the check-digit modules: numbers arrive as typed or printed, with
// look-alike separators and digits from other code blocks.

#include <QString>

namespace stdnum {

// Maps Unicode dashes, spaces, full stops, commas, colons, slashes and the fullwidth and
// mathematical digits to their ASCII form, then removes every character of `deletechars`.
QString clean(const QString &number, const QString &deletechars);

// True for a non-empty string of the ASCII digits 0-9 only.
bool isdigits(const QString &number);

}  // namespace stdnum
