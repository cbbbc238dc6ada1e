/*
 * Normalises a German VAT number and checks its shape before its check digit.
 */
#include "stdnum/de_vat.h"

#include "base/text.h"
#include "stdnum/checksums.h"
#include "stdnum/util.h"

namespace stdnum::de_vat {

QString compact(const QString &number) {
    QString n = base::text::strip(base::text::upper(clean(number, QStringLiteral(" -./,"))));
    if (n.startsWith(QLatin1String("DE"))) n.remove(0, 2);
    return n;
}

bool is_valid(const QString &number) {
    const QString n = compact(number);
    // The size test guards n[0], and a missing checksum compares unequal to 1.
    return n.size() == 9 && isdigits(n) && n[0] != QLatin1Char('0') && mod_11_10_checksum(n) == 1;
}

}  // namespace stdnum::de_vat
