#pragma once

#include "fakedata/draw.h"
#include "fakedata/locale_data.h"

#include <QString>

namespace fakedata {

// The national identification number of the locale, compact and with valid check characters:
// it_IT personal tax code (codice fiscale), en_US SSN ###-##-####, de_DE tax id
// (Steuer-Identifikationsnummer), fr_FR NIR with its key, es_ES DNI with its letter.
QString make_national_id(const QString &locale, const LocaleData &data, Draw &draw);

// The personal tax code of a person born on the given day in the municipality with that code.
QString codice_fiscale(const QString &last_name, const QString &first_name, int year, int month,
                       int day, bool female, const QString &municipality_code);

}  // namespace fakedata
