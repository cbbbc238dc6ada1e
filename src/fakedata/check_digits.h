#pragma once

// Check digits of the identifiers the generator writes, so that fake values pass the same
// validators as real ones.

#include <QString>

namespace fakedata::check_digits {

// Luhn digit to append to a string of digits.
QChar luhn(const QString &digits);
// The two IBAN check digits for a country code and a BBAN of digits and upper-case letters.
QString iban(const QString &country, const QString &bban);
// Italian odd/even letter: the control character of the personal tax code (over its first 15
// characters) and the CIN of a bank account (over ABI, CAB and account number).
QChar italian_control(const QString &text);
// French RIB key of an all-digit bank code, branch code and account number.
QString french_rib_key(const QString &bank, const QString &branch, const QString &account);
// One Spanish account control digit over ten digits (prefix bank and branch with "00").
QChar spanish_account(const QString &ten_digits);
// German tax id check digit (ISO 7064 MOD 11,10).
QChar iso7064_mod11_10(const QString &digits);
// French NIR key of its first 13 digits.
QString french_nir_key(const QString &thirteen_digits);
// Spanish DNI letter of its eight digits.
QChar spanish_dni_letter(const QString &eight_digits);

}  // namespace fakedata::check_digits
