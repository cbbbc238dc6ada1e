/*
 * Reads and writes dates by translating a format into a regular expression. parse_date() matches
 * the whole text, turns the named groups into numbers and lets QDate reject impossible
 * combinations; format_date() goes through base::DateTime instead. The group names tie
 * directive_pattern() to parse_date() and must change together.
 */
#include "core/detection/date_format.h"

#include "base/datetime.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace core::detection {

namespace {

const std::array<const char *, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// The white-space set of the program's text helpers (U+001C-001F included).
constexpr char kSpaceRun[] =
    "[\\x{9}-\\x{d}\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
    "\\x{202f}\\x{205f}\\x{3000}]+";

QString month_alternatives() {
    // Longest names first, so a name is never cut short by a shorter one.
    QStringList names;
    for (const char *name : kMonthNames) names.append(QString::fromLatin1(name));
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return names.join(QLatin1Char('|'));
}

QString directive_pattern(QChar directive) {
    switch (directive.unicode()) {
        case 'd':
            // Two-digit choices come first, so "%d%m" reads "111" as day 11, month 1. The last
            // choice takes a day padded with a blank, and zero matches none of them.
            return QStringLiteral("(?<d>3[01]|[12]\\d|0[1-9]|[1-9]| [1-9])");
        case 'm':
            return QStringLiteral("(?<m>1[0-2]|0[1-9]|[1-9])");
        case 'Y':
            return QStringLiteral("(?<Y>\\d\\d\\d\\d)");
        case 'y':
            return QStringLiteral("(?<y>\\d\\d)");
        case 'B':
            return QStringLiteral("(?<B>") + month_alternatives() + QLatin1Char(')');
        default:
            // Any other directive stands for its own two characters in the text.
            return QRegularExpression::escape(QString(QLatin1Char('%')) + directive);
    }
}

// A directive used twice repeats a group name, which makes the expression invalid, so no text
// matches that format.
QRegularExpression format_regex(const QString &format) {
    QString pattern = QStringLiteral("\\A");
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A percent sign at the very end has no directive after it and is matched literally.
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            pattern += directive_pattern(format[++i]);
        } else if (c == QLatin1Char(' ')) {
            pattern += kSpaceRun;
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    // Unlike a dollar sign, this anchor also refuses a trailing line break.
    pattern += QStringLiteral("\\z");
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

// Digits of any script, as int() reads them.
int number(const QString &digits) {
    int value = 0;
    for (const QChar c : digits) {
        // The blank comes from a padded day: " 7" gives 7.
        if (c == QLatin1Char(' ')) continue;
        value = value * 10 + c.digitValue();
    }
    return value;
}

int month_number(const QString &name) {
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(kMonthNames[i]), Qt::CaseInsensitive) == 0) return i + 1;
    }
    return 0;
}

}  // namespace

std::optional<QDate> parse_date(const QString &text, const QString &format) {
    const QRegularExpressionMatch match = format_regex(format).match(text);
    if (!match.hasMatch()) return std::nullopt;
    int year = 1900;
    // A start of -1 means the format has no such group. The four-digit year wins when both year
    // forms are present.
    if (match.capturedStart(u"Y") >= 0) {
        year = number(match.captured(u"Y"));
    } else if (match.capturedStart(u"y") >= 0) {
        const int short_year = number(match.captured(u"y"));
        // Two-digit years split at 68: "68" gives 2068 and "69" gives 1969.
        year = short_year <= 68 ? 2000 + short_year : 1900 + short_year;
    }
    // Parts absent from the format default to the first, so "2024" under "%Y" is 1 January 2024.
    int month = 1;
    if (match.capturedStart(u"m") >= 0)
        month = number(match.captured(u"m"));
    else if (match.capturedStart(u"B") >= 0)
        month = month_number(match.captured(u"B"));
    const int day = match.capturedStart(u"d") >= 0 ? number(match.captured(u"d")) : 1;
    const QDate date(year, month, day);
    // The expression checks each part alone; "31/02/2024" matches "%d/%m/%Y" and is turned down
    // only here.
    if (!date.isValid() || year < 1) return std::nullopt;
    return date;
}

QString format_date(const QDate &date, const QString &format) {
    base::DateTime midnight;
    midnight.date = date;
    return midnight.strftime(format);
}

}  // namespace core::detection
