/*
 * Validates a DNI by using its number modulo 23 as an index into a fixed table of letters.
 */
#include "stdnum/es_dni.h"

#include "base/text.h"
#include "stdnum/util.h"

namespace stdnum::es_dni {

QString compact(const QString &number) {
    return base::text::strip(base::text::upper(clean(number, QStringLiteral(" -"))));
}

QChar calc_check_digit(const QString &digits) {
    static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    // 12345678 leaves 14, which selects Z.
    return letters[digits.toLongLong() % 23];
}

bool is_valid(const QString &number) {
    const QString n = compact(number);
    return n.size() == 9 && isdigits(n.left(8)) && calc_check_digit(n.left(8)) == n[8];
}

}  // namespace stdnum::es_dni
