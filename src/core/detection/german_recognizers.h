#pragma once

// German identifiers for the language "de": personal tax identification number, IBAN, SEPA
// creditor identifier and VAT identification number (checked by its check digit).

#include "core/detection/pattern_recognizers.h"

#include <QString>

#include <vector>

namespace core::detection {

// The VAT check is linked into the program; see italian_recognizers.h for the default argument.
inline constexpr bool DE_USTID_AVAILABLE = true;

RecognizerPtr personalsteuernnummer_recognizer();
RecognizerPtr iban_de_recognizer();
RecognizerPtr kreditor_id_recognizer();
RecognizerPtr de_ust_idnr_recognizer(bool ustid_available = DE_USTID_AVAILABLE);

// Tax number, IBAN, creditor identifier, VAT number.
std::vector<RecognizerPtr> all_german_recognizers();

// Eleven digits 2-2-2-2-3, not all the same digit.
bool validate_pst(const QString &text);
// The shape of a German IBAN in capitals; the check digits are not computed.
bool validate_iban_de(const QString &text);
// The shape of a German creditor identifier in capitals; the check digits are not computed.
bool validate_kreditor(const QString &text);

}  // namespace core::detection
