/*
 * Validates an Italian VAT number by its length, a company part that isn't zero, its office code
 * and its Luhn digit.
 */
#include "stdnum/it_iva.h"

#include "base/text.h"
#include "stdnum/checksums.h"
#include "stdnum/util.h"

namespace stdnum::it_iva {

QString compact(const QString &number) {
    QString n = base::text::strip(base::text::upper(clean(number, QStringLiteral(" -:"))));
    // Runs after upper-casing, so a lower-case prefix is removed too.
    if (n.startsWith(QLatin1String("IT"))) n.remove(0, 2);
    return n;
}

bool is_valid(const QString &number) {
    const QString n = compact(number);
    if (!isdigits(n) || n.size() != 11) return false;
    // Without this, a number with seven leading zeros could pass on its office code and check
    // digit alone.
    if (n.left(7).toInt() == 0) return false;
    // The office code: a province (001-100) or one of the special offices.
    const QString office = n.mid(7, 3);
    // Comparing as text gives numeric order here because the office has exactly three digits.
    const bool known_office = (office >= QLatin1String("001") && office <= QLatin1String("100")) ||
                              office == QLatin1String("120") || office == QLatin1String("121") ||
                              office == QLatin1String("888") || office == QLatin1String("999");
    return known_office && luhn_checksum(n) == 0;
}

}  // namespace stdnum::it_iva
