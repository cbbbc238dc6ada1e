#pragma once

// The expressions behind the Italian address recognizer, for the tests that pin them.

#include <QString>

namespace core::detection {

// The street types as one non-capturing alternation: "(?:Via|Viale|...|Str\.)".
const QString &STREET_TYPES();
// The whole address expression: a street type, a name of up to five words, a house number.
const QString &IT_ADDRESS_PATTERN();

}  // namespace core::detection
