/*
 * Loads a locale's word lists from text files and keeps them for the life of the process. A
 * request takes a lock, looks in the cache and reads the folder only if nothing is stored yet;
 * callers then share the same const object.
 */
#include "fakedata/locale_data.h"

#include "base/errors.h"
#include "base/paths.h"

#include <QHash>

#include <mutex>

namespace fakedata {
namespace {

QStringList read_list(const QString &folder, const QString &name) {
    const QString path = folder + u'/' + name;
    QStringList items;
    for (const QString &line : QString::fromUtf8(base::read_file_bytes(path)).split(u'\n')) {
        // Trimming also removes the carriage return of Windows line ends; blank lines are skipped.
        const QString item = line.trimmed();
        if (!item.isEmpty()) items.append(item);
    }
    // Random picks need a non-empty list, so an empty file fails at load time and not at a later
    // draw.
    if (items.isEmpty()) throw base::OSError(QStringLiteral("Empty fake-data list: ") + path);
    return items;
}

std::shared_ptr<const LocaleData> load(const QString &locale) {
    const QString folder = base::app_dir() + QStringLiteral("/resources/fakedata/") + locale;
    auto data = std::make_shared<LocaleData>();
    data->first_names = read_list(folder, QStringLiteral("first_names.txt"));
    data->last_names = read_list(folder, QStringLiteral("last_names.txt"));
    data->cities = read_list(folder, QStringLiteral("cities.txt"));
    data->street_names = read_list(folder, QStringLiteral("street_names.txt"));
    data->street_address_formats = read_list(folder, QStringLiteral("street_address_formats.txt"));
    data->company_formats = read_list(folder, QStringLiteral("company_formats.txt"));
    data->company_suffixes = read_list(folder, QStringLiteral("company_suffixes.txt"));
    data->phone_formats = read_list(folder, QStringLiteral("phone_formats.txt"));
    data->email_domains = read_list(folder, QStringLiteral("email_domains.txt"));
    data->tlds = read_list(folder, QStringLiteral("tlds.txt"));
    for (const QString &line : read_list(folder, QStringLiteral("ascii_replacements.txt"))) {
        const qsizetype equals = line.indexOf(u'=');
        // Rejects a line without '=' and one with nothing before it. The right side may be empty,
        // which deletes the text; ä=ae gives the pair ä and ae.
        if (equals <= 0) {
            throw base::OSError(QStringLiteral("Bad replacement line in ") + folder + u'/' +
                                QStringLiteral("ascii_replacements.txt: ") + line);
        }
        data->ascii_replacements.append({line.left(equals), line.mid(equals + 1)});
    }
    if (locale == QStringLiteral("it_IT")) {
        data->municipality_codes = read_list(folder, QStringLiteral("municipality_codes.txt"));
    }
    return data;
}

}  // namespace

QString supported_locale(const QString &locale) {
    static const QStringList known = {QStringLiteral("it_IT"), QStringLiteral("en_US"),
                                      QStringLiteral("de_DE"), QStringLiteral("fr_FR"),
                                      QStringLiteral("es_ES")};
    return known.contains(locale) ? locale : QStringLiteral("it_IT");
}

std::shared_ptr<const LocaleData> locale_data(const QString &locale) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const LocaleData>> cache;
    // Held during the load too, so threads asking at the same time wait and the files are read
    // once.
    const std::lock_guard lock(mutex);
    auto &entry = cache[locale];
    // If loading throws, the entry stays null and the next request tries again.
    if (!entry) entry = load(locale);
    return entry;
}

}  // namespace fakedata
