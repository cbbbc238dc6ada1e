/*
 * Computes check digits as weighted sums or remainders, modulo 97 for the French keys and modulo
 * 11 for the Spanish digit.
 */
#include "fakedata/check_digits.h"

#include <array>
#include <cstdint>

namespace fakedata::check_digits {
namespace {

QString two_digits(int n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

QString french_rib_key(const QString &bank, const QString &branch, const QString &account) {
    const std::int64_t weighted =
        89 * bank.toLongLong() + 15 * branch.toLongLong() + 3 * account.toLongLong();
    // The key runs from 01 to 97, a remainder of 0 giving 97.
    return two_digits(97 - static_cast<int>(weighted % 97));
}

QChar spanish_account(const QString &ten_digits) {
    static constexpr std::array<int, 10> weights = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (ten_digits.at(i).unicode() - u'0') * weights[i];
    // For "1234567890" the sum is 280, the remainder 5 and the digit 6. Remainders 0 and 1 would
    // give 11 and 10, which are written as 0 and 1 to fit one digit.
    const int check = 11 - sum % 11;
    return QChar(u'0' + (check == 11 ? 0 : check == 10 ? 1 : check));
}

QString french_nir_key(const QString &thirteen_digits) {
    return two_digits(97 - static_cast<int>(thirteen_digits.toLongLong() % 97));
}

}  // namespace fakedata::check_digits
