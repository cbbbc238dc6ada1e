#pragma once

#include "fakedata/draw.h"

#include <QString>

namespace fakedata {

// A compact IBAN of the locale's country (en_US: GB, the US having none) with a national BBAN
// whose own check characters are valid where the country has them (IT CIN, FR RIB key, ES
// control digits).
QString make_iban(const QString &locale, Draw &draw);

}  // namespace fakedata
