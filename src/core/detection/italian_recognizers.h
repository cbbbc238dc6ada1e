#pragma once

// Italian identifiers and contact data: tax code, VAT number, IBAN, vehicle plate, street address
// and phone number, all for the language "it".

#include "core/detection/pattern_recognizers.h"

#include <QString>

#include <vector>

namespace core::detection {

// The check-digit routines and the phone numbering plan are linked into the program, so these
// are always true; the factories take them as defaults so that a build without a facility (and
// the tests) can take the other branch.
inline constexpr bool IT_STDNUM_AVAILABLE = true;
inline constexpr bool PHONENUMBERS_AVAILABLE = true;

RecognizerPtr codice_fiscale_recognizer(bool stdnum_available = IT_STDNUM_AVAILABLE);
RecognizerPtr partita_iva_recognizer(bool stdnum_available = IT_STDNUM_AVAILABLE);
RecognizerPtr iban_recognizer(bool stdnum_available = IT_STDNUM_AVAILABLE);
RecognizerPtr iban_it_recognizer();
RecognizerPtr targa_recognizer();
RecognizerPtr it_address_recognizer();
RecognizerPtr it_phone_recognizer(bool phonenumbers_available = PHONENUMBERS_AVAILABLE);

// Tax code, VAT number, IBAN, plate, address, phone.
std::vector<RecognizerPtr> all_italian_recognizers();

}  // namespace core::detection
