/*
 * Expands named replacement fields in the style of Python's str.format. The main loop copies
 * literal text, cuts out each field, looks its name up in the arguments and hands the value to a
 * formatter chosen by its type. The format specifier is parsed once into a Spec, and the string,
 * integer and float formatters share the same padding, grouping and sign helpers. Malformed input
 * throws errors modelled on Python's exceptions, so no partial result is returned.
 */
#include "base/brace_format.h"

#include "base/errors.h"
#include "base/number_format.h"

#include <cmath>
#include <cstdio>

namespace base {

namespace {

// A null QChar or a value of -1 means the part was not given, which lets each formatter apply its
// own default.
struct Spec {
    QChar fill = QLatin1Char(' ');
    QChar align;  // '<', '>', '^', '=' or none
    QChar sign;   // '+', '-', ' ' or none
    bool zero = false;
    int width = -1;
    QChar grouping;  // ',' or '_' or none
    int precision = -1;
    QChar type;
};

bool is_align(QChar c) {
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('^') ||
           c == QLatin1Char('=');
}

Spec parse_spec(const QString &text) {
    Spec spec;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The second character is tested first, so that an alignment sign can itself be the fill:
    // "<>8" means fill '<', align right, width 8.
    if (n >= 2 && is_align(text.at(1))) {
        spec.fill = text.at(0);
        spec.align = text.at(1);
        i = 2;
    } else if (n >= 1 && is_align(text.at(0))) {
        spec.align = text.at(0);
        i = 1;
    }
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-') ||
                  text.at(i) == QLatin1Char(' '))) {
        spec.sign = text.at(i++);
    }
    // The leading zero is a flag and not part of the width, so "08" gives zero = true and width 8.
    if (i < n && text.at(i) == QLatin1Char('0')) {
        spec.zero = true;
        ++i;
    }
    qsizetype start = i;
    while (i < n && text.at(i).isDigit()) ++i;
    if (i > start) spec.width = text.mid(start, i - start).toInt();
    if (i < n && (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('_'))) {
        spec.grouping = text.at(i++);
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        start = ++i;
        while (i < n && text.at(i).isDigit()) ++i;
        // A point must be followed by at least one digit.
        if (i == start) throw ValueError(QStringLiteral("Format specifier missing precision"));
        spec.precision = text.mid(start, i - start).toInt();
    }
    if (i < n) spec.type = text.at(i++);
    // The parts are read in a fixed order, so anything left after the one type character is an
    // error.
    if (i < n) throw ValueError(QStringLiteral("Invalid format specifier '%1'").arg(text));
    // Zeros then go between sign and digits: -3.14159 with "08.2f" becomes "-0003.14".
    if (spec.zero && spec.align.isNull()) {
        spec.fill = QLatin1Char('0');
        spec.align = QLatin1Char('=');
    }
    return spec;
}

QString pad(const QString &body, const QString &sign_part, const Spec &spec, QChar default_align) {
    const QChar align = spec.align.isNull() ? default_align : spec.align;
    const qsizetype len = body.size() + sign_part.size();
    // An absent width of -1 also returns here, since no length is below zero.
    if (spec.width <= len) return sign_part + body;
    const qsizetype fill = spec.width - len;
    if (align == QLatin1Char('=')) return sign_part + QString(fill, spec.fill) + body;
    if (align == QLatin1Char('<')) return sign_part + body + QString(fill, spec.fill);
    if (align == QLatin1Char('>')) return QString(fill, spec.fill) + sign_part + body;
    // When the fill is odd, the extra character goes to the right: "abc" centred in 8 gets 2
    // before and 3 after.
    const qsizetype left = fill / 2;
    return QString(left, spec.fill) + sign_part + body + QString(fill - left, spec.fill);
}

QString group_digits(const QString &digits, QChar separator) {
    if (separator.isNull()) return digits;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three.
        // For 1234567 that is at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits.at(i);
    }
    return out;
}

QString sign_of(bool negative, const Spec &spec) {
    // A '-' in the specifier needs no branch, because it asks for the default of marking negative
    // values alone.
    if (negative) return QStringLiteral("-");
    if (spec.sign == QLatin1Char('+')) return QStringLiteral("+");
    if (spec.sign == QLatin1Char(' ')) return QStringLiteral(" ");
    return QString();
}

