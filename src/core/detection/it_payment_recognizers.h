#pragma once

// Identifiers of Italian public payments (pagoPA): IUV, IUR and the payment code. No check exists
// for them; the weak patterns need a context word to reach the detector's threshold.

#include "core/detection/pattern_recognizers.h"

#include <vector>

namespace core::detection {

RecognizerPtr iuv_recognizer();
RecognizerPtr iur_recognizer();
RecognizerPtr payment_code_recognizer();

// IUV, IUR, payment code.
std::vector<RecognizerPtr> all_it_payment_recognizers();

}  // namespace core::detection
