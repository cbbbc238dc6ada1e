#pragma once

// Spanish national identity document number (DNI): eight digits and a check letter.

#include <QString>

namespace stdnum::es_dni {

// Blanks and hyphens removed, upper-cased.
QString compact(const QString &number);
// The check letter of a number (up to eight digits).
QChar calc_check_digit(const QString &digits);
bool is_valid(const QString &number);

}  // namespace stdnum::es_dni
