#pragma once

// Python's str.format with named fields: "{name}", "{name:spec}", "{{" and "}}".

#include <QMap>
#include <QString>
#include <QVariant>

namespace base {

using FormatArgs = QMap<QString, QVariant>;

// Formats text with named arguments like Python's text.format(**args).
// Throws KeyError when a field names an argument that is not given, IndexError for a positional
// field ("{}" or "{0}"), ValueError for a malformed text ("Single '}' encountered in format
// string") or a format specifier that does not fit the value.
// Supported specifications: [[fill]align][sign][0][width][,|_][.precision][type] with types
// s, d, f, F, e, E, g, G, %, x, X, o, b for the value kinds QString, integers and doubles.
QString brace_format(const QString &text, const FormatArgs &args);

}  // namespace base
