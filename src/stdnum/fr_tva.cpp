/*
 * Validates a French VAT number: shape and key characters first, then the Luhn digit of the SIREN,
 * then the key against the SIREN.
 */
#include "stdnum/fr_tva.h"

#include "base/text.h"
#include "stdnum/checksums.h"
#include "stdnum/util.h"

namespace stdnum::fr_tva {
namespace {

// Key characters: digits and capitals without I and O.
const QString &key_alphabet() {
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ");
    return alphabet;
}

// Expects the length, digits and key characters to have been checked by is_valid, so that no index
// here is -1.
bool key_matches(const QString &n) {
    const QString key = n.left(2);
    const qint64 siren = n.mid(2).toLongLong();
    // A SIREN that leaves 43 modulo 97 needs the key (4300 + 12) % 97 = 44.
    if (isdigits(key)) return key.toInt() == (siren * 100 + 12) % 97;
    // Keys with a letter (the newer scheme) encode a value checked modulo 11.
    const int first = int(key_alphabet().indexOf(key[0]));
    const int second = int(key_alphabet().indexOf(key[1]));
    // The two forms number the keys without overlap: 0A is 0, 9Z is 239 and A0 is 240.
    const int check = key[0].isDigit() ? first * 24 + second - 10 : first * 34 + second - 100;
    return (siren + 1 + check / 11) % 11 == check % 11;
}

}  // namespace

QString compact(const QString &number) {
    QString n = base::text::strip(base::text::upper(clean(number, QStringLiteral(" -."))));
    if (n.startsWith(QLatin1String("FR"))) n.remove(0, 2);
    return n;
}

bool is_valid(const QString &number) {
    const QString n = compact(number);
    if (n.size() != 11 || !isdigits(n.mid(2))) return false;
    if (!key_alphabet().contains(n[0]) || !key_alphabet().contains(n[1])) return false;
    const QString siren = n.mid(2);
    if (!siren.startsWith(QLatin1String("000")) && luhn_checksum(siren) != 0) return false;
    return key_matches(n);
}

}  // namespace stdnum::fr_tva
