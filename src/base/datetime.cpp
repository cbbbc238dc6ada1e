/*
 * Turns clock readings, QDateTime values and ISO text into DateTime fields, and the fields back
 * into text. Both now functions go through from_system, which takes the calendar fields from
 * from_qdatetime and then restores the microseconds that Qt's millisecond type cannot hold.
 * from_isoformat and isoformat mirror each other, so text that isoformat writes for a four-digit
 * year parses back to equal fields. An unset offset marks a naive time throughout and is kept
 * distinct from an offset of 0.
 */
#include "base/datetime.h"

#include "base/errors.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>

namespace base {

namespace {

DateTime from_system(const std::chrono::system_clock::time_point &now, bool utc) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // QDateTime counts in milliseconds, so the last three digits are dropped here and put back
    // below.
    const qint64 msecs = micros / 1000;
    const QDateTime t = utc ? QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)
                            : QDateTime::fromMSecsSinceEpoch(msecs);
    DateTime d = DateTime::from_qdatetime(t);
    // Overwrites the rounded value that from_qdatetime left: a clock at 1700000000123456
    // microseconds gives 123456 here instead of 123000.
    d.microsecond = int(((micros % 1000000) + 1000000) % 1000000);
    if (utc) d.utc_offset_seconds = 0;
    return d;
}

// Pads to two digits, 7 to "07"; a longer number is not cut.
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Indexed by month minus 1. %b takes the first three letters of the same entries, so the order and
// the spelling both matter.
const char *const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// Monday comes first because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday.
const char *const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                             "Friday", "Saturday", "Sunday"};

}  // namespace

DateTime DateTime::now_local() { return from_system(std::chrono::system_clock::now(), false); }
DateTime DateTime::now_utc() { return from_system(std::chrono::system_clock::now(), true); }
DateTime DateTime::from_qdatetime(const QDateTime &t) {
    DateTime d;
    d.date = t.date();
    d.hour = t.time().hour();
    d.minute = t.time().minute();
    d.second = t.time().second();
    d.microsecond = t.time().msec() * 1000;
    return d;
}

// The groups nest, so minutes need hours, and a fraction needs seconds; an offset is accepted only
// after a time. The pattern ends in \z rather than $, which would also let a trailing newline
// through.
DateTime DateTime::from_isoformat(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2})(?::(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,6}))?)?)?"
        "(Z|[+-]\\d{2}:?\\d{2}(?::?\\d{2})?)?)?\\z"));
    const auto fail = [&text]() {
        return ValueError(QStringLiteral("Invalid isoformat string: '%1'").arg(text));
    };
    const auto m = pattern.match(text);
    if (!m.hasMatch()) throw fail();
    DateTime d;
    d.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only the digit count, so QDate decides whether the day exists: 2023-02-29
    // and month 13 both end here.
    if (!d.date.isValid()) throw ValueError(QStringLiteral("day is out of range for month"));
    // A part missing from the text is captured as an empty string, which toInt() turns into 0; a
    // bare date therefore means midnight.
    d.hour = m.captured(4).toInt();
    d.minute = m.captured(5).toInt();
    d.second = m.captured(6).toInt();
    if (d.hour > 23 || d.minute > 59 || d.second > 59) throw fail();
    if (m.hasCaptured(7)) {
        // The digits are a decimal fraction, so zeros go on the right: ".5" becomes 500000
        // microseconds, not 5.
        QString fraction = m.captured(7);
        while (fraction.size() < 6) fraction += QLatin1Char('0');
        d.microsecond = fraction.toInt();
    }
    // Without this group the offset stays unset and the time is naive, while "Z" gives an aware
    // time with offset 0.
    if (m.hasCaptured(8)) {
        const QString tz = m.captured(8);
        if (tz == QLatin1String("Z")) {
            d.utc_offset_seconds = 0;
        } else {
            // Dropping the sign and the colons lets "+05:30" and "+0530" share one path: "0530"
            // gives 5 * 3600 + 30 * 60 = 19800. Absent offset seconds count as 0.
            QString digits = tz.mid(1);
            digits.remove(QLatin1Char(':'));
            const int seconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60 +
                                digits.mid(4, 2).toInt();
            // The limit is exclusive: "+23:59:59" is 86399 and passes, "+24:00" is 86400 and
            // fails.
            if (seconds >= 24 * 3600)
                throw ValueError(
                    QStringLiteral("offset must be a timedelta strictly between "
                                   "-timedelta(hours=24) and timedelta(hours=24)."));
            d.utc_offset_seconds = tz.startsWith(QLatin1Char('-')) ? -seconds : seconds;
        }
    }
    return d;
}

QString DateTime::isoformat(QChar separator) const {
    QString out = QStringLiteral("%1-%2-%3")
                      .arg(date.year(), 4, 10, QLatin1Char('0'))
                      .arg(two(date.month()), two(date.day()));
    out += separator + two(hour) + QLatin1Char(':') + two(minute) + QLatin1Char(':') + two(second);
    if (microsecond != 0) out += QStringLiteral(".%1").arg(microsecond, 6, 10, QLatin1Char('0'));
    if (utc_offset_seconds) {
        const int offset = *utc_offset_seconds;
        // The sign is written once and the parts are taken from the magnitude, since dividing a
        // negative number would give negative parts: -19800 becomes "-05:30".
        const int magnitude = std::abs(offset);
        out += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
        out += two(magnitude / 3600) + QLatin1Char(':') + two(magnitude % 3600 / 60);
        // Offset seconds appear only when they are not zero, so usual offsets keep the short form.
        if (magnitude % 60) out += QLatin1Char(':') + two(magnitude % 60);
    }
    return out;
}

QString DateTime::strftime(const QString &format) const {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A '%' that ends the format has no letter after it and is copied as it stands.
        if (format.at(i) != QLatin1Char('%') || i + 1 == format.size()) {
            out += format.at(i);
            continue;
        }
        // Steps onto the letter, and the loop's own increment then passes it. A character outside
        // Latin-1 becomes 0 here and reaches the default case, which writes the original character
        // after the '%'.
        switch (format.at(++i).toLatin1()) {
            case 'Y':
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
                break;
            case 'y':
                out += two(date.year() % 100);
                break;
            case 'm':
                out += two(date.month());
                break;
            case 'd':
                out += two(date.day());
                break;
            case 'H':
                out += two(hour);
                break;
            case 'M':
                out += two(minute);
                break;
            case 'S':
                out += two(second);
                break;
            case 'f':
                out += QStringLiteral("%1").arg(microsecond, 6, 10, QLatin1Char('0'));
                break;
            case 'j':
                out += QStringLiteral("%1").arg(date.dayOfYear(), 3, 10, QLatin1Char('0'));
                break;
            case 'B':
                // Needs a valid date, because QDate reports month 0 for an invalid one; the
                // weekday lookups below have the same precondition.
                out += QLatin1String(kMonths[date.month() - 1]);
                break;
            case 'b':
                out += QLatin1String(kMonths[date.month() - 1]).left(3);
                break;
            case 'A':
                out += QLatin1String(kDays[date.dayOfWeek() - 1]);
                break;
            case 'a':
                out += QLatin1String(kDays[date.dayOfWeek() - 1]).left(3);
                break;
            case 'p':
                out += hour < 12 ? QLatin1String("AM") : QLatin1String("PM");
                break;
            case '%':
                out += QLatin1Char('%');
                break;
            default:
                out += QLatin1Char('%');
                out += format.at(i);
                break;
        }
    }
    return out;
}

}  // namespace base
