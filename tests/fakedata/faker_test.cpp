/*
 * Checks that generated personal data has the form its locale calls for, carries correct check
 * digits and repeats from a seed. A table with one row per locale drives a parameterized test, in
 * which patterns judge the shape and the check-digit functions judge the arithmetic. Further tests
 * cover the fallback locale, seeding, marker replacement and dates.
 */
#include "fakedata/faker.h"

#include "base/errors.h"
#include "fakedata/check_digits.h"
#include "stdnum/checksums.h"
#include "stdnum/es_dni.h"
#include "stdnum/iban.h"
#include "stdnum/it_codicefiscale.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using fakedata::Faker;

namespace {

// Draws per test. The generators in the form tests are not seeded, so values change from run to
// run; failed checks therefore print the offending value.
constexpr int kDraws = 300;

// What one locale must produce. The IBAN country is a field of its own because it need not follow
// from the locale.
struct LocaleForms {
    const char *locale;
    const char *iban_country;
    int iban_length;
    const char *ssn;
    const char *phone;
};

// The United States have no IBAN, so the en_US row expects a British one. Its lookaheads rule out
// the areas 000, 666 and 900 to 999, the group 00 and the serial 0000.
const LocaleForms kLocales[] = {
    {"it_IT", "IT", 27, R"(^[A-Z]{6}\d\d[ABCDEHLMPRST]\d\d[A-Z]\d{3}[A-Z]$)",
     R"(^(\+39 )?(3\d\d \d{3} \d{4}|3\d\d \d{7}|0\d \d{4} \d{4}|0\d\d \d{3} \d{4}|0[2-9]\d\d \d{6})$)"},
    {"en_US", "GB", 22, R"(^(?!000|666|9)\d{3}-(?!00)\d\d-(?!0000)\d{4}$)",
     R"(^(\+1 )?(\([2-9]\d\d\) |[2-9]\d\d[-.])[2-9]\d\d[-.]\d{4}$)"},
    {"de_DE", "DE", 22, R"(^[1-9]\d{10}$)", R"(^(0[1-9]\d{1,3}|\+49 [1-9]\d{1,2}) \d{6,8}$)"},
    {"fr_FR", "FR", 27, R"(^[12]\d{14}$)", R"(^(\+33 [1-9]|0[1-9])( \d\d){4}$)"},
    {"es_ES", "ES", 24, R"(^\d{8}[TRWAGMYFPDXBNJZSQVHLCKE]$)",
     R"(^(\+34 )?(6\d\d( \d\d){3}|6\d\d \d{3} \d{3}|9\d \d{3}( \d\d){2}|9\d\d \d{3} \d{3}|7[2-9]\d \d{3} \d{3})$)"},
};

// match() also finds partial matches, so a pattern must bring its own ^ and $ to cover the whole
// value.
void expect_matches(const QString &value, const char *pattern) {
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(pattern)).match(value).hasMatch())
        << value.toStdString() << " !~ " << pattern;
}

// Where the repository's validators know the identifier, they judge it as well.
void expect_national_check(const QString &locale, const QString &id) {
    // Fifteen characters of payload are followed by the check letter at index 15. A locale without
    // a branch here, such as en_US, is judged by its pattern alone.
    if (locale == "it_IT") {
        EXPECT_EQ(stdnum::it_codicefiscale::calc_check_digit(id.left(15)), id.at(15))
            << id.toStdString();
        EXPECT_TRUE(stdnum::it_codicefiscale::is_valid(id)) << id.toStdString();
    }
    if (locale == "de_DE") {
        // The checksum runs over the whole number, check digit included, and is 1 when that digit
        // is right.
        EXPECT_EQ(stdnum::mod_11_10_checksum(id), 1) << id.toStdString();
    }
    if (locale == "fr_FR") {
        // Thirteen digits of payload are followed by a two-digit key.
        EXPECT_EQ(fakedata::check_digits::french_nir_key(id.left(13)), id.mid(13))
            << id.toStdString();
    }
    if (locale == "es_ES") {
        EXPECT_EQ(stdnum::es_dni::calc_check_digit(id.left(8)), id.at(8)) << id.toStdString();
        EXPECT_TRUE(stdnum::es_dni::is_valid(id)) << id.toStdString();
    }
}

class FakerLocale : public ::testing::TestWithParam<LocaleForms> {};

}  // namespace

TEST_P(FakerLocale, EveryOperationYieldsTheLocalesForm) {
    const LocaleForms &forms = GetParam();
    Faker faker(forms.locale);
    // Stops if the fallback locale was chosen, since its values would then be held against the
    // wrong patterns.
    ASSERT_EQ(faker.locale(), forms.locale);
    for (int i = 0; i < kDraws; ++i) {
        for (const QString &text : {faker.first_name(), faker.last_name(), faker.city(),
                                    faker.company(), faker.street_address()}) {
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(text, text.trimmed());
        }
        const QString iban = faker.iban();
        EXPECT_TRUE(iban.startsWith(forms.iban_country)) << iban.toStdString();
        EXPECT_EQ(iban.size(), forms.iban_length) << iban.toStdString();
        EXPECT_TRUE(stdnum::iban::is_valid(iban)) << iban.toStdString();
        if (iban.startsWith("IT")) {
            // An Italian IBAN is IT, two check digits, a check letter at index 4 and the 22
            // characters that letter is computed from: 27 in all.
            EXPECT_EQ(stdnum::odd_even_check_letter(iban.mid(5)), iban.at(4));
        }
        const QString ssn = faker.ssn();
        expect_matches(ssn, forms.ssn);
        expect_national_check(forms.locale, ssn);
        expect_matches(faker.phone_number(), forms.phone);
        const QString card = faker.credit_card_number();
        // Numbers starting with 34 or 37 have 15 digits, the other forms 16.
        expect_matches(card, R"(^(4\d{15}|5[1-5]\d{14}|2[2-7]\d{14}|3[47]\d{13}|6011\d{12})$)");
        EXPECT_EQ(stdnum::luhn_checksum(card), 0) << card.toStdString();
        const QStringList parts = faker.ipv4().split('.');
        ASSERT_EQ(parts.size(), 4);
        for (const QString &part : parts) {
            bool ok = false;
            // The first toInt sets ok, which is read last because && works from left to right.
            // Without ok, text that is no number would pass as 0.
            EXPECT_TRUE(part.toInt(&ok) >= 0 && part.toInt() <= 255 && ok) << part.toStdString();
        }
        // Accents, spaces and apostrophes in names must not reach the address. The three example
        // domains are reserved for documentation.
        expect_matches(faker.email(), R"(^[a-z][a-z0-9.]*@example\.(com|org|net)$)");
        expect_matches(faker.url(), R"(^https?://(www\.)?[a-z0-9]+\.[a-z]+/$)");
        EXPECT_TRUE(faker.street_address().contains(QRegularExpression(R"(\d)")));
    }
}

