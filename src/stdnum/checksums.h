#pragma once

// The check-digit schemes that several identifiers share.

#include <QString>

#include <optional>

namespace stdnum {

// Luhn over ASCII digits: 0 for a valid number; nullopt when a character is not a digit.
std::optional<int> luhn_checksum(const QString &digits);
// The digit that, appended to `digits`, makes its Luhn checksum 0.
std::optional<QChar> luhn_check_digit(const QString &digits);

// ISO 7064 MOD 97-10 over digits and letters (A=10 ... Z=35): 1 for a valid number.
std::optional<int> mod_97_10_checksum(const QString &alphanumeric);
// The two digits that, appended to `alphanumeric`, make its MOD 97-10 checksum 1.
std::optional<QString> mod_97_10_check_digits(const QString &alphanumeric);

// ISO 7064 MOD 11,10 over ASCII digits: 1 for a valid number.
std::optional<int> mod_11_10_checksum(const QString &digits);
// The digit that, appended to `digits`, makes its MOD 11,10 checksum 1.
std::optional<QChar> mod_11_10_check_digit(const QString &digits);

// The Italian odd/even control letter over ASCII digits and capital letters: the check letter of
// a personal tax code (over its first fifteen characters) and the CIN of a bank account (over
// bank code, branch code and account number).
std::optional<QChar> odd_even_check_letter(const QString &alphanumeric);

}  // namespace stdnum
