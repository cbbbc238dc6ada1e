/*
 * Validates an Italian tax code. Eleven characters go to the VAT number check; sixteen must match
 * a pattern, then carry the right check letter and a real birth date.
 */
#include "stdnum/it_codicefiscale.h"

#include "base/text.h"
#include "stdnum/checksums.h"
#include "stdnum/it_iva.h"
#include "stdnum/util.h"

#include <QDate>
#include <QRegularExpression>

#include <cstring>

namespace stdnum::it_codicefiscale {
namespace {

// Digit positions also admit these letters, which stand for 0-9 in order.
constexpr char kDigitLetters[] = "LMNPQRSTUV";
// The index plus one is the month, so H is 6 and T is 12.
constexpr char kMonthLetters[] = "ABCDEHLMPRST";

int encoded_digit(QChar c) {
    if (c.isDigit()) return c.unicode() - '0';
    const char *p = strchr(kDigitLetters, char(c.unicode()));
    return p ? int(p - kDigitLetters) : -1;
}

// Call only after the pattern has matched: the month lookup subtracts pointers and needs strchr to
// find the letter.
bool has_valid_birth_date(const QString &code) {
    // Either position may hold a letter: 8R reads as 85.
    const int year_in_century = encoded_digit(code[6]) * 10 + encoded_digit(code[7]);
    const int month = int(strchr(kMonthLetters, char(code[8].unicode())) - kMonthLetters) + 1;
    // Women's codes add 40 to the day.
    const int day = (encoded_digit(code[9]) * 10 + encoded_digit(code[10])) % 40;
    // Two-digit years read as 1920-2019.
    const int year = year_in_century + (year_in_century < 20 ? 2000 : 1900);
    // Rejects days that the month lacks, and day 0, which 40 and 80 come to.
    return QDate::isValid(year, month, day);
}

}  // namespace

QString compact(const QString &number) {
    return base::text::strip(base::text::upper(clean(number, QStringLiteral(" -:"))));
}

QChar calc_check_digit(const QString &first15) {
    return odd_even_check_letter(first15).value_or(QChar());
}

bool is_valid(const QString &number) {
    static const QRegularExpression shape(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-"
                       "9LMNPQRSTUV]{3}[A-Z]$"));
    const QString code = compact(number);
    if (code.size() == 11) return it_iva::is_valid(code);
    // The length test matters beside the pattern, because $ also matches before a final line
    // break.
    if (code.size() != 16 || !shape.match(code).hasMatch()) return false;
    return calc_check_digit(code.left(15)) == code[15] && has_valid_birth_date(code);
}

}  // namespace stdnum::it_codicefiscale