// Names each instance after its locale; the underscore is allowed in a test name, a hyphen would
// not be.
INSTANTIATE_TEST_SUITE_P(AllLocales, FakerLocale, ::testing::ValuesIn(kLocales),
                         [](const auto &info) { return std::string(info.param.locale); });

TEST(Faker, UnknownLocalesUseItalian) {
    // The match is exact: "it" lacks its region, "de_de" has the wrong case, and "en_GB" does not
    // fall back to en_US.
    for (const QString locale : {"xx_XX", "", "it", "de_de", "en_GB"}) {
        Faker faker(locale);
        EXPECT_EQ(faker.locale(), "it_IT");
        EXPECT_TRUE(faker.iban().startsWith("IT"));
    }
}

TEST(Faker, SeededGeneratorsRepeatAndStayApart) {
    // A braced list is evaluated from left to right, so each generator is drawn from in the same
    // order. Arguments of a plain function call would not guarantee that.
    const auto sequence = [](Faker &f) {
        return QStringList{f.first_name(),
                           f.last_name(),
                           f.city(),
                           f.email(),
                           f.phone_number(),
                           f.iban(),
                           f.ssn(),
                           f.street_address(),
                           f.credit_card_number(),
                           f.ipv4(),
                           f.url(),
                           f.company(),
                           f.numerify("#####"),
                           f.lexify("????"),
                           f.date("%d/%m/%Y %H:%M:%S")};
    };
    for (const QString locale : {"it_IT", "en_US", "de_DE", "fr_FR", "es_ES"}) {
        Faker a(locale), b(locale), other(locale);
        a.seed_instance(42);
        b.seed_instance(42);
        other.seed_instance(43);
        const QStringList first = sequence(a);
        EXPECT_EQ(first, sequence(b));
        EXPECT_NE(first, sequence(other));
        // Draws of one generator never move another: re-seeding starts the same sequence again.
        a.seed_instance(42);
        sequence(other);
        EXPECT_EQ(sequence(a), first);
    }
    Faker unseeded1("it_IT"), unseeded2("it_IT");
    // Thirty digits make a chance match between two unseeded generators practically impossible.
    EXPECT_NE(unseeded1.numerify(QString(30, '#')), unseeded2.numerify(QString(30, '#')));
}

TEST(Faker, NumerifyAndLexifyReplaceOnlyTheirMarkers) {
    Faker faker("it_IT");
    for (int i = 0; i < kDraws; ++i) {
        expect_matches(faker.numerify("###########"), R"(^\d{11}$)");
        // Only "#" is replaced, so a result may be "IT-4?7%$".
        expect_matches(faker.numerify("IT-#?#%$"), R"(^IT-\d\?\d%\$$)");
        expect_matches(faker.numerify(), R"(^\d{3}$)");
        // The given alphabet lacks I, O, Q and U, and so does the expected class; "#" means
        // nothing to lexify.
        expect_matches(faker.lexify("?? #?", "ABCDEFGHJKLMNPRSTVWXYZ"),
                       R"(^[A-HJ-NPR-TV-Z]{2} #[A-HJ-NPR-TV-Z]$)");
        expect_matches(faker.lexify(), R"(^[a-zA-Z]{4}$)");
    }
    // A letter outside the BMP is drawn whole, never half a surrogate pair.
    EXPECT_EQ(faker.lexify("x??", QString::fromUtf8("\xF0\x9F\x98\x80")),
              QString::fromUtf8("x\xF0\x9F\x98\x80\xF0\x9F\x98\x80"));
    // An empty alphabet matters only when there is a marker to fill: this text passes through,
    // while the "?" below has nothing to draw from.
    EXPECT_EQ(faker.lexify("no marks", ""), "no marks");
    EXPECT_THROW(faker.lexify("?", ""), base::ValueError);
}

TEST(Faker, DatesFallBetween1970AndToday) {
    Faker faker("fr_FR");
    for (int i = 0; i < kDraws; ++i) {
        // A text that does not fit the day-first layout gives an invalid date, which the next line
        // catches.
        const QDate date = QDate::fromString(faker.date("%d/%m/%Y"), "dd/MM/yyyy");
        ASSERT_TRUE(date.isValid());
        EXPECT_GE(date, QDate(1970, 1, 1));
        // The extra day leaves room for a date reckoned in a time zone ahead of the local one.
        EXPECT_LE(date, QDate::currentDate().addDays(1));
    }
    expect_matches(faker.date(), R"(^\d{4}-\d\d-\d\d$)");
}