QString format_string(const QString &value, const Spec &spec) {
    if (!spec.type.isNull() && spec.type != QLatin1Char('s'))
        throw ValueError(
            QStringLiteral("Unknown format code '%1' for object of type 'str'").arg(spec.type));
    if (!spec.sign.isNull())
        throw ValueError(QStringLiteral("Sign not allowed in string format specifier"));
    // A zero flag without an alignment ends here too, because parse_spec turned it into '='; "05"
    // is thus refused for a string.
    if (spec.align == QLatin1Char('='))
        throw ValueError(QStringLiteral("'=' alignment not allowed in string format specifier"));
    // For strings the precision is a maximum length: "abcdef" with ".3" gives "abc".
    const QString body = spec.precision >= 0 ? value.left(spec.precision) : value;
    return pad(body, QString(), spec, QLatin1Char('<'));
}

QString format_double(double value, const Spec &spec) {
    const char type = spec.type.isNull() ? '\0' : char(spec.type.toLatin1());
    if (type != '\0' && !QStringLiteral("eEfFgG%").contains(spec.type))
        throw ValueError(
            QStringLiteral("Unknown format code '%1' for object of type 'float'").arg(spec.type));
    // signbit also catches negative zero, which a comparison with 0 would miss, and NaN is kept
    // free of a sign.
    const bool negative = std::signbit(value) && !std::isnan(value);
    const double magnitude = std::fabs(value);
    QString body;
    // With neither type nor precision the value keeps its repr form; a precision alone selects 'g'
    // below.
    if (type == '\0' && spec.precision < 0) {
        body = float_repr(magnitude);
    } else {
        const int precision = spec.precision < 0 ? 6 : spec.precision;
        // For example, 0.256 with ".1%" is scaled to 25.6, printed with 'f', and becomes "25.6%".
        const double shown = type == '%' ? magnitude * 100.0 : magnitude;
        const char conv = type == '\0' ? 'g' : (type == '%' ? 'f' : type);
        char buffer[512];
        const char fmt[] = {'%', '.', '*', conv, '\0'};
        std::snprintf(buffer, sizeof buffer, fmt, precision, shown);
        body = QString::fromLatin1(buffer);
        if (type == '%') body += QLatin1Char('%');
    }
    if (!spec.grouping.isNull()) {
        // Grouping covers just the leading digits, so 1234567.89 becomes 1,234,567.89 with its
        // fraction untouched, and text such as inf has nothing to group.
        qsizetype end = 0;
        while (end < body.size() && body.at(end).isDigit()) ++end;
        body = group_digits(body.left(end), spec.grouping) + body.mid(end);
    }
    return pad(body, sign_of(negative, spec), spec, QLatin1Char('>'));
}

QString format_integer(qlonglong value, const Spec &spec) {
    const char type = spec.type.isNull() ? 'd' : char(spec.type.toLatin1());
    // An integer with a float type is formatted as a double. This comes before the precision
    // check, so ".2f" is valid for an integer while ".2d" is not.
    if (QStringLiteral("eEfFgG%").contains(QLatin1Char(type)))
        return format_double(double(value), spec);
    if (spec.precision >= 0)
        throw ValueError(QStringLiteral("Precision not allowed in integer format specifier"));
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic gives the right magnitude even for the smallest
    // qlonglong, whose negation would overflow as a signed value.
    const qulonglong magnitude = negative ? qulonglong(0) - qulonglong(value) : qulonglong(value);
    QString body;
    switch (type) {
        case 'd':
        // 'n' gives the same digits as 'd', without any locale grouping.
        case 'n':
            body = QString::number(magnitude);
            break;
        case 'x':
            body = QString::number(magnitude, 16);
            break;
        case 'X':
            body = QString::number(magnitude, 16).toUpper();
            break;
        case 'o':
            body = QString::number(magnitude, 8);
            break;
        case 'b':
            body = QString::number(magnitude, 2);
            break;
        case 'c':
            return pad(QString(QChar(char16_t(value))), QString(), spec, QLatin1Char('<'));
        default:
            throw ValueError(
                QStringLiteral("Unknown format code '%1' for object of type 'int'").arg(spec.type));
    }
    return pad(group_digits(body, spec.grouping), sign_of(negative, spec), spec, QLatin1Char('>'));
}

