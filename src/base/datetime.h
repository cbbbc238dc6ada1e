#pragma once

// Date-time with microseconds and an optional UTC offset (Python's datetime), for values that
// round-trip through isoformat().

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace base {

struct DateTime {
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    std::optional<int> utc_offset_seconds;  // none: a naive (local) time

    static DateTime now_local();  // naive local time
    static DateTime now_utc();    // aware, offset 0
    // The calendar and clock fields of `t` (milliseconds as microseconds), naive.
    static DateTime from_qdatetime(const QDateTime &t);
    // datetime.fromisoformat of Python 3.11 for the forms isoformat writes (and "Z").
    // Throws ValueError "Invalid isoformat string: '...'".
    static DateTime from_isoformat(const QString &text);
    // YYYY-MM-DDTHH:MM:SS[.ffffff][+HH:MM]; microseconds only when non-zero (like Python).
    QString isoformat(QChar separator = QLatin1Char('T')) const;
    // strftime with %Y %m %d %H %M %S %f %y %b %B %a %A %j %p %% in the C locale.
    QString strftime(const QString &format) const;
    bool operator==(const DateTime &other) const = default;
};

}  // namespace base
