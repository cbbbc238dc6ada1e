#pragma once

// French VAT number (numéro de TVA intracommunautaire): a two-character key and the nine-digit
// SIREN of the company (Monaco's numbers carry 000 in place of a SIREN).

#include <QString>

namespace stdnum::fr_tva {

// Separators (blank, hyphen, full stop) and the optional "FR" prefix removed, upper-cased.
QString compact(const QString &number);
bool is_valid(const QString &number);

}  // namespace stdnum::fr_tva
