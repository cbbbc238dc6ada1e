#include "fakedata/check_digits.h"
#include "fakedata/national_id.h"

#include <gtest/gtest.h>

namespace cd = fakedata::check_digits;

// Published example identifiers, each split into its payload and its check characters.
TEST(CheckDigits, MatchPublishedIdentifiers) {
    EXPECT_EQ(cd::luhn("7992739871"), u'3');
    EXPECT_EQ(cd::luhn("401288888888188"), u'1');
    EXPECT_EQ(cd::iban("GB", "NWBK60161331926819"), "29");
    EXPECT_EQ(cd::iban("DE", "370400440532013000"), "89");
    EXPECT_EQ(cd::iban("IT", "X0542811101000000123456"), "60");
    EXPECT_EQ(cd::iban("ES", "21000418450200051332"), "91");
    EXPECT_EQ(cd::iban("FR", "30006000011234567890189"), "76");
    EXPECT_EQ(cd::italian_control("0542811101000000123456"), u'X');
    EXPECT_EQ(cd::italian_control("RSSMRA80A01H501"), u'U');
    EXPECT_EQ(cd::french_rib_key("30006", "00001", "12345678901"), "89");
    EXPECT_EQ(cd::spanish_account("0021000418"), u'4');
    EXPECT_EQ(cd::spanish_account("0200051332"), u'5');
    EXPECT_EQ(cd::iso7064_mod11_10("8609574271"), u'9');
    EXPECT_EQ(cd::french_nir_key("2550814168025"), "38");
    EXPECT_EQ(cd::spanish_dni_letter("12345678"), u'Z');
}

TEST(CodiceFiscale, BuildsNameDateAndPlaceCodes) {
    using fakedata::codice_fiscale;
    EXPECT_EQ(codice_fiscale("Rossi", "Mario", 1980, 1, 1, false, "H501"), "RSSMRA80A01H501U");
    // Four consonants in a first name: first, third and fourth; women add 40 to the day;
    // short names are padded with vowels, then X; accents and apostrophes do not count.
    const QString woman = codice_fiscale("Fo", "Gianfranca", 1975, 12, 31, true, "F205");
    EXPECT_EQ(woman.left(11), "FOXGFR75T71");
    EXPECT_EQ(codice_fiscale("D'Amico", "Niccolò", 2001, 7, 9, false, "L219").left(6), "DMCNCL");
}
