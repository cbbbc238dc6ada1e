#include "stdnum/es_cif.h"

#include "stdnum/checksums.h"
#include "stdnum/es_dni.h"
#include "stdnum/util.h"

namespace stdnum::es_cif {

QString compact(const QString &number) { return es_dni::compact(number); }

bool is_valid(const QString &number) {
    static const QString organisation_letters = QStringLiteral("ABCDEFGHJNPQRSUVW");
    static const QString control_letters = QStringLiteral("JABCDEFGHI");
    const QString n = compact(number);
    if (n.size() != 9 || !isdigits(n.mid(1, 7)) || !organisation_letters.contains(n[0])) {
        return false;
    }
    // Which organisations use the digit and which the letter form varies; both are accepted.
    const QChar digit = *luhn_check_digit(n.mid(1, 7));
    const QChar letter = control_letters[digit.unicode() - '0'];
    return n[8] == digit || n[8] == letter;
}

}  // namespace stdnum::es_cif
