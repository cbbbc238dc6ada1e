#pragma once

// International Bank Account Number (ISO 13616): country code, two MOD 97-10 check digits and a
// national account number (BBAN) whose length and character classes the country fixes.

#include <QString>

namespace stdnum::iban {

// Separators (blank, hyphen, full stop) removed, upper-cased.
QString compact(const QString &number);
// Valid check digits, a country of the IBAN registry and a BBAN of that country's structure.
bool is_valid(const QString &number);

}  // namespace stdnum::iban
