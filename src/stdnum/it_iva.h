#pragma once

// Italian VAT number (partita IVA): eleven digits, a province office code and a Luhn check digit.

#include <QString>

namespace stdnum::it_iva {

// Separators (blank, hyphen, colon) and the optional "IT" prefix removed, upper-cased.
QString compact(const QString &number);
bool is_valid(const QString &number);

}  // namespace stdnum::it_iva
