/*
 * Generates national identity numbers by drawing plausible parts and appending the check
 * characters computed from them. The locale selects the builder, and any name without a branch of
 * its own gets the Italian code. The Italian path draws a person and passes the details to the
 * public codice_fiscale, which can also be called directly with known data. Parts are drawn in
 * separate statements, so their order is fixed for a given seed.
 */
#include "fakedata/national_id.h"

#include "fakedata/check_digits.h"
#include "stdnum/checksums.h"
#include "stdnum/es_dni.h"
#include "stdnum/it_codicefiscale.h"

#include <QDate>

#include <algorithm>

namespace fakedata {
namespace {

QString two_digits(std::int64_t n) { return QString::number(n).rightJustified(2, u'0'); }

// Upper-case ASCII letters of a name, accents dropped (D'Amico -> DAMICO).
QString plain_letters(const QString &name) {
    QString letters;
    // Decomposition turns É into E and a combining accent, which the range test drops like spaces
    // and apostrophes.
    for (QChar c : name.normalized(QString::NormalizationForm_D).toUpper()) {
        if (c >= u'A' && c <= u'Z') letters += c;
    }
    return letters;
}

bool is_vowel(QChar c) { return QStringLiteral("AEIOU").contains(c); }

// Consonants first, then vowels, then X, three of them; a first name with four or more
// consonants takes the first, third and fourth.
QString name_code(const QString &name, bool first_name) {
    QString consonants;
    QString vowels;
    for (QChar c : plain_letters(name)) (is_vowel(c) ? vowels : consonants) += c;
    // Francesca has the consonants FRNCSC and gives FNC. Mario has only two, so it takes the
    // general rule below and gives MRA.
    if (first_name && consonants.size() >= 4) {
        return QString(consonants.at(0)) + consonants.at(2) + consonants.at(3);
    }
    // The padding covers short names: Fo gives FOX, and a name without usable letters gives XXX.
    return (consonants + vowels + QStringLiteral("XXX")).left(3);
}

QDate birth_date(Draw &draw) {
    const QDate first(1930, 1, 1);
    // Drawing a day offset makes both end dates possible and yields only real dates, leap days
    // included.
    return first.addDays(draw.between(0, first.daysTo(QDate(2005, 12, 31))));
}

QString italian_tax_code(const LocaleData &data, Draw &draw) {
    const bool female = draw.between(0, 1) == 1;
    const QDate born = birth_date(draw);
    const QString &last_name = draw.pick(data.last_names);
    const QString &first_name = draw.pick(data.first_names);
    // Needs the municipality list, which is loaded for it_IT alone.
    const QString &municipality = draw.pick(data.municipality_codes);
    return codice_fiscale(last_name, first_name, born.year(), born.month(), born.day(), female,
                          municipality);
}

QString us_ssn(Draw &draw) {
    std::int64_t area = draw.between(1, 898);
    // Shifts the upper part over the gap without a second draw: 665 stays, 666 becomes 667 and 898
    // becomes 899.
    if (area >= 666) ++area;  // 666 is never issued
    const std::int64_t group = draw.between(1, 99);
    const std::int64_t serial = draw.between(1, 9999);
    return QString::number(area).rightJustified(3, u'0') + u'-' + two_digits(group) + u'-' +
           QString::number(serial).rightJustified(4, u'0');
}

// Ten digits that start with a non-zero digit, where one digit occurs twice, one is missing and
// the rest occur once, then the check digit.
QString german_tax_id(Draw &draw) {
    const int repeated = static_cast<int>(draw.between(0, 9));
    int missing = static_cast<int>(draw.between(0, 8));
    // Steps over the repeated digit, so the two always differ: with 3 repeated, a draw of 3
    // becomes 4 and a draw of 2 stays.
    if (missing >= repeated) ++missing;
    QString digits;
    for (int d = 0; d <= 9; ++d) {
        if (d != missing) digits += QChar(u'0' + d);
    }
    digits += QChar(u'0' + repeated);
    // Shuffles by swapping each place with a random one at or before it, and starts over while a
    // zero leads. Zero occurs at most twice in ten digits, so a valid order always exists.
    do {
        for (qsizetype i = digits.size() - 1; i > 0; --i)
            std::swap(digits[i], digits[draw.between(0, i)]);
    } while (digits.at(0) == u'0');
    return digits + *stdnum::mod_11_10_check_digit(digits);
}

QString french_nir(Draw &draw) {
    const std::int64_t sex = draw.between(1, 2);
    const QDate born = birth_date(draw);
    std::int64_t department = draw.between(1, 94);
    // Skips 20: a draw of 19 stays, 20 becomes 21 and 94 becomes 95.
    if (department >= 20) ++department;  // Corsica is 2A/2B
    const std::int64_t municipality = draw.between(1, 990);
    const std::int64_t order = draw.between(1, 999);
    // The key needs fixed widths, hence the zero padding: 1, 2, 2, 2, 3 and 3 digits make 13.
    const QString number = QString::number(sex) + two_digits(born.year() % 100) +
                           two_digits(born.month()) + two_digits(department) +
                           QString::number(municipality).rightJustified(3, u'0') +
                           QString::number(order).rightJustified(3, u'0');
    return number + check_digits::french_nir_key(number);
}

QString spanish_dni(Draw &draw) {
    const QString digits = draw.digits(8);
    return digits + stdnum::es_dni::calc_check_digit(digits);
}

}  // namespace

QString codice_fiscale(const QString &last_name, const QString &first_name, int year, int month,
                       int day, bool female, const QString &municipality_code) {
    static const QString month_letters = QStringLiteral("ABCDEHLMPRST");
    // The month must be 1 to 12, as it indexes the letters. A birth on 10 December 1985 gives
    // 85T10 for a man and 85T50 for a woman, whose day is raised by 40.
    const QString body = name_code(last_name, false) + name_code(first_name, true) +
                         two_digits(year % 100) + month_letters.at(month - 1) +
                         two_digits(female ? day + 40 : day) + municipality_code;
    return body + stdnum::it_codicefiscale::calc_check_digit(body);
}

QString make_national_id(const QString &locale, const LocaleData &data, Draw &draw) {
    if (locale == QStringLiteral("en_US")) return us_ssn(draw);
    if (locale == QStringLiteral("de_DE")) return german_tax_id(draw);
    if (locale == QStringLiteral("fr_FR")) return french_nir(draw);
    if (locale == QStringLiteral("es_ES")) return spanish_dni(draw);
    return italian_tax_code(data, draw);
}

}  // namespace fakedata
