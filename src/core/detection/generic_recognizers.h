#pragma once

// Recognizers whose patterns do not depend on a country (BIC, monetary amounts, five-digit postal
// codes), built once per language.

#include "core/detection/pattern_recognizers.h"

#include <QString>

#include <vector>

namespace core::detection {

// The BIC check is linked into the program; see italian_recognizers.h for the default argument.
inline constexpr bool BIC_STDNUM_AVAILABLE = true;

RecognizerPtr bic_recognizer(const QString &language, bool stdnum_available = BIC_STDNUM_AVAILABLE);
RecognizerPtr monetary_amount_recognizer(const QString &language);
RecognizerPtr postal_code_recognizer(const QString &language);

// BIC, monetary amount, postal code, each serving `language`.
std::vector<RecognizerPtr> all_generic_recognizers(const QString &language);

}  // namespace core::detection
