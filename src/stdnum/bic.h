#pragma once

// Business identifier code (ISO 9362, SWIFT/BIC): institution, ISO 3166 country, location and
// an optional branch; 8 or 11 characters.

#include <QString>

namespace stdnum::bic {

// Blanks and hyphens removed, upper-cased.
QString compact(const QString &number);
bool is_valid(const QString &number);

}  // namespace stdnum::bic
