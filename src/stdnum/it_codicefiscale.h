#pragma once

// Italian personal tax code (codice fiscale): sixteen characters encoding name, birth date and
// place, where the letters L-V may stand in for digits (omocodia), and a check letter. An
// eleven-digit code is a company's and follows the VAT number rules.

#include <QString>

namespace stdnum::it_codicefiscale {

// Separators (blank, hyphen, colon) removed, upper-cased.
QString compact(const QString &number);
// The check letter of the first fifteen characters of a personal code; null for other characters
// than digits and capital letters.
QChar calc_check_digit(const QString &first15);
bool is_valid(const QString &number);

}  // namespace stdnum::it_codicefiscale
