/*
 * Expands a strftime-like pattern in one pass from left to right, copying plain characters and
 * replacing each known code with a part of the date or time. Names come from fixed English tables,
 * so the result does not depend on the system's locale.
 */
#include "fakedata/date_format.h"

#include <array>

namespace fakedata {
namespace {

constexpr std::array<const char *, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char *, 7> day_names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                   "Friday", "Saturday", "Sunday"};

// The width is a minimum: longer numbers are not cut.
QString padded(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }

}  // namespace

QString format_date(const QDateTime &when, const QString &pattern) {
    const QDate date = when.date();
    const QTime time = when.time();
    // Needs a valid date, since QDate answers 0 for the month and weekday of an invalid one. Valid
    // months run from 1 to 12 and weekdays from 1 for Monday to 7 for Sunday, hence the - 1.
    const QString month = QString::fromLatin1(month_names[date.month() - 1]);
    const QString day = QString::fromLatin1(day_names[date.dayOfWeek() - 1]);
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A '%' that ends the pattern has no code after it and is copied as it is.
        if (pattern.at(i) != u'%' || i + 1 == pattern.size()) {
            result += pattern.at(i);
            continue;
        }
        // Steps over the code as well, so the loop goes on behind it. In "%%d" the second '%' is
        // used up here and the result is "%d".
        const QChar code = pattern.at(++i);
        switch (code.unicode()) {
            case u'd':
                result += padded(date.day(), 2);
                break;
            case u'm':
                result += padded(date.month(), 2);
                break;
            case u'Y':
                result += QString::number(date.year());
                break;
            case u'y':
                // 2005 gives "05".
                result += padded(date.year() % 100, 2);
                break;
            case u'B':
                result += month;
                break;
            case u'b':
                // The first three letters are the C locale's abbreviations, as in "Sep".
                result += month.left(3);
                break;
            case u'A':
                result += day;
                break;
            case u'a':
                result += day.left(3);
                break;
            case u'j':
                // Three digits, so 1 February, day 32, gives "032".
                result += padded(date.dayOfYear(), 3);
                break;
            case u'H':
                result += padded(time.hour(), 2);
                break;
            case u'M':
                result += padded(time.minute(), 2);
                break;
            case u'S':
                result += padded(time.second(), 2);
                break;
            case u'p':
                // Midnight, hour 0, is AM and noon, hour 12, is PM.
                result += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                break;
            case u'%':
                result += u'%';
                break;
            default:
                // Puts back the '%' that was stepped over, so "%Q" stays "%Q".
                result += u'%';
                result += code;
                break;
        }
    }
    return result;
}

}  // namespace fakedata
