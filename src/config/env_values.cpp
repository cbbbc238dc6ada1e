/*
 * Turns environment variables into text, whole numbers, decimals and flags. The typed env_ readers
 * fetch the variable's text, or the caller's fallback text when it is unset, and hand it to the
 * matching parser, so a default must obey the same syntax as a set value. The number parsers throw
 * on text they reject, while the flag parser has no error case.
 */
#include "config/env_values.h"

#include "base/errors.h"
#include "base/text.h"

#include <QRegularExpression>

namespace config {

namespace {

QString quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

}  // namespace

std::optional<QString> env_value(const char *name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name);
}

QString env_text(const char *name, const QString &fallback) {
    return env_value(name).value_or(fallback);
}

int parse_whole_number(const QString &text) {
    static const QRegularExpression kWhole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString core = base::text::strip(text);
    bool ok = kWhole.match(core).hasMatch();
    // The pattern checks the syntax and toInt the range: "+7" gives 7, while "3000000000" matches
    // but overflows int, clears ok and throws like malformed text.
    const int value = ok ? core.toInt(&ok) : 0;
    if (!ok) {
        throw base::ValueError(QStringLiteral("invalid literal for int() with base 10: ") +
                               quoted(text));
    }
    return value;
}

double parse_decimal_number(const QString &text) {
    // At least one digit must stand beside the point: "5." and ".5" pass, while ".", "inf" and
    // "nan" are rejected.
    static const QRegularExpression kDecimal(
        QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    const QString core = base::text::strip(text);
    bool ok = kDecimal.match(core).hasMatch();
    const double value = ok ? core.toDouble(&ok) : 0.0;
    if (!ok) {
        throw base::ValueError(QStringLiteral("could not convert string to float: ") +
                               quoted(text));
    }
    return value;
}

// Nothing is stripped here, unlike for the numbers: "TRUE" is true, but " true" and "1" are false.
bool parse_flag(const QString &text) { return base::text::lower(text) == QLatin1String("true"); }

int env_whole_number(const char *name, const QString &fallback) {
    return parse_whole_number(env_text(name, fallback));
}

double env_decimal_number(const char *name, const QString &fallback) {
    return parse_decimal_number(env_text(name, fallback));
}

bool env_flag(const char *name, const QString &fallback) {
    return parse_flag(env_text(name, fallback));
}

}  // namespace config
