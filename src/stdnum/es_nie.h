#pragma once

// Spanish foreigner identity number (NIE): X, Y or Z, seven digits and a check letter computed
// as for the DNI with the prefix read as 0, 1 or 2.

#include <QString>

namespace stdnum::es_nie {

// Blanks and hyphens removed, upper-cased (as for the DNI).
QString compact(const QString &number);
// The check letter of a prefix and its digits; a null character when the prefix is not X, Y or Z.
QChar calc_check_digit(const QString &number);
bool is_valid(const QString &number);

}  // namespace stdnum::es_nie
