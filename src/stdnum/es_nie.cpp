/*
 * Validates an NIE by turning its prefix letter into a digit and leaving the check letter to the
 * DNI code.
 */
#include "stdnum/es_nie.h"

#include "stdnum/es_dni.h"
#include "stdnum/util.h"

namespace stdnum::es_nie {

QString compact(const QString &number) { return es_dni::compact(number); }

QChar calc_check_digit(const QString &number) {
    const qsizetype prefix = number.isEmpty() ? -1 : QStringLiteral("XYZ").indexOf(number[0]);
    if (prefix < 0) return {};
    // The prefix's index is its digit, so X1234567 is computed as 01234567, which gives L.
    return es_dni::calc_check_digit(QString::number(prefix) + number.mid(1));
}

bool is_valid(const QString &number) {
    const QString n = compact(number);
    return n.size() == 9 && QStringLiteral("XYZ").contains(n[0]) && isdigits(n.mid(1, 7)) &&
           calc_check_digit(n.left(8)) == n[8];
}

}  // namespace stdnum::es_nie
