#pragma once

#include <QDateTime>
#include <QString>

namespace fakedata {

// strftime in the C locale (English names) for %d %m %Y %y %B %b %A %a %j %H %M %S %p %%;
// any other sequence is copied unchanged, as glibc does.
QString format_date(const QDateTime &when, const QString &pattern);

}  // namespace fakedata
