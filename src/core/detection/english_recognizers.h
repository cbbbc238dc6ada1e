#pragma once

// United States and United Kingdom identifiers for the language "en". Both validators are plain
// code, so no facility flag is involved.

#include "core/detection/pattern_recognizers.h"

#include <QString>

#include <vector>

namespace core::detection {

RecognizerPtr ssn_recognizer();
RecognizerPtr us_driver_license_recognizer();
RecognizerPtr bank_routing_recognizer();
RecognizerPtr us_ein_recognizer();
RecognizerPtr uk_nino_recognizer();
RecognizerPtr uk_vat_recognizer();
RecognizerPtr uk_utr_recognizer();

// SSN, driver licence, routing number, EIN, NINO, UK VAT, UTR.
std::vector<RecognizerPtr> all_english_recognizers();

// Nine digits 3-2-4 (hyphens optional) outside the never-issued area 000/666 and 00-0000.
bool validate_ssn(const QString &text);
// Exactly nine digits once surrounding white space is removed.
bool validate_routing(const QString &text);

}  // namespace core::detection
