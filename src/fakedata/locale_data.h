#pragma once

// The word lists and formats of one locale, read from resources/fakedata/<locale>/ beside the
// executable (one entry a line, UTF-8). Read once per process and shared by all generators.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace fakedata {

struct LocaleData {
    QStringList first_names;
    QStringList last_names;
    QStringList cities;
    QStringList street_names;
    QStringList street_address_formats;  // templates with {street_name}, {building_number}
    QStringList company_formats;         // templates with {last_name}, {company_suffix}, ...
    QStringList company_suffixes;
    QStringList phone_formats;  // '#' a digit 0-9, '$' a digit 2-9
    QStringList email_domains;
    QStringList tlds;
    QList<QPair<QString, QString>> ascii_replacements;  // spelled-out accents (ä as ae)
    QStringList municipality_codes;                     // it_IT only
};

// The locales with data; any other name means it_IT.
QString supported_locale(const QString &locale);

// Throws base::OSError (FileNotFoundError for a missing file) when a list is missing or empty.
std::shared_ptr<const LocaleData> locale_data(const QString &locale);

}  // namespace fakedata
