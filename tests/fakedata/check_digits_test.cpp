#include "fakedata/check_digits.h"
#include "fakedata/national_id.h"

#include <gtest/gtest.h>

namespace cd = fakedata::check_digits;

// Published example identifiers, each split into its payload and its check characters.
TEST(CheckDigits, MatchPublishedIdentifiers) {
    EXPECT_EQ(cd::french_rib_key("30006", "00001", "12345678901"), "89");
    EXPECT_EQ(cd::spanish_account("0021000418"), u'4');
    EXPECT_EQ(cd::spanish_account("0200051332"), u'5');
    EXPECT_EQ(cd::french_nir_key("2550814168025"), "38");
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
