#pragma once

// Recognizers whose patterns do not depend on a country (BIC, monetary amounts, five-digit postal
// codes), built once per language.

#include "core/detectors/pattern_recognizers.h"

#include <QString>

#include <optional>
#include <vector>

namespace core::detectors {

// The BIC check is linked into the program; see italian_recognizers.h for the default argument.
inline constexpr bool _BIC_STDNUM_AVAILABLE = true;

extern const QString _BIC_PATTERN;
extern const QString _MONEY_PATTERN;

RecognizerPtr bic_recognizer(const QString &language,
                             bool stdnum_available = _BIC_STDNUM_AVAILABLE);
RecognizerPtr monetary_amount_recognizer(const QString &language);
RecognizerPtr postal_code_recognizer(const QString &language);

// BIC, monetary amount, postal code, each serving `language`.
std::vector<RecognizerPtr> all_generic_recognizers(const QString &language);

// False for a stop word of the language; otherwise the BIC check (true without it).
bool _validate_bic(const QString &t, const QString &language,
                   bool stdnum_available = _BIC_STDNUM_AVAILABLE);

}  // namespace core::detectors
