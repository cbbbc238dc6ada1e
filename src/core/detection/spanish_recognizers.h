#pragma once

// Spanish identifiers for the language "es": foreigner number (NIE), tax number (NIF), IBAN,
// company tax code (CIF) and identity document number (DNI, checked by its letter).

#include "core/detection/pattern_recognizers.h"

#include <QString>

#include <vector>

namespace core::detection {

// The CIF and DNI checks are linked into the program; see italian_recognizers.h for the default
// argument.
inline constexpr bool ES_STDNUM_AVAILABLE = true;

RecognizerPtr nie_recognizer();
RecognizerPtr nif_recognizer();
RecognizerPtr iban_es_recognizer();
RecognizerPtr es_cif_recognizer(bool stdnum_available = ES_STDNUM_AVAILABLE);
RecognizerPtr es_dni_recognizer(bool stdnum_available = ES_STDNUM_AVAILABLE);

// NIE, NIF, IBAN, CIF, DNI.
std::vector<RecognizerPtr> all_spanish_recognizers();

// X, Y or Z, seven digits and a capital; the letter is not verified.
bool validate_nie(const QString &text);
// Eight digits and a capital; the letter is not verified.
bool validate_nif(const QString &text);
// The shape of a Spanish IBAN; the check digits are not computed.
bool validate_iban_es(const QString &text);

}  // namespace core::detection
