/*
 * Assembles an IBAN from a random national account part and the check digits computed over it. The
 * locale selects a country and one of the builders, each of which draws its digits and adds the
 * national check characters where it has them. The international check digits come last, since
 * they cover the finished account part.
 */
#include "fakedata/iban.h"

#include "fakedata/check_digits.h"
#include "stdnum/checksums.h"

#include <QStringList>

namespace fakedata {
namespace {

QString italian_bban(Draw &draw) {
    const QString account = draw.digits(22);  // bank code, branch code, account number
    // The letter is computed from the 22 digits but stands before them, giving 23 characters.
    return *stdnum::odd_even_check_letter(account) + account;
}

QString german_bban(Draw &draw) {
    const QChar first = draw.digit(1, 8);  // bank codes start with 1 to 8
    return first + draw.digits(17);
}

QString french_bban(Draw &draw) {
    const QString bank = draw.digits(5);
    const QString branch = draw.digits(5);
    const QString account = draw.digits(11);
    // The key covers all three parts, so they are drawn into variables first, which also fixes the
    // order of the draws.
    return bank + branch + account + check_digits::french_rib_key(bank, branch, account);
}

QString spanish_bban(Draw &draw) {
    const QString bank_branch = draw.digits(8);
    const QString account = draw.digits(10);
    // The leading 00 pads the eight bank and branch digits to ten, the length of the account
    // number, so one function serves both blocks.
    return bank_branch + check_digits::spanish_account(QStringLiteral("00") + bank_branch) +
           check_digits::spanish_account(account) + account;
}

QString british_bban(Draw &draw) {
    static const QStringList banks = {QStringLiteral("NWBK"), QStringLiteral("BARC"),
                                      QStringLiteral("LOYD"), QStringLiteral("MIDL")};
    const QString bank = draw.pick(banks);
    return bank + draw.digits(14);  // sort code, account number
}

}  // namespace

QString make_iban(const QString &locale, Draw &draw) {
    QString country;
    QString bban;
    if (locale == QStringLiteral("en_US")) {
        country = QStringLiteral("GB");
        bban = british_bban(draw);
    } else if (locale == QStringLiteral("de_DE")) {
        country = QStringLiteral("DE");
        bban = german_bban(draw);
    } else if (locale == QStringLiteral("fr_FR")) {
        country = QStringLiteral("FR");
        bban = french_bban(draw);
    } else if (locale == QStringLiteral("es_ES")) {
        country = QStringLiteral("ES");
        bban = spanish_bban(draw);
    } else {
        country = QStringLiteral("IT");
        bban = italian_bban(draw);
    }
    // The check digits are computed with the country code moved behind the account part, as the
    // IBAN scheme requires, but are written between the two.
    return country + *stdnum::mod_97_10_check_digits(bban + country) + bban;
}

}  // namespace fakedata
