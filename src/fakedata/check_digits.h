#pragma once

// Check digits of the identifiers the generator writes that no validator in stdnum judges, so
// that fake values still carry correct ones.

#include <QString>

namespace fakedata::check_digits {

// French RIB key of an all-digit bank code, branch code and account number.
QString french_rib_key(const QString &bank, const QString &branch, const QString &account);
// One Spanish account control digit over ten digits (prefix bank and branch with "00").
QChar spanish_account(const QString &ten_digits);
// French NIR key of its first 13 digits.
QString french_nir_key(const QString &thirteen_digits);

}  // namespace fakedata::check_digits