QString format_value(const QVariant &value, const QString &spec_text, QChar conversion) {
    // Parsing happens before the conversion is looked at, so a malformed specifier throws for
    // every kind of value.
    const Spec spec = parse_spec(spec_text);
    if (conversion == QLatin1Char('r')) {
        if (value.typeId() == QMetaType::QString)
            return format_string(QLatin1Char('\'') + value.toString() + QLatin1Char('\''), spec);
        return format_string(value.toString(), spec);
    }
    // After a conversion the string rules apply even to numbers, so an integer with "!s:d" throws.
    if (conversion == QLatin1Char('s')) return format_string(value.toString(), spec);
    switch (value.typeId()) {
        case QMetaType::Bool:
            // A bool is spelled out only when the specifier is empty; otherwise it counts as 1 or
            // 0, so true with "d" gives "1".
            if (spec.type.isNull() && spec_text.isEmpty())
                return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            return format_integer(value.toBool() ? 1 : 0, spec);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return format_integer(value.toLongLong(), spec);
        case QMetaType::Double:
        case QMetaType::Float:
            return format_double(value.toDouble(), spec);
        default:
            // Remaining types use their QVariant string form, which is empty for an invalid value.
            return format_string(value.toString(), spec);
    }
}

}  // namespace

// As an example, "{n:>5}" with n = 42 has its closing brace at index 5, splits into the name "n"
// and the specifier ">5", and yields three spaces and 42. Inserted values go straight to the
// output and are not scanned for braces again.
QString brace_format(const QString &text, const FormatArgs &args) {
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('}')) {
            // A doubled brace stands for one literal brace, and the extra ++i skips its twin.
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                out += c;
                ++i;
                continue;
            }
            throw ValueError(QStringLiteral("Single '}' encountered in format string"));
        }
        if (c != QLatin1Char('{')) {
            out += c;
            continue;
        }
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('{')) {
            out += c;
            ++i;
            continue;
        }
        // The first closing brace ends the field, so a nested field such as "{a:{w}}" is cut at
        // the inner one and caught by the check for '{' below.
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            throw ValueError(text.indexOf(QLatin1Char('{'), i + 1) < 0 && i + 1 == n
                                 ? QStringLiteral("Single '{' encountered in format string")
                                 : QStringLiteral("expected '}' before end of string"));
        }
        const QString field = text.mid(i + 1, close - i - 1);
        if (field.contains(QLatin1Char('{')))
            throw ValueError(QStringLiteral("Nested replacement fields are not supported"));
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        QString head = colon < 0 ? field : field.left(colon);
        const QString spec = colon < 0 ? QString() : field.mid(colon + 1);
        QChar conversion;
        // The search for '!' is limited to the part before the colon, so in "{x:!>5}" it is a fill
        // character and not a conversion.
        const qsizetype bang = head.indexOf(QLatin1Char('!'));
        if (bang >= 0) {
            const QString conv = head.mid(bang + 1);
            if (conv.size() != 1 || !QStringLiteral("rsa").contains(conv))
                throw ValueError(QStringLiteral("Unknown conversion specifier %1").arg(conv));
            // 'a' is handled as 'r', so format_value needs to know only two conversions.
            conversion = conv.at(0) == QLatin1Char('a') ? QLatin1Char('r') : conv.at(0);
            head = head.left(bang);
        }
        qsizetype name_end = 0;
        while (name_end < head.size() && head.at(name_end) != QLatin1Char('.') &&
               head.at(name_end) != QLatin1Char('['))
            ++name_end;
        const QString name = head.left(name_end);
        // Arguments are looked up by name alone, so an empty or all-digit name such as "{}" or
        // "{0}" is reported as a positional index out of range.
        bool numeric = !name.isEmpty();
        for (QChar d : name) numeric = numeric && d.isDigit();
        if (name.isEmpty() || numeric)
            throw IndexError(
                QStringLiteral("Replacement index %1 out of range for positional args tuple")
                    .arg(name.isEmpty() ? QStringLiteral("0") : name));
        const auto found = args.constFind(name);
        if (found == args.constEnd()) throw KeyError(QLatin1Char('\'') + name + QLatin1Char('\''));
        // Attribute and index access are refused, but only after the name was found, so a missing
        // name is reported first.
        if (name_end < head.size()) {
            if (head.at(name_end) == QLatin1Char('[')) throw KeyError(head.mid(name_end));
            throw ValueError(
                QStringLiteral("object has no attribute '%1'").arg(head.mid(name_end + 1)));
        }
        out += format_value(*found, spec, conversion);
        // The loop's own ++i then steps past the closing brace.
        i = close;
    }
    return out;
}

}  // namespace base
