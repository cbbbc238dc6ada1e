#pragma once

// Italian identifiers and contact data: tax code, VAT number, IBAN, vehicle plate, street address
// and phone number, all for the language "it".

#include "core/detectors/pattern_recognizers.h"

#include <QString>

#include <optional>
#include <vector>

namespace core::detectors {

// The check-digit routines and the phone numbering plan are linked into the program, so these
// are always true; the factories take them as defaults so that a build without a facility (and
// the tests) can take the other branch.
inline constexpr bool _IT_STDNUM_AVAILABLE = true;
inline constexpr bool _PHONENUMBERS_AVAILABLE = true;

// The street types as one non-capturing alternation, and the whole address expression.
extern const QString _STREET_TYPES;
extern const QString _IT_ADDRESS_PATTERN;

RecognizerPtr codice_fiscale_recognizer(bool stdnum_available = _IT_STDNUM_AVAILABLE);
RecognizerPtr partita_iva_recognizer(bool stdnum_available = _IT_STDNUM_AVAILABLE);
RecognizerPtr iban_recognizer(bool stdnum_available = _IT_STDNUM_AVAILABLE);
RecognizerPtr iban_it_recognizer();
RecognizerPtr targa_recognizer();
RecognizerPtr it_address_recognizer();
RecognizerPtr it_phone_recognizer(bool phonenumbers_available = _PHONENUMBERS_AVAILABLE);

// Tax code, VAT number, IBAN, plate, address, phone.
std::vector<RecognizerPtr> all_italian_recognizers();

// No answer for a number valid in the Italian numbering plan (or without the phone library);
// false for anything else, parse failures included.
std::optional<bool> _validate_it_phone(const QString &t,
                                       bool phonenumbers_available = _PHONENUMBERS_AVAILABLE);

}  // namespace core::detectors
