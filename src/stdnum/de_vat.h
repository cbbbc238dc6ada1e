#pragma once

// German VAT identification number (USt-IdNr.): nine digits, the first not 0, the last an
// ISO 7064 MOD 11,10 check digit.

#include <QString>

namespace stdnum::de_vat {

// Separators (blank, hyphen, full stop, slash, comma) and the optional "DE" prefix removed.
QString compact(const QString &number);
bool is_valid(const QString &number);

}  // namespace stdnum::de_vat
