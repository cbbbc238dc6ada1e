#pragma once

// Reading the configuration's variables from the process environment. A variable that is set,
// even to an empty value, is used as it is; only an unset variable takes the default.

#include <QString>

#include <optional>

namespace config {

std::optional<QString> env_value(const char *name);
QString env_text(const char *name, const QString &fallback);

// Whole number: optional sign and decimal digits, white space around them allowed.
// Throws base::ValueError quoting the rejected text.
int parse_whole_number(const QString &text);
// Decimal notation with an optional fraction and exponent, white space around it allowed.
// Throws base::ValueError quoting the rejected text.
double parse_decimal_number(const QString &text);
// True exactly when the lower-cased text is "true".
bool parse_flag(const QString &text);

int env_whole_number(const char *name, const QString &fallback);
double env_decimal_number(const char *name, const QString &fallback);
bool env_flag(const char *name, const QString &fallback);

}  // namespace config
