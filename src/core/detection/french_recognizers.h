#pragma once

// French identifiers for the language "fr": social security number (NIR), establishment number
// (SIRET), IBAN and VAT number (TVA, checked by its key).

#include "core/detection/pattern_recognizers.h"

#include <QString>

#include <vector>

namespace core::detection {

// The VAT check is linked into the program; see italian_recognizers.h for the default argument.
inline constexpr bool FR_TVA_AVAILABLE = true;

RecognizerPtr nir_recognizer();
RecognizerPtr siret_recognizer();
RecognizerPtr iban_fr_recognizer();
RecognizerPtr fr_tva_recognizer(bool tva_available = FR_TVA_AVAILABLE);

// NIR, SIRET, IBAN, TVA.
std::vector<RecognizerPtr> all_french_recognizers();

// Fifteen digits 1-2-2-2-3-3-2, not all the same digit.
bool validate_nir(const QString &text);
// Fourteen digits 3-3-3-5.
bool validate_siret(const QString &text);
// The shape of a French IBAN in capitals; the check digits are not computed.
bool validate_iban_fr(const QString &text);

}  // namespace core::detection
